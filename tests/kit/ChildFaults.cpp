#include "ChildFaults.h"

#include <string.h>

#include <utility>

#include "ChildProcess.h"
#include "LastErrorResult.h"
#include "UniqueHandle.h"

namespace
{
// One stub per redirect, each starting with an int3 so that this process
// counts the call (and observes it) before the stub goes on:
//   fail:    int3; mov rax, <result>;   ret
//   observe: int3; mov rax, <function>; jmp rax
// RAX is free to use at a call: it is volatile and the return value.
constexpr size_t kStubBytes = 16;
constexpr BYTE kInt3 = 0xCC;

void BuildStub(bool fFail, ULONG64 ullValue, BYTE (&stub)[kStubBytes])
{
    memset(stub, kInt3, sizeof(stub));
    stub[1] = 0x48; // REX.W
    stub[2] = 0xB8; // mov rax, imm64
    memcpy(&stub[3], &ullValue, sizeof(ullValue));
    if (fFail)
    {
        stub[11] = 0xC3; // ret
    }
    else
    {
        stub[11] = 0xFF; // jmp rax
        stub[12] = 0xE0;
    }
}

//! The child's mapped image, read in one piece (page by page where a page
//! cannot be read, which then reads as zeros).
bool ReadImage(HANDLE hProcess, ULONG_PTR uBase, std::vector<BYTE>* pImage)
{
    IMAGE_DOS_HEADER dos = {};
    IMAGE_NT_HEADERS64 nt = {};
    SIZE_T cbRead = 0;
    if (!::ReadProcessMemory(hProcess, reinterpret_cast<LPCVOID>(uBase), &dos, sizeof(dos), &cbRead) ||
        dos.e_magic != IMAGE_DOS_SIGNATURE)
        return false;
    if (!::ReadProcessMemory(hProcess, reinterpret_cast<LPCVOID>(uBase + dos.e_lfanew), &nt, sizeof(nt),
                             &cbRead) ||
        nt.Signature != IMAGE_NT_SIGNATURE || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        return false;
    pImage->assign(nt.OptionalHeader.SizeOfImage, 0);
    if (::ReadProcessMemory(hProcess, reinterpret_cast<LPCVOID>(uBase), pImage->data(), pImage->size(),
                            &cbRead))
        return true;
    constexpr size_t kPage = 0x1000;
    for (size_t ib = 0; ib < pImage->size(); ib += kPage)
    {
        const size_t cb = pImage->size() - ib < kPage ? pImage->size() - ib : kPage;
        // An unreadable page stays zero: nothing we look for is there.
        ::ReadProcessMemory(hProcess, reinterpret_cast<LPCVOID>(uBase + ib), pImage->data() + ib, cb, &cbRead);
    }
    return true;
}

template <typename T>
bool At(const std::vector<BYTE>& image, size_t ib, T* pValue)
{
    if (ib > image.size() || image.size() - ib < sizeof(T))
        return false;
    memcpy(pValue, image.data() + ib, sizeof(T));
    return true;
}

//! The NUL-terminated string at ib, or false when it runs off the image.
bool StringAt(const std::vector<BYTE>& image, size_t ib, std::string* pstr)
{
    if (ib >= image.size())
        return false;
    const void* pEnd = memchr(image.data() + ib, '\0', image.size() - ib);
    if (!pEnd)
        return false;
    const char* pszBegin = reinterpret_cast<const char*>(image.data() + ib);
    pstr->assign(pszBegin, static_cast<const char*>(pEnd));
    return true;
}

//! Moves the stopped thread's instruction pointer to uRip.
bool SetRip(DWORD dwThreadId, ULONG_PTR uRip)
{
    const CUniqueHandle hThread(::OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, dwThreadId));
    if (!hThread)
        return false;
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    if (!::GetThreadContext(hThread.Get(), &context))
        return false;
    context.Rip = uRip;
    return ::SetThreadContext(hThread.Get(), &context) != FALSE;
}
} // namespace

void CFaultyChild::Fail(const char* pszModule, const char* pszFunction, ULONG64 ullResult)
{
    CRedirect& redirect = Add(pszModule, pszFunction);
    redirect.fFail = true;
    redirect.ullResult = ullResult;
}

void CFaultyChild::Observe(const char* pszModule, const char* pszFunction, std::function<void()> fnAtCall)
{
    Add(pszModule, pszFunction).fnAtCall = std::move(fnAtCall);
}

CFaultyChild::CRedirect& CFaultyChild::Add(const char* pszModule, const char* pszFunction)
{
    for (CRedirect& redirect : m_redirects)
    {
        if (_stricmp(redirect.strModule.c_str(), pszModule) == 0 && redirect.strFunction == pszFunction)
        {
            redirect = CRedirect();
            redirect.strModule = pszModule;
            redirect.strFunction = pszFunction;
            return redirect;
        }
    }
    m_redirects.emplace_back();
    m_redirects.back().strModule = pszModule;
    m_redirects.back().strFunction = pszFunction;
    return m_redirects.back();
}

unsigned CFaultyChild::Calls(const char* pszFunction) const
{
    unsigned c = 0;
    for (const CRedirect& redirect : m_redirects)
    {
        if (redirect.strFunction == pszFunction)
            c += redirect.cCalls;
    }
    return c;
}

CFaultyChild::CRedirect* CFaultyChild::StubAt(ULONG_PTR uAddress)
{
    for (CRedirect& redirect : m_redirects)
    {
        if (redirect.uStub && redirect.uStub == uAddress)
            return &redirect;
    }
    return nullptr;
}

HRESULT CFaultyChild::FindSlot(HANDLE hProcess, ULONG_PTR uImageBase, const CRedirect& redirect,
                               ULONG_PTR* puSlot) const
{
    std::vector<BYTE> image;
    if (!ReadImage(hProcess, uImageBase, &image))
        return HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT);
    IMAGE_DOS_HEADER dos = {};
    IMAGE_NT_HEADERS64 nt = {};
    if (!At(image, 0, &dos) || !At(image, static_cast<size_t>(dos.e_lfanew), &nt))
        return HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT);
    const IMAGE_DATA_DIRECTORY& imports = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];

    for (size_t ibDescriptor = imports.VirtualAddress;; ibDescriptor += sizeof(IMAGE_IMPORT_DESCRIPTOR))
    {
        IMAGE_IMPORT_DESCRIPTOR descriptor = {};
        if (!At(image, ibDescriptor, &descriptor) || descriptor.Name == 0)
            break;
        std::string strModule;
        if (!StringAt(image, descriptor.Name, &strModule) ||
            _stricmp(strModule.c_str(), redirect.strModule.c_str()) != 0)
            continue;
        // The names are in the lookup table; the bound addresses in the IAT.
        const DWORD rvaNames = descriptor.OriginalFirstThunk ? descriptor.OriginalFirstThunk : descriptor.FirstThunk;
        for (size_t i = 0;; ++i)
        {
            ULONG64 ullEntry = 0;
            if (!At(image, rvaNames + i * sizeof(ULONG64), &ullEntry) || ullEntry == 0)
                break;
            if (ullEntry & IMAGE_ORDINAL_FLAG64)
                continue;
            std::string strFunction;
            if (!StringAt(image, static_cast<size_t>(ullEntry & 0x7FFFFFFF) + sizeof(WORD), &strFunction) ||
                strFunction != redirect.strFunction)
                continue;
            ULONG64 ullBound = 0;
            const size_t ibSlot = descriptor.FirstThunk + i * sizeof(ULONG64);
            if (!At(image, ibSlot, &ullBound))
                return HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT);
            // Still the name's RVA: the loader has not bound the imports yet.
            if (ullBound == ullEntry)
                return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
            *puSlot = uImageBase + ibSlot;
            return S_OK;
        }
    }
    return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
}

HRESULT CFaultyChild::Redirect(HANDLE hProcess, ULONG_PTR uImageBase)
{
    if (m_redirects.empty())
        return S_OK;
    const SIZE_T cbStubs = m_redirects.size() * kStubBytes;
    BYTE* pStubs = static_cast<BYTE*>(
        ::VirtualAllocEx(hProcess, nullptr, cbStubs, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
    if (!pStubs)
        return LastErrorResult();

    for (size_t i = 0; i < m_redirects.size(); ++i)
    {
        CRedirect& redirect = m_redirects[i];
        ULONG_PTR uSlot = 0;
        const HRESULT hr = FindSlot(hProcess, uImageBase, redirect, &uSlot);
        if (FAILED(hr))
            return hr;
        ULONG64 ullFunction = 0;
        SIZE_T cb = 0;
        if (!::ReadProcessMemory(hProcess, reinterpret_cast<LPCVOID>(uSlot), &ullFunction, sizeof(ullFunction), &cb))
            return LastErrorResult();

        BYTE stub[kStubBytes];
        BuildStub(redirect.fFail, redirect.fFail ? redirect.ullResult : ullFunction, stub);
        BYTE* pStub = pStubs + i * kStubBytes;
        if (!::WriteProcessMemory(hProcess, pStub, stub, sizeof(stub), &cb))
            return LastErrorResult();

        const ULONG64 ullStub = reinterpret_cast<ULONG_PTR>(pStub);
        DWORD dwOldProtect = 0;
        if (!::VirtualProtectEx(hProcess, reinterpret_cast<LPVOID>(uSlot), sizeof(ullStub), PAGE_READWRITE,
                                &dwOldProtect))
            return LastErrorResult();
        const BOOL fWritten =
            ::WriteProcessMemory(hProcess, reinterpret_cast<LPVOID>(uSlot), &ullStub, sizeof(ullStub), &cb);
        const DWORD dwWriteError = ::GetLastError();
        DWORD dwIgnored = 0;
        // The slot works whatever protection it is left with; nothing to do if this fails.
        ::VirtualProtectEx(hProcess, reinterpret_cast<LPVOID>(uSlot), sizeof(ullStub), dwOldProtect, &dwIgnored);
        if (!fWritten)
            return Win32ErrorResult(dwWriteError);
        redirect.uStub = reinterpret_cast<ULONG_PTR>(pStub);
    }
    ::FlushInstructionCache(hProcess, pStubs, cbStubs);
    return S_OK;
}

HRESULT CFaultyChild::Run(const std::wstring& strImage, const std::wstring& strCommandLine,
                          const std::wstring& strCurrentDir, DWORD dwTimeoutMs, DWORD* pdwExit)
{
    *pdwExit = ~0u;
    for (CRedirect& redirect : m_redirects)
    {
        redirect.uStub = 0;
        redirect.cCalls = 0;
    }

    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateChild(strImage, strCommandLine, strCurrentDir, DEBUG_ONLY_THIS_PROCESS, FALSE, &si, &pi))
        return LastErrorResult();
    // Kept to the end: Wine forgets an exited process once no handle is open.
    const CUniqueHandle hProcess(pi.hProcess);
    const CUniqueHandle hThread(pi.hThread);

    HRESULT hrRedirect = HRESULT_FROM_WIN32(ERROR_INVALID_STATE); // until the loader's breakpoint
    bool fLoaderBreakpoint = false;
    bool fEnded = false;
    bool fTerminated = false;
    ULONG_PTR uImageBase = 0;
    ULONGLONG ullDeadline = ::GetTickCount64() + dwTimeoutMs;
    while (!fEnded)
    {
        const ULONGLONG ullNow = ::GetTickCount64();
        DEBUG_EVENT event = {};
        if (!::WaitForDebugEvent(&event, ullNow < ullDeadline ? static_cast<DWORD>(ullDeadline - ullNow) : 0))
        {
            if (fTerminated)
                return HRESULT_FROM_WIN32(ERROR_TIMEOUT); // it does not even end when told to
            ::TerminateProcess(hProcess.Get(), ~0u);
            fTerminated = true;
            ullDeadline = ::GetTickCount64() + 10000;
            continue;
        }

        DWORD dwContinue = DBG_CONTINUE;
        switch (event.dwDebugEventCode)
        {
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event.u.CreateProcessInfo.hFile)
                ::CloseHandle(event.u.CreateProcessInfo.hFile);
            uImageBase = reinterpret_cast<ULONG_PTR>(event.u.CreateProcessInfo.lpBaseOfImage);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile)
                ::CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT:
        {
            const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
            const ULONG_PTR uAddress = reinterpret_cast<ULONG_PTR>(record.ExceptionAddress);
            CRedirect* pRedirect = record.ExceptionCode == EXCEPTION_BREAKPOINT ? StubAt(uAddress) : nullptr;
            if (record.ExceptionCode == EXCEPTION_BREAKPOINT && !fLoaderBreakpoint)
            {
                // The loader's own breakpoint: the imports are bound, no code
                // of the executable has run yet.
                fLoaderBreakpoint = true;
                hrRedirect = Redirect(hProcess.Get(), uImageBase);
                if (FAILED(hrRedirect))
                {
                    ::TerminateProcess(hProcess.Get(), ~0u);
                    fTerminated = true;
                }
            }
            else if (pRedirect)
            {
                ++pRedirect->cCalls;
                if (pRedirect->fnAtCall)
                    pRedirect->fnAtCall();
                // Go on behind the int3, whichever way the platform left RIP.
                if (!SetRip(event.dwThreadId, uAddress + 1))
                {
                    hrRedirect = LastErrorResult();
                    ::TerminateProcess(hProcess.Get(), ~0u);
                    fTerminated = true;
                }
            }
            else
            {
                dwContinue = DBG_EXCEPTION_NOT_HANDLED; // the child's own: its handlers decide
            }
            break;
        }
        case EXIT_PROCESS_DEBUG_EVENT:
            *pdwExit = event.u.ExitProcess.dwExitCode;
            fEnded = true;
            break;
        default:
            break;
        }
        ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, dwContinue);
    }

    if (FAILED(hrRedirect))
        return hrRedirect;
    if (fTerminated)
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    // From the process handle as well: the debug event's code is the same
    // value, but only the handle's is what a host would see.
    DWORD dwExit = ~0u;
    if (::WaitForSingleObject(hProcess.Get(), 10000) == WAIT_OBJECT_0 &&
        ::GetExitCodeProcess(hProcess.Get(), &dwExit))
        *pdwExit = dwExit;
    return S_OK;
}
