#include "DebugOutputListener.h"

#include <chrono>
#include <cstring>

namespace
{
// The layout every OutputDebugString implementation writes: the sender's
// process id, then NUL-terminated ANSI text.
constexpr DWORD kBufferBytes = 4096;
constexpr DWORD kTextBytes = kBufferBytes - sizeof(DWORD);
} // namespace

CDebugOutputListener::CDebugOutputListener()
{
    m_hMapping.Reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          kBufferBytes, L"DBWIN_BUFFER"));
    if (!m_hMapping)
    {
        m_strError = "CreateFileMappingW(DBWIN_BUFFER) failed, error " +
                     std::to_string(::GetLastError());
        return;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS)
    {
        m_strError = "another debug output monitor is running in this Wine session";
        return;
    }
    m_view.Reset(::MapViewOfFile(m_hMapping.Get(), FILE_MAP_READ, 0, 0, 0));
    m_hBufferReady.Reset(::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY"));
    m_hDataReady.Reset(::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY"));
    m_hStop.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!m_view || !m_hBufferReady || !m_hDataReady || !m_hStop)
    {
        m_strError = "cannot set up the debug output buffer, error " +
                     std::to_string(::GetLastError());
        return;
    }
    m_thread = std::thread([this] { Listen(); });
}

CDebugOutputListener::~CDebugOutputListener()
{
    if (m_thread.joinable())
    {
        ::SetEvent(m_hStop.Get());
        m_thread.join();
    }
}

void CDebugOutputListener::Listen()
{
    // Other processes of the session may write too (other tests' programs): they
    // are served as well, so that none of them waits for the buffer, and sorted
    // out by process id when taken.
    const HANDLE handles[] = {m_hDataReady.Get(), m_hStop.Get()};
    ::SetEvent(m_hBufferReady.Get());
    while (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0)
    {
        DWORD dwPid = 0;
        const BYTE* pView = static_cast<const BYTE*>(m_view.Get());
        std::memcpy(&dwPid, pView, sizeof(dwPid));
        const char* pszText = reinterpret_cast<const char*>(pView + sizeof(DWORD));
        std::string strText(pszText, strnlen(pszText, kTextBytes));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_texts.push_back({dwPid, std::move(strText)});
        }
        m_arrived.notify_all();
        ::SetEvent(m_hBufferReady.Get());
    }
}

bool CDebugOutputListener::TakeUntil(DWORD dwPid, const std::string& strMarker,
                                     std::vector<std::string>* pTexts, DWORD dwTimeoutMs)
{
    return TakeBefore(dwPid, strMarker, dwPid, pTexts, dwTimeoutMs);
}

bool CDebugOutputListener::TakeBefore(DWORD dwMarkerPid, const std::string& strMarker, DWORD dwPid,
                                      std::vector<std::string>* pTexts, DWORD dwTimeoutMs)
{
    pTexts->clear();
    std::unique_lock<std::mutex> lock(m_mutex);
    auto itMarker = m_texts.end();
    const bool fSeen = m_arrived.wait_for(lock, std::chrono::milliseconds(dwTimeoutMs), [&] {
        for (auto it = m_texts.begin(); it != m_texts.end(); ++it)
        {
            if (it->dwPid == dwMarkerPid && it->strText == strMarker)
            {
                itMarker = it;
                return true;
            }
        }
        return false;
    });
    if (!fSeen)
        return false;
    for (auto it = m_texts.begin(); it != itMarker; ++it)
    {
        if (it->dwPid == dwPid)
            pTexts->push_back(it->strText);
    }
    m_texts.erase(m_texts.begin(), itMarker + 1);
    return true;
}

std::string CDebugOutputListener::SendMarker()
{
    std::string strMarker = "-- test marker " + std::to_string(++m_cMarkers) + " --";
    ::OutputDebugStringA(strMarker.c_str());
    return strMarker;
}

bool CDebugOutputListener::TakeOwn(std::vector<std::string>* pTexts)
{
    const std::string strMarker = SendMarker();
    return TakeUntil(::GetCurrentProcessId(), strMarker, pTexts);
}

bool CDebugOutputListener::TakeOf(DWORD dwPid, std::vector<std::string>* pTexts)
{
    const std::string strMarker = SendMarker();
    return TakeBefore(::GetCurrentProcessId(), strMarker, dwPid, pTexts, 10000);
}
