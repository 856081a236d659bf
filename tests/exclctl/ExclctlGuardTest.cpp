// exclctl's entry guard, in process: no exit status of exclctl's own can
// throw an exception, so the guard is held to its promise directly.

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "ExclctlRun.h"
#include "Guard.h"

namespace
{
struct CThrowCase
{
    const char* pszWhat;
    std::function<void()> fnThrow;
};

CCaptured Captured(const CRendered& rendered)
{
    CCaptured run;
    run.dwExit = static_cast<DWORD>(rendered.status);
    run.strOut = Utf8(rendered.strOut);
    run.strErr = Utf8(rendered.strErr);
    return run;
}
} // namespace

TEST(ExclctlGuardTest, AnExceptionIsAnInternalErrorOfItsOwn)
{
    const CThrowCase kCases[] = {
        {"standard exception", [] { throw std::runtime_error("broken"); }},
        {"out of memory", [] { throw std::bad_alloc(); }},
        {"anything else", [] { throw 42; }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        const CRendered text = RunGuarded([&](bool*) -> CRendered {
            c.fnThrow();
            return CRendered();
        });
        EXPECT_EQ(text.status, kExitInternalError);
        EXPECT_EQ(text.strOut, L"");
        EXPECT_EQ(text.strErr.rfind(L"exclctl: internal error: ", 0), 0u);
        const CRendered json = RunGuarded([&](bool* pfJson) -> CRendered {
            *pfJson = true;
            c.fnThrow();
            return CRendered();
        });
        CheckJsonRun(Captured(json), kExitInternalError);
    }
}
