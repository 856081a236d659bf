#include "DebugOutputReader.h"

#include <cstring>

namespace
{
// The layout every OutputDebugString writes: the sender's process id, then its
// text in the ANSI code page, NUL-terminated.
constexpr DWORD kBufferBytes = 4096;
constexpr DWORD kTextBytes = kBufferBytes - sizeof(DWORD);

const wchar_t kBufferName[] = L"DBWIN_BUFFER";
const wchar_t kBufferReadyName[] = L"DBWIN_BUFFER_READY";
const wchar_t kDataReadyName[] = L"DBWIN_DATA_READY";

std::wstring AnsiToWide(const char* psz, size_t cb)
{
    std::wstring str;
    if (!cb)
        return str;
    const int cch = ::MultiByteToWideChar(CP_ACP, 0, psz, static_cast<int>(cb), nullptr, 0);
    if (cch > 0)
    {
        str.resize(static_cast<size_t>(cch));
        ::MultiByteToWideChar(CP_ACP, 0, psz, static_cast<int>(cb), &str[0], cch);
    }
    return str;
}

//! The file name of the process's image; empty when it has ended and is gone.
std::wstring ImageNameOf(DWORD dwPid)
{
    CUniqueHandle hProcess(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, dwPid));
    if (!hProcess)
        return std::wstring();
    wchar_t szPath[MAX_PATH];
    DWORD cch = _countof(szPath);
    if (!::QueryFullProcessImageNameW(hProcess.Get(), 0, szPath, &cch))
        return std::wstring();
    const std::wstring strPath(szPath, cch);
    const size_t iSlash = strPath.find_last_of(L"\\/");
    return iSlash == std::wstring::npos ? strPath : strPath.substr(iSlash + 1);
}

//! A sender's trailing line end is how debug text is written, not part of it.
void DropLineEnd(std::wstring* pstr)
{
    if (!pstr->empty() && pstr->back() == L'\n')
        pstr->pop_back();
    if (!pstr->empty() && pstr->back() == L'\r')
        pstr->pop_back();
}
} // namespace

CDebugOutputReader::EStart CDebugOutputReader::Start(HWND hNotify, UINT uNotify, DWORD* pdwError)
{
    *pdwError = ERROR_SUCCESS;
    if (IsReading())
        return EStart::Reading;
    m_hMapping.Reset(
        ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferBytes, kBufferName));
    if (!m_hMapping)
    {
        *pdwError = ::GetLastError();
        return EStart::Failed;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS)
    {
        // A sender opens the buffer only for the moment of its write, so the
        // buffer is held when a reader's event exists beside it; without one it
        // was a sender's, and this reader takes it.
        CUniqueHandle hOtherReader(::OpenEventW(SYNCHRONIZE, FALSE, kDataReadyName));
        if (hOtherReader)
        {
            m_hMapping.Reset();
            return EStart::HeldByAnother;
        }
    }
    m_view.Reset(::MapViewOfFile(m_hMapping.Get(), FILE_MAP_READ, 0, 0, 0));
    m_hBufferReady.Reset(::CreateEventW(nullptr, FALSE, FALSE, kBufferReadyName));
    m_hDataReady.Reset(::CreateEventW(nullptr, FALSE, FALSE, kDataReadyName));
    m_hStop.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!m_view || !m_hBufferReady || !m_hDataReady || !m_hStop)
    {
        *pdwError = ::GetLastError();
        Release();
        return EStart::Failed;
    }
    m_hNotify = hNotify;
    m_uNotify = uNotify;
    m_thread = std::thread([this] { Read(); });
    return EStart::Reading;
}

void CDebugOutputReader::Stop()
{
    if (m_thread.joinable())
    {
        ::SetEvent(m_hStop.Get());
        m_thread.join();
    }
    Release();
}

void CDebugOutputReader::Release()
{
    m_view.Reset();
    m_hBufferReady.Reset();
    m_hDataReady.Reset();
    m_hStop.Reset();
    m_hMapping.Reset();
}

std::vector<CDebugText> CDebugOutputReader::Take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<CDebugText> texts(std::make_move_iterator(m_texts.begin()), std::make_move_iterator(m_texts.end()));
    m_texts.clear();
    return texts;
}

void CDebugOutputReader::Read()
{
    // SetEvent on an event of our own fails only with a broken handle, which
    // the wait below then reports by ending the loop.
    const HANDLE handles[] = {m_hDataReady.Get(), m_hStop.Get()};
    ::SetEvent(m_hBufferReady.Get());
    while (::WaitForMultipleObjects(_countof(handles), handles, FALSE, INFINITE) == WAIT_OBJECT_0)
    {
        CDebugText text;
        const BYTE* pView = static_cast<const BYTE*>(m_view.Get());
        std::memcpy(&text.dwPid, pView, sizeof(text.dwPid));
        const char* pszText = reinterpret_cast<const char*>(pView + sizeof(DWORD));
        text.strText = AnsiToWide(pszText, strnlen(pszText, kTextBytes));
        // The buffer is copied: the next sender may have it while we look up
        // this one's image, which it needs alive (it usually is: a sender
        // that ends at once may be gone, and is shown without a name).
        ::SetEvent(m_hBufferReady.Get());
        DropLineEnd(&text.strText);
        text.strImage = ImageNameOf(text.dwPid);
        bool fWasEmpty;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            fWasEmpty = m_texts.empty();
            m_texts.push_back(std::move(text));
        }
        // A lost post (the window is gone) loses nothing the window could
        // still show: deliberately ignored.
        if (fWasEmpty)
            ::PostMessageW(m_hNotify, m_uNotify, 0, 0);
    }
}
