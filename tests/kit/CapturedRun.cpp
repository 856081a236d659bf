#include "CapturedRun.h"

#include "ChildProcess.h"
#include "Scratch.h"
#include "UniqueHandle.h"

CCapturedRun RunCaptured(const std::wstring& strImage, const std::wstring& strCommandLine, const std::wstring& strDir,
                         const std::wstring& strOutputFile, DWORD dwTimeoutMs)
{
    CCapturedRun run{kNoExit, std::string()};
    {
        SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
        CUniqueFileHandle hOut(::CreateFileW(strOutputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa,
                                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!hOut)
            return run;
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = hOut.Get();
        si.hStdError = hOut.Get();
        PROCESS_INFORMATION pi{};
        if (!CreateChild(strImage, strCommandLine, strDir, 0, TRUE, &si, &pi))
            return run;
        CUniqueHandle hProcess(pi.hProcess);
        CUniqueHandle hThread(pi.hThread);
        if (::WaitForSingleObject(hProcess.Get(), dwTimeoutMs) != WAIT_OBJECT_0)
        {
            // Ours, and it did not end: the caller fails on kNoExit.
            ::TerminateProcess(hProcess.Get(), 1);
            ::WaitForSingleObject(hProcess.Get(), 10000);
        }
        else if (!::GetExitCodeProcess(hProcess.Get(), &run.dwExit))
            run.dwExit = kNoExit;
    }
    ReadBytes(strOutputFile, &run.strOutput);
    return run;
}
