// No C++ exception crosses the C interface: a function whose body throws
// returns the documented code, recorded for the thread as any failure, and
// fills its out parameters as a failure does.
//
// The faults come from this program's own operator new, which replaces the
// run time's for the whole program, the statically linked library included:
// armed, the next allocation on the arming thread throws, once.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "HostFolder.h"
#include "exclhost.h"

namespace
{
enum class EFault
{
    None,
    OutOfMemory, // std::bad_alloc, as an allocation fails
    Unexpected,  // any other exception, which no allocation throws: a fault of the library's own
};

std::atomic<EFault> g_eFault{EFault::None};
std::atomic<DWORD> g_dwFaultThread{0};

void Arm(EFault eFault)
{
    g_dwFaultThread = ::GetCurrentThreadId();
    g_eFault = eFault;
}

//! Whether the armed fault was not met.
bool Disarm()
{
    return g_eFault.exchange(EFault::None) != EFault::None;
}
} // namespace

void* operator new(std::size_t cb)
{
    if (g_eFault.load() != EFault::None && g_dwFaultThread.load() == ::GetCurrentThreadId())
    {
        switch (g_eFault.exchange(EFault::None))
        {
        case EFault::OutOfMemory: throw std::bad_alloc();
        case EFault::Unexpected: throw std::logic_error("a fault the library does not expect");
        case EFault::None: break;
        }
    }
    if (void* pv = std::malloc(cb ? cb : 1))
        return pv;
    throw std::bad_alloc();
}

void operator delete(void* pv) noexcept
{
    std::free(pv);
}

void operator delete(void* pv, std::size_t) noexcept
{
    std::free(pv);
}

namespace
{
struct CFaultCase
{
    EFault eFault;
    HRESULT hr;
};

const CFaultCase kFaults[] = {
    {EFault::OutOfMemory, E_OUTOFMEMORY},
    {EFault::Unexpected, E_UNEXPECTED},
};

const char* Name(EFault eFault)
{
    return eFault == EFault::OutOfMemory ? "bad_alloc" : "another exception";
}

//! The call with the fault armed; fails the test when an exception crossed
//! or the fault was never met.
HRESULT CallWithFault(EFault eFault, const std::function<HRESULT()>& call)
{
    HRESULT hr = S_OK;
    Arm(eFault);
    try
    {
        hr = call();
    }
    catch (...)
    {
        Disarm();
        ADD_FAILURE() << "an exception crossed the C interface";
        return S_OK;
    }
    EXPECT_FALSE(Disarm()) << "the call allocated nothing: no fault was met";
    return hr;
}

HRESULT LastRecorded()
{
    EXCLHOST_ERROR_INFO info = {};
    info.cbSize = sizeof(info);
    EXPECT_EQ(ExclHostGetLastErrorInfo(&info), S_OK);
    return info.hrResult;
}

// Longer than any string keeps in itself, so that it is allocated.
constexpr wchar_t kLongName[] = L"A connection name of some forty characters";
} // namespace

// Each function that acts, made to meet each fault at its first allocation.
TEST(ExclhostBoundaryTest, AFunctionWhoseBodyThrowsReturnsTheCodeAndRecordsIt)
{
    CHostFolder host;
    for (const CFaultCase& fault : kFaults)
    {
        SCOPED_TRACE(Name(fault.eFault));

        EXPECT_EQ(CallWithFault(fault.eFault, [] { return ExclHostCheckName(kLongName, EXCLHOST_NAME_FOR_SET); }),
                  fault.hr);
        EXPECT_EQ(LastRecorded(), fault.hr);

        EXCLHOST_SESSION hSession = reinterpret_cast<EXCLHOST_SESSION>(1);
        EXPECT_EQ(CallWithFault(fault.eFault, [&] { return ExclHostOpenSession(nullptr, nullptr, &hSession); }),
                  fault.hr);
        EXPECT_EQ(LastRecorded(), fault.hr);
        EXPECT_EQ(hSession, nullptr);

        // The set's result says that nothing is known of the lists.
        EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
        result.hrReport = S_OK;
        EXPECT_EQ(CallWithFault(fault.eFault,
                                [&] {
                                    return ExclHostSetFirewall(host.Exclset().c_str(), kLongName, FALSE, nullptr,
                                                               &result);
                                }),
                  fault.hr);
        EXPECT_EQ(LastRecorded(), fault.hr);
        EXPECT_EQ(result.cbSize, sizeof(result));
        EXPECT_EQ(result.hrReport, fault.hr);
        for (const EXCLHOST_PROFILE_CHANGE& change : result.aProfiles)
            EXPECT_EQ(change.dwChange, static_cast<DWORD>(EXCLHOST_CHANGE_UNKNOWN));
        EXPECT_TRUE(host.Standin().Log().empty()) << "the set ran nonetheless";

        EXCLHOST_RECONCILE_RESULT* pReconcile = nullptr;
        EXPECT_EQ(CallWithFault(fault.eFault,
                                [&] { return ExclHostReconcile(host.Exclset().c_str(), nullptr, &pReconcile); }),
                  fault.hr);
        EXPECT_EQ(LastRecorded(), fault.hr);
        EXPECT_EQ(pReconcile, nullptr);

        EXCLHOST_CONNECTIONS* pConnections = nullptr;
        EXPECT_EQ(CallWithFault(fault.eFault, [&] { return ExclHostListConnections(&pConnections); }), fault.hr);
        EXPECT_EQ(LastRecorded(), fault.hr);
        EXPECT_EQ(pConnections, nullptr);
    }
}

// A helper leaves the thread's record as it is, fault or not; a code's
// sentence is still a sentence when the platform's text cannot be made.
TEST(ExclhostBoundaryTest, AHelperWhoseBodyThrowsLeavesTheRecord)
{
    EXPECT_EQ(ExclHostCheckName(L"N\n", EXCLHOST_NAME_FOR_SET), EXCLHOST_E_NAME_BAD_CHARACTER);
    const HRESULT hrPlatform = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); // the platform's text, made at the call
    wchar_t sz[256] = {};
    EXPECT_EQ(CallWithFault(EFault::OutOfMemory, [&] { return ExclHostFormatError(hrPlatform, sz, ARRAYSIZE(sz)); }),
              S_OK);
    EXPECT_STREQ(sz, L"no description: out of memory");
    EXPECT_EQ(CallWithFault(EFault::Unexpected, [&] { return ExclHostFormatError(hrPlatform, sz, ARRAYSIZE(sz)); }),
              S_OK);
    EXPECT_STREQ(sz, L"no description: the library met a fault");
    EXPECT_EQ(LastRecorded(), EXCLHOST_E_NAME_BAD_CHARACTER);
}
