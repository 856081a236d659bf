#pragma once
// The one catch of the C interface: no C++ exception reaches a host, which may
// be C, or C++ of another run time. Every ExclHost* function is a function-try-
// block that ends in one of the macros below, so that a fault the body did not
// expect leaves through one path, as the codes the header documents:
//
//   extern "C" HRESULT WINAPI ExclHostSomething(...)
//   try
//   {
//       ...
//   }
//   EXCLHOST_CATCH_RETURN()

#include <windows.h>

#include <new>

#include "ErrorInfo.h"

namespace ExclHostImpl
{
namespace Boundary
{
//! The code of the exception being handled: E_OUTOFMEMORY for std::bad_alloc
//! (and what derives from it), E_UNEXPECTED for any other. Only inside a
//! handler.
inline HRESULT CaughtCode() noexcept
{
    try
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    catch (...)
    {
        return E_UNEXPECTED;
    }
}

//! For a function that records its outcome: the caught exception's code,
//! recorded for the calling thread as every failure of the library is.
//! putFault(hr) first gives the caller's out parameters their failed state; it
//! must not throw.
template <typename TPutFault>
HRESULT RecordedFault(TPutFault&& putFault) noexcept
{
    const HRESULT hr = CaughtCode();
    putFault(hr);
    ErrorInfo::Record(hr, 0);
    return hr;
}

inline HRESULT RecordedFault() noexcept
{
    return RecordedFault([](HRESULT) noexcept {});
}
} // namespace Boundary
} // namespace ExclHostImpl

//! A function that records its outcome (ExclHostGetLastErrorInfo hands it out).
#define EXCLHOST_CATCH_RETURN()                                                                                        \
    catch (...)                                                                                                        \
    {                                                                                                                  \
        return ::ExclHostImpl::Boundary::RecordedFault();                                                              \
    }

//! The same, for a function whose out parameters a fault must still fill:
//! putFault is called with the code before it is recorded.
#define EXCLHOST_CATCH_RETURN_AFTER(putFault)                                                                          \
    catch (...)                                                                                                        \
    {                                                                                                                  \
        return ::ExclHostImpl::Boundary::RecordedFault(putFault);                                                      \
    }

//! A helper, which leaves the thread's record as it is: the code alone.
#define EXCLHOST_CATCH_RETURN_UNRECORDED()                                                                             \
    catch (...)                                                                                                        \
    {                                                                                                                  \
        return ::ExclHostImpl::Boundary::CaughtCode();                                                                 \
    }

//! A function that returns no HRESULT and leaves the thread's record as it is
//! (ExclHostGetVersion, the Free functions): the value given, nothing for void.
#define EXCLHOST_CATCH_RETURN_VALUE(...)                                                                               \
    catch (...)                                                                                                        \
    {                                                                                                                  \
        return __VA_ARGS__;                                                                                            \
    }
