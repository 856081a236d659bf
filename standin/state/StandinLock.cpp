#include "StandinLock.h"

#include <cwchar>
#include <vector>

#include "LastErrorResult.h"

namespace Standin
{
namespace
{
// Mutex names may not contain backslashes, and paths can exceed the name
// limit, so the name carries a hash of the path rather than the path.
std::wstring MutexNameFor(const std::wstring& strPath)
{
    std::wstring strKey = strPath;
    const DWORD cchFull = ::GetFullPathNameW(strPath.c_str(), 0, nullptr, nullptr);
    if (cchFull)
    {
        std::vector<wchar_t> full(cchFull);
        const DWORD cchWritten = ::GetFullPathNameW(strPath.c_str(), cchFull, full.data(), nullptr);
        if (cchWritten && cchWritten < cchFull)
            strKey.assign(full.data(), cchWritten);
    }
    if (!strKey.empty())
    {
        std::vector<wchar_t> upper(strKey.size());
        const int cchUpper = ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, strKey.data(),
                                            static_cast<int>(strKey.size()), upper.data(),
                                            static_cast<int>(upper.size()));
        if (cchUpper > 0)
            strKey.assign(upper.data(), static_cast<size_t>(cchUpper));
    }

    unsigned long long ullHash = 14695981039346656037ull; // FNV-1a, 64 bits
    for (wchar_t ch : strKey)
    {
        ullHash ^= static_cast<unsigned short>(ch);
        ullHash *= 1099511628211ull;
    }
    wchar_t szName[64];
    std::swprintf(szName, 64, L"exclfw-standin-%016llX", ullHash);
    return szName;
}
} // namespace

CStatePath::CStatePath(std::wstring strPath)
    : m_strPath(std::move(strPath)), m_strMutexName(MutexNameFor(m_strPath))
{
}

CStateLock::~CStateLock()
{
    if (m_fOwned)
        ::ReleaseMutex(m_hMutex.Get()); // we own it, so this cannot fail
}

HRESULT CStateLock::Acquire()
{
    if (m_fOwned)
        return E_UNEXPECTED;
    m_hMutex.Reset(::CreateMutexW(nullptr, FALSE, m_path.MutexName().c_str()));
    if (!m_hMutex)
        return LastErrorResult();

    switch (::WaitForSingleObject(m_hMutex.Get(), kTimeoutMs))
    {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED: // a holder died; the file itself is rewritten whole, so go on
        m_fOwned = true;
        return S_OK;
    case WAIT_TIMEOUT:
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    default:
        return LastErrorResult();
    }
}
} // namespace Standin
