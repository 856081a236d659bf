#pragma once
// Fault injection into a child process, from outside: the child runs as it
// ships, started as the host starts it, and this process, its debugger,
// redirects chosen import-address-table slots of the child's executable to
// small stubs. A stub either returns a chosen value at once (the platform call
// "fails"), or stops the child at the call so that the test can look at the
// world at that moment, and then runs the real function.
//
// Only the executable's own imports are redirected: calls that the platform's
// DLLs make among themselves are untouched. The child reads nothing new (no
// variable, option or file); it only runs under a debugger.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// One redirect per import: a later Fail or Observe of the same import
// replaces the earlier one.
class CFaultyChild
{
public:
    //! Every call of pszModule!pszFunction by the executable returns ullResult
    //! in RAX (an HRESULT in its low half, -1 for INVALID_HANDLE_VALUE) without
    //! calling the function.
    void Fail(const char* pszModule, const char* pszFunction, ULONG64 ullResult);

    //! fnAtCall runs in this process, with the child stopped at the call, each
    //! time the executable calls pszModule!pszFunction; then the call goes on
    //! to the real function.
    void Observe(const char* pszModule, const char* pszFunction, std::function<void()> fnAtCall);

    //! Starts strImage with strCommandLine as its whole command line (as the
    //! host does: the token alone gives argc 1), redirects the imports once
    //! they are bound, and runs the child to its end. S_OK with its exit code;
    //! a failure when it could not be started, a chosen import is not among
    //! the executable's (so a test cannot pass by redirecting nothing), or it
    //! did not end within dwTimeoutMs (it is then ended).
    HRESULT Run(const std::wstring& strImage, const std::wstring& strCommandLine,
                const std::wstring& strCurrentDir, DWORD dwTimeoutMs, DWORD* pdwExit);

    //! How often the child called pszFunction in the last run.
    unsigned Calls(const char* pszFunction) const;

private:
    struct CRedirect
    {
        std::string strModule;
        std::string strFunction;
        bool fFail = false;
        ULONG64 ullResult = 0;
        std::function<void()> fnAtCall;
        ULONG_PTR uStub = 0; // address of the stub in the child
        unsigned cCalls = 0;
    };

    //! The redirect of that import, made afresh.
    CRedirect& Add(const char* pszModule, const char* pszFunction);
    HRESULT Redirect(HANDLE hProcess, ULONG_PTR uImageBase);
    HRESULT FindSlot(HANDLE hProcess, ULONG_PTR uImageBase, const CRedirect& redirect,
                     ULONG_PTR* puSlot) const;
    CRedirect* StubAt(ULONG_PTR uAddress);

    std::vector<CRedirect> m_redirects;
};
