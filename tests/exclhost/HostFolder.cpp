#include "HostFolder.h"

#include <gtest/gtest.h>

#include <thread>

#include "HostTestPaths.h"
#include "TestPaths.h"
#include "UniqueHandle.h"

namespace
{
std::wstring StatePathIn(const CScratchDir& scratch)
{
    const std::wstring strDir = scratch.File(L"firewall");
    ::CreateDirectoryW(strDir.c_str(), nullptr);
    return strDir + L"\\state";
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
} // namespace

CHostFolder::CHostFolder()
    : m_strStatePath(StatePathIn(m_scratch)), m_stateVariable(Standin::kStateVariable, m_strStatePath.c_str())
{
    EXPECT_TRUE(CopyProgram(kExclsetPath, Exclset()));
    EXPECT_TRUE(CopyProgram(kExclprobePath, Exclprobe()));
    EXPECT_TRUE(CopyProgram(kExclctlPath, Exclctl()));
    EXPECT_EQ(Standin::Reset(m_strStatePath), S_OK);
}

void CHostFolder::SetLists(const std::vector<std::wstring>& pub, const std::vector<std::wstring>& priv)
{
    Standin::CState state;
    state.lMask = 4 | 2;
    state.ListOf(4) = Standin::Names(pub);
    state.ListOf(2) = Standin::Names(priv);
    state.ListOf(1) = Standin::Names({L"D"});
    SetState(state);
}

void CHostFolder::SetState(const Standin::CState& state)
{
    EXPECT_EQ(Standin::Save(m_strStatePath, state), S_OK);
    EXPECT_EQ(Standin::ClearLog(m_strStatePath), S_OK);
}

Standin::CState CHostFolder::State() const
{
    Standin::CState state;
    EXPECT_EQ(Standin::Load(m_strStatePath, &state), S_OK);
    return state;
}

std::vector<std::wstring> CHostFolder::Log() const
{
    std::vector<std::wstring> lines;
    EXPECT_EQ(Standin::ReadLog(m_strStatePath, &lines), S_OK);
    return lines;
}

std::vector<std::wstring> CHostFolder::Names(long lProfile) const
{
    std::vector<std::wstring> names;
    const Standin::CState state = State();
    for (const auto& entry : state.ListOf(lProfile).entries)
        names.push_back(entry.strValue);
    return names;
}

CCaptured RunCaptured(const std::wstring& strImage, const std::wstring& strArgs)
{
    CCaptured result;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE hOutRead = nullptr, hOutWrite = nullptr, hErrRead = nullptr, hErrWrite = nullptr;
    if (!::CreatePipe(&hOutRead, &hOutWrite, &sa, 0) || !::CreatePipe(&hErrRead, &hErrWrite, &sa, 0))
    {
        ADD_FAILURE() << "pipes: " << ::GetLastError();
        return result;
    }
    CUniqueHandle outRead(hOutRead), outWrite(hOutWrite), errRead(hErrRead), errWrite(hErrWrite);
    ::SetHandleInformation(hOutRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(hErrRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = hOutWrite;
    si.hStdError = hErrWrite;
    std::wstring strCommandLine = L"exclctl " + strArgs;
    PROCESS_INFORMATION pi = {};
    BOOL fStarted = FALSE;
    for (int i = 0; i < 5 && !fStarted; ++i)
    {
        fStarted = ::CreateProcessW(strImage.c_str(), &strCommandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                    nullptr, nullptr, &si, &pi);
        if (!fStarted && ::GetLastError() != ERROR_INTERNAL_ERROR)
            break;
        if (!fStarted)
            ::Sleep(100);
    }
    if (!fStarted)
    {
        ADD_FAILURE() << "cannot start exclctl: " << ::GetLastError();
        return result;
    }
    CUniqueHandle hProcess(pi.hProcess);
    ::CloseHandle(pi.hThread);
    outWrite.Reset();
    errWrite.Reset();
    std::thread errReader([&] { result.strErr = ReadAll(errRead.Get()); });
    result.strOut = ReadAll(outRead.Get());
    errReader.join();
    if (::WaitForSingleObject(hProcess.Get(), 60000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(hProcess.Get(), &result.dwExit);
    return result;
}

std::string Utf8(const std::wstring& str)
{
    if (str.empty())
        return std::string();
    const int cb = ::WideCharToMultiByte(CP_UTF8, 0, str.data(), static_cast<int>(str.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string strOut(static_cast<size_t>(cb), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, str.data(), static_cast<int>(str.size()), &strOut[0], cb, nullptr, nullptr);
    return strOut;
}
