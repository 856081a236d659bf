#pragma once
// What the C++ run time linked statically into one of our DLLs keeps for the
// DLL's life, given back when the DLL is unloaded from a running process, so
// that a host may load and free it as often as it likes.

#include <cstddef> // defines the run time's own macros

#if defined(__GLIBCXX__)
namespace __gnu_cxx
{
// libstdc++'s own release of its emergency exception pool (eh_alloc.cc),
// which it exports for memory checkers and never calls itself; its name is
// the run time's, not ours to choose.
void __freeres(); // NOLINT(bugprone-reserved-identifier)
} // namespace __gnu_cxx
#endif

//! Frees the pool from which libstdc++ throws exceptions when memory is short
//! (some 74 KB, allocated as the DLL starts, otherwise left behind by every
//! unload); the MSVC run time keeps no such pool. Only from DllMain at
//! DLL_PROCESS_DETACH for an unload (pvReserved null): no code of the DLL
//! throws after it.
inline void ReleaseDllRuntime()
{
#if defined(__GLIBCXX__)
    __gnu_cxx::__freeres();
#endif
}
