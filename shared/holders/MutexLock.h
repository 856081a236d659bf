#pragma once
// A machine-wide lock that is a mutex, where no ordinary account can create,
// hold or steal it first: in the product's private namespace, whose boundary
// is the Administrators group. Any account may make a name in "Global\", so a
// name there is a lock only as long as nobody else made it first; a private
// namespace's objects can be reached only by a token that holds every SID of
// its boundary.
//
// Where the platform has no private namespaces (Wine), the lock is the same
// name under "Global\" with the caller's DACL, as older versions made it, and
// IsFallback() says so.

#include <windows.h>
#include <sddl.h>

#include <string>
#include <type_traits>

#include "LastErrorResult.h"
#include "UniqueHandle.h"
#include "UniqueLocal.h"

namespace ExclFw
{
namespace MutexNamespace
{
//! The private namespace's alias, as names in it are written ("ExclFw\Name").
constexpr wchar_t kAlias[] = L"ExclFw";
//! The boundary's name; its one SID is BUILTIN\Administrators.
constexpr wchar_t kBoundary[] = L"ExclFw.Boundary";
//! Who may open the namespace once the boundary lets them in.
constexpr wchar_t kSecurity[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";
//! How long an open keeps trying while the namespace can be neither opened
//! nor made, and its pause between tries.
constexpr DWORD kRetryMs = 5000;
constexpr DWORD kRetryPauseMs = 20;

using PfnCreateBoundaryDescriptorW = HANDLE(WINAPI*)(LPCWSTR, ULONG);
using PfnAddSidToBoundaryDescriptor = BOOL(WINAPI*)(HANDLE*, PSID);
using PfnDeleteBoundaryDescriptor = VOID(WINAPI*)(HANDLE);
using PfnCreatePrivateNamespaceW = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LPVOID, LPCWSTR);
using PfnOpenPrivateNamespaceW = HANDLE(WINAPI*)(LPVOID, LPCWSTR);
using PfnClosePrivateNamespace = BOOLEAN(WINAPI*)(HANDLE, ULONG);

//! The platform's private-namespace calls, looked up at run time: a direct
//! import of them keeps a program from loading where they are missing.
struct CCalls
{
    PfnCreateBoundaryDescriptorW pfnCreateBoundary = nullptr;
    PfnAddSidToBoundaryDescriptor pfnAddSid = nullptr;
    PfnDeleteBoundaryDescriptor pfnDeleteBoundary = nullptr;
    PfnCreatePrivateNamespaceW pfnCreate = nullptr;
    PfnOpenPrivateNamespaceW pfnOpen = nullptr;
    PfnClosePrivateNamespace pfnClose = nullptr;

    bool IsComplete() const
    {
        return pfnCreateBoundary && pfnAddSid && pfnDeleteBoundary && pfnCreate && pfnOpen && pfnClose;
    }
};

inline CCalls LookUpCalls()
{
    CCalls calls;
    // kernel32 is in every process; its handle needs no release.
    const HMODULE hKernel = ::GetModuleHandleW(L"kernel32.dll");
    if (!hKernel)
        return calls;
    // The export's type is the platform's; GetProcAddress knows none.
    const auto find = [hKernel](auto* ppfn, const char* pszName) {
        *ppfn = reinterpret_cast<std::remove_pointer_t<decltype(ppfn)>>(
            reinterpret_cast<void*>(::GetProcAddress(hKernel, pszName)));
    };
    find(&calls.pfnCreateBoundary, "CreateBoundaryDescriptorW");
    find(&calls.pfnAddSid, "AddSIDToBoundaryDescriptor");
    find(&calls.pfnDeleteBoundary, "DeleteBoundaryDescriptor");
    find(&calls.pfnCreate, "CreatePrivateNamespaceW");
    find(&calls.pfnOpen, "OpenPrivateNamespaceW");
    find(&calls.pfnClose, "ClosePrivateNamespace");
    return calls;
}

//! A boundary descriptor, deleted once.
class CUniqueBoundary
{
public:
    CUniqueBoundary(HANDLE h, PfnDeleteBoundaryDescriptor pfnDelete) : m_h(h), m_pfnDelete(pfnDelete) {}
    ~CUniqueBoundary()
    {
        if (m_h)
            m_pfnDelete(m_h);
    }
    CUniqueBoundary(const CUniqueBoundary&) = delete;
    CUniqueBoundary& operator=(const CUniqueBoundary&) = delete;
    HANDLE* AddressOf() { return &m_h; }
    HANDLE Get() const { return m_h; }

private:
    HANDLE m_h;
    PfnDeleteBoundaryDescriptor m_pfnDelete;
};

//! An open private namespace, closed (never destroyed: others may use it)
//! once. The objects opened in it stay usable through their own handles.
class CUniqueNamespace
{
public:
    CUniqueNamespace() = default;
    ~CUniqueNamespace() { Reset(); }
    CUniqueNamespace(const CUniqueNamespace&) = delete;
    CUniqueNamespace& operator=(const CUniqueNamespace&) = delete;
    explicit operator bool() const { return m_h != nullptr; }
    void Reset(HANDLE h = nullptr, PfnClosePrivateNamespace pfnClose = nullptr)
    {
        if (m_h)
            m_pfnClose(m_h, 0); // nothing to do about a failed close
        m_h = h;
        m_pfnClose = pfnClose;
    }

private:
    HANDLE m_h = nullptr;
    PfnClosePrivateNamespace m_pfnClose = nullptr;
};

//! S_OK with *pNamespace open: the product's namespace, opened, or made
//! when no one has made it yet. S_FALSE when the platform has no private
//! namespaces (its calls are missing, or its boundary call is a stub that
//! makes nothing). Else the platform's failure: ERROR_ACCESS_DENIED for a
//! token that the boundary or the namespace's DACL keeps out.
inline HRESULT Open(CUniqueNamespace* pNamespace)
{
    const CCalls calls = LookUpCalls();
    if (!calls.IsComplete())
        return S_FALSE;
    ::SetLastError(ERROR_SUCCESS);
    CUniqueBoundary boundary(calls.pfnCreateBoundary(kBoundary, 0), calls.pfnDeleteBoundary);
    if (!boundary.Get())
    {
        const DWORD dwError = ::GetLastError();
        return dwError == ERROR_SUCCESS || dwError == ERROR_CALL_NOT_IMPLEMENTED ? S_FALSE
                                                                                 : Win32ErrorResult(dwError);
    }
    alignas(SID) BYTE abAdmins[SECURITY_MAX_SID_SIZE] = {};
    DWORD cbAdmins = sizeof(abAdmins);
    if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, abAdmins, &cbAdmins) ||
        !calls.pfnAddSid(boundary.AddressOf(), abAdmins))
        return LastErrorResult();
    // Only a token with the Administrators SID enabled is inside the
    // boundary; any other is kept out whatever the namespace's state.
    BOOL fAdministrator = FALSE;
    if (!::CheckTokenMembership(nullptr, abAdmins, &fAdministrator))
        return LastErrorResult();
    if (!fAdministrator)
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    // Opened first: the namespace lives while any process has it open, and
    // only one process makes it. Neither may succeed for a while: a namespace
    // whose maker has closed it can no longer be opened by its name while
    // others still hold it, yet a new one of that name cannot be made until
    // they let go; every holder lets go within its own bounded run, so both
    // are tried again until kRetryMs has passed.
    const ULONGLONG ullGiveUp = ::GetTickCount64() + kRetryMs;
    for (;;)
    {
        HANDLE h = calls.pfnOpen(boundary.Get(), kAlias);
        if (h)
        {
            pNamespace->Reset(h, calls.pfnClose);
            return S_OK;
        }
        CUniqueLocalSecurityDescriptor descriptor;
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kSecurity, SDDL_REVISION_1, descriptor.Put(),
                                                                    nullptr))
            return LastErrorResult();
        SECURITY_ATTRIBUTES sa = {sizeof(sa), descriptor.Get(), FALSE};
        h = calls.pfnCreate(&sa, boundary.Get(), kAlias);
        if (h)
        {
            pNamespace->Reset(h, calls.pfnClose);
            return S_OK;
        }
        // Made by another process between the open and the create, or one
        // that can no longer be opened by its name: tried again.
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return LastErrorResult();
        if (::GetTickCount64() >= ullGiveUp)
            return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
        ::Sleep(kRetryPauseMs);
    }
}
} // namespace MutexNamespace

//! What a lock's mutex is: its name (without a namespace), the DACL it is
//! made with (SDDL), and the rights an open asks for. A DACL that leaves an
//! account out makes the open fail for it, whoever made the mutex.
struct CMutexName
{
    const wchar_t* pszName;
    const wchar_t* pszSecurity;
    ACCESS_MASK dwAccess;
};

class CMutexLock
{
public:
    CMutexLock() = default;
    ~CMutexLock() { Release(); }
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

    //! Opens the mutex, made when missing: in the product's private
    //! namespace, or, where the platform has none or the token is outside
    //! its boundary, as "Global\<name>" (IsFallback() then true). S_OK, or
    //! the platform's failure (ERROR_ACCESS_DENIED for an account the
    //! mutex's DACL keeps out; ERROR_INVALID_HANDLE where another kind of
    //! object has the name).
    //! fCreate false opens only a mutex that exists (ERROR_FILE_NOT_FOUND
    //! otherwise).
    HRESULT Open(const CMutexName& name, bool fCreate = true)
    {
        if (m_hMutex)
            return S_OK;
        const HRESULT hrNamespace = MutexNamespace::Open(&m_namespace);
        // A token outside the boundary (no administrator: its exclset could
        // change no list of the machine anyway, and its query needs no turn)
        // meets the "Global\" name instead, a mutex of no administrator's,
        // so that it still runs as far as its rights go.
        if (FAILED(hrNamespace) && hrNamespace != HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED))
            return hrNamespace;
        m_fFallback = hrNamespace != S_OK;
        const std::wstring strName =
            std::wstring(m_fFallback ? L"Global" : MutexNamespace::kAlias) + L"\\" + name.pszName;
        if (!fCreate)
        {
            m_hMutex.Reset(::OpenMutexW(name.dwAccess, FALSE, strName.c_str()));
            return m_hMutex ? S_OK : LastErrorResult();
        }
        CUniqueLocalSecurityDescriptor descriptor;
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(name.pszSecurity, SDDL_REVISION_1,
                                                                    descriptor.Put(), nullptr))
            return LastErrorResult();
        SECURITY_ATTRIBUTES sa = {sizeof(sa), descriptor.Get(), FALSE};
        // Opens the mutex when it exists, asking for dwAccess alone.
        m_hMutex.Reset(::CreateMutexExW(&sa, strName.c_str(), 0, name.dwAccess));
        return m_hMutex ? S_OK : LastErrorResult();
    }

    //! Waits at most dwWaitMs for the mutex (Open first). S_OK once held,
    //! also when its last holder ended without releasing it (*pfAbandoned,
    //! optional, then true); HRESULT_FROM_WIN32(ERROR_TIMEOUT) with nothing
    //! held when the time ran out; else the wait's failure.
    HRESULT Acquire(DWORD dwWaitMs, bool* pfAbandoned = nullptr)
    {
        if (pfAbandoned)
            *pfAbandoned = false;
        if (m_fHeld)
            return S_OK;
        if (!m_hMutex)
            return E_UNEXPECTED;
        switch (::WaitForSingleObject(m_hMutex.Get(), dwWaitMs))
        {
        case WAIT_ABANDONED:
            if (pfAbandoned)
                *pfAbandoned = true;
            m_fHeld = true;
            return S_OK;
        case WAIT_OBJECT_0:
            m_fHeld = true;
            return S_OK;
        case WAIT_TIMEOUT:
            return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
        default:
            return LastErrorResult();
        }
    }

    bool IsHeld() const { return m_fHeld; }
    //! The open mutex, for a test that reads its DACL or abandons it.
    HANDLE Handle() const { return m_hMutex.Get(); }
    //! Whether the mutex is the "Global\" one of a platform without private
    //! namespaces, which any account could have made first.
    bool IsFallback() const { return m_fFallback; }

    //! Gives the mutex back (on the thread that holds it); nothing when not held.
    void Release()
    {
        if (!m_fHeld)
            return;
        ::ReleaseMutex(m_hMutex.Get()); // fails only for a mutex this thread does not hold, which m_fHeld rules out
        m_fHeld = false;
    }

private:
    // The namespace first, so that it is closed after the mutex.
    MutexNamespace::CUniqueNamespace m_namespace;
    CUniqueHandle m_hMutex;
    bool m_fHeld = false;
    bool m_fFallback = false;
};
} // namespace ExclFw
