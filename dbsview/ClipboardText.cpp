#include "ClipboardText.h"

#include <cstring>

#include "UniqueLocal.h"

namespace
{
//! Open from construction to destruction, when the open worked.
class CClipboardOpen
{
public:
    explicit CClipboardOpen(HWND hOwner) : m_fOpen(::OpenClipboard(hOwner) != FALSE) {}
    ~CClipboardOpen()
    {
        if (m_fOpen)
            ::CloseClipboard(); // nothing useful can be done if closing fails
    }
    CClipboardOpen(const CClipboardOpen&) = delete;
    CClipboardOpen& operator=(const CClipboardOpen&) = delete;
    bool IsOpen() const { return m_fOpen; }

private:
    bool m_fOpen;
};
} // namespace

bool PutClipboardText(HWND hOwner, const std::wstring& strText)
{
    const SIZE_T cb = (strText.size() + 1) * sizeof(wchar_t);
    CUniqueGlobal hText(::GlobalAlloc(GMEM_MOVEABLE, cb));
    if (!hText.Get())
        return false;
    void* pText = ::GlobalLock(hText.Get());
    if (!pText)
        return false;
    memcpy(pText, strText.c_str(), cb);
    ::GlobalUnlock(hText.Get()); // FALSE with NO_ERROR: the last lock is gone, as meant
    CClipboardOpen clipboard(hOwner);
    if (!clipboard.IsOpen() || !::EmptyClipboard())
        return false;
    if (!::SetClipboardData(CF_UNICODETEXT, hText.Get()))
        return false;
    // The clipboard owns the text once it took it.
    hText.Release();
    return true;
}
