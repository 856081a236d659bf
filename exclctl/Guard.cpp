#include "Guard.h"

#include <windows.h>

#include <exception>
#include <string>

namespace
{
std::wstring Widened(const char* psz)
{
    const int cch = ::MultiByteToWideChar(CP_ACP, 0, psz, -1, nullptr, 0);
    if (cch <= 1)
        return std::wstring();
    std::wstring str(static_cast<size_t>(cch), L'\0');
    if (::MultiByteToWideChar(CP_ACP, 0, psz, -1, &str[0], cch) != cch)
        return std::wstring();
    str.resize(static_cast<size_t>(cch - 1));
    return str;
}

CRendered InternalError(bool fJson, const std::wstring& strWhat)
{
    const CResult result = FailedResult(nullptr, kExitInternalError, S_OK, L"internal error: " + strWhat);
    return fJson ? RenderJson(result) : RenderText(result);
}
} // namespace

CRendered RunGuarded(const std::function<CRendered(bool* pfJson)>& fnBody) noexcept
{
    bool fJson = false;
    try
    {
        try
        {
            return fnBody(&fJson);
        }
        catch (const std::exception& e)
        {
            return InternalError(fJson, L"an exception escaped: " + Widened(e.what()));
        }
        catch (...)
        {
            return InternalError(fJson, L"an exception of unknown type escaped");
        }
    }
    catch (...)
    {
        // Not even the message could be made (out of memory): the status alone.
        CRendered rendered;
        rendered.status = kExitInternalError;
        return rendered;
    }
}
