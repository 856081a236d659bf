#include "HostFolder.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <thread>
#include <vector>

#include "Contract.h"
#include "HostTestPaths.h"
#include "TestPaths.h"
#include "UniqueHandle.h"

namespace
{
// pfCrLf: cleared by a line end that is not CR LF.
std::string WithLf(const std::string& strBytes, bool* pfCrLf)
{
    std::string str;
    for (size_t i = 0; i < strBytes.size(); ++i)
    {
        if (strBytes[i] == '\n' && (i == 0 || strBytes[i - 1] != '\r'))
            *pfCrLf = false;
        if (strBytes[i] == '\r' && i + 1 < strBytes.size() && strBytes[i + 1] == '\n')
            continue;
        str += strBytes[i];
    }
    return str;
}

std::string ReadAll(HANDLE hRead)
{
    std::string str;
    char buffer[4096];
    DWORD cb = 0;
    while (::ReadFile(hRead, buffer, sizeof(buffer), &cb, nullptr) && cb > 0)
        str.append(buffer, cb);
    return str;
}

//! A pipe whose write end alone a child may inherit.
bool CreateOutputPipe(CUniqueHandle* phRead, CUniqueHandle* phWrite)
{
    if (!::CreatePipe(phRead->Put(), phWrite->Put(), nullptr, 0))
        return false;
    return ::SetHandleInformation(phWrite->Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != FALSE;
}
} // namespace

CHostFolder::CHostFolder()
    : m_recordDir(L"EXCLFW_RECORD_DIR", m_folder.File(L"record").c_str()),
      m_strExclset(m_folder.AddProgram(kExclsetPath)),
      m_strExclprobe(m_folder.AddProgram(kExclprobePath)),
      m_strExclctl(m_folder.AddProgram(kExclctlPath))
{
}

void CHostFolder::SetLists(const std::vector<std::wstring>& pub, const std::vector<std::wstring>& priv,
                           const std::vector<std::wstring>& domain) const
{
    Standin::CState state;
    state.lMask = Contract::kPublic | Contract::kPrivate;
    state.ListOf(Contract::kPublic) = Standin::Names(pub);
    state.ListOf(Contract::kPrivate) = Standin::Names(priv);
    state.ListOf(Contract::kDomain) = Standin::Names(domain);
    m_folder.SetState(state);
    m_folder.Standin().ClearLog();
}

std::vector<std::wstring> CHostFolder::Names(long lProfile) const
{
    std::vector<std::wstring> names;
    const Standin::CState state = m_folder.State();
    for (const auto& entry : state.ListOf(lProfile).entries)
        names.push_back(entry.strValue);
    return names;
}

size_t CHostFolder::RunningExclsets() const
{
    return RunningFrom(Exclset());
}

size_t CHostFolder::RunningFrom(const std::wstring& strImage) const
{
    CUniqueFileHandle hSnapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!hSnapshot)
    {
        ADD_FAILURE() << "process snapshot: " << ::GetLastError();
        return 0;
    }
    const std::wstring strFileName = strImage.substr(strImage.find_last_of(L'\\') + 1);
    size_t c = 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL f = ::Process32FirstW(hSnapshot.Get(), &entry); f; f = ::Process32NextW(hSnapshot.Get(), &entry))
    {
        // Other tests run the programs from their own folders: only the full path tells ours.
        if (::lstrcmpiW(entry.szExeFile, strFileName.c_str()) != 0)
            continue;
        CUniqueHandle hProcess(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        wchar_t szPath[MAX_PATH] = {};
        DWORD cch = MAX_PATH;
        if (!hProcess || !::QueryFullProcessImageNameW(hProcess.Get(), 0, szPath, &cch))
            continue; // it ended meanwhile
        DWORD dwExit = 0;
        if (::GetExitCodeProcess(hProcess.Get(), &dwExit) && dwExit == STILL_ACTIVE &&
            ::CompareStringOrdinal(szPath, static_cast<int>(cch), strImage.c_str(), static_cast<int>(strImage.size()),
                                   TRUE) == CSTR_EQUAL)
            ++c;
    }
    return c;
}

CCaptured RunCaptured(const std::wstring& strImage, const std::wstring& strArgs)
{
    CCaptured result;
    CUniqueHandle outRead, outWrite, errRead, errWrite;
    if (!CreateOutputPipe(&outRead, &outWrite) || !CreateOutputPipe(&errRead, &errWrite))
    {
        ADD_FAILURE() << "pipes: " << ::GetLastError();
        return result;
    }
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = outWrite.Get();
    si.hStdError = errWrite.Get();
    PROCESS_INFORMATION pi = {};
    if (!CreateChild(strImage, L"exclctl " + strArgs, std::wstring(), CREATE_NO_WINDOW, TRUE, &si, &pi))
    {
        ADD_FAILURE() << "cannot start " << testing::PrintToString(strImage) << ": " << ::GetLastError();
        return result;
    }
    CUniqueHandle hProcess(pi.hProcess);
    CUniqueHandle hThread(pi.hThread);
    // The child holds the write ends now: the reads end when it does.
    outWrite.Reset();
    errWrite.Reset();
    std::string strErr;
    std::thread errReader([&] { strErr = ReadAll(errRead.Get()); });
    result.strOut = WithLf(ReadAll(outRead.Get()), &result.fCrLf);
    errReader.join();
    result.strErr = WithLf(strErr, &result.fCrLf);
    if (::WaitForSingleObject(hProcess.Get(), 60000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(hProcess.Get(), &result.dwExit);
    return result;
}

std::wstring OwnImage()
{
    std::vector<wchar_t> buffer(32768);
    const DWORD cch = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    EXPECT_TRUE(cch > 0 && cch < buffer.size()) << ::GetLastError();
    return std::wstring(buffer.data(), cch < buffer.size() ? cch : 0);
}
