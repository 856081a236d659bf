#include "TestPaths.h"

#include <vector>

namespace
{
std::wstring Variable(const wchar_t* pszName)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;)
    {
        const DWORD cch = ::GetEnvironmentVariableW(pszName, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (cch == 0)
            return std::wstring();
        if (cch < buffer.size())
            return std::wstring(buffer.data(), cch);
        buffer.resize(cch);
    }
}

std::wstring WithoutTrailingSlash(std::wstring str)
{
    while (!str.empty() && (str.back() == L'\\' || str.back() == L'/'))
        str.pop_back();
    return str;
}

std::wstring OwnFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;)
    {
        const DWORD cch = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (cch == 0)
            return std::wstring();
        // A truncated path may carry no terminator: only a result shorter than
        // the buffer is whole.
        if (cch < buffer.size())
        {
            std::wstring strPath(buffer.data(), cch);
            const size_t ichSlash = strPath.find_last_of(L"\\/");
            return ichSlash == std::wstring::npos ? std::wstring() : strPath.substr(0, ichSlash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring ScratchRoot()
{
    std::wstring strRoot = WithoutTrailingSlash(Variable(L"EXCLFW_TEST_SCRATCH"));
    if (strRoot.empty())
        strRoot = TestProgramFolder() + L"\\scratch";
    // An existing folder is fine; any other failure shows at the first test's
    // own CreateDirectoryW, with its error.
    ::CreateDirectoryW(strRoot.c_str(), nullptr);
    return strRoot;
}
} // namespace

const std::wstring& TestProgramFolder()
{
    static const std::wstring s_strFolder = [] {
        const std::wstring strGiven = WithoutTrailingSlash(Variable(L"EXCLFW_TEST_BIN"));
        return strGiven.empty() ? OwnFolder() : strGiven;
    }();
    return s_strFolder;
}

CTestPath::CTestPath(const wchar_t* pszFileName)
    : std::wstring(pszFileName ? TestProgramFolder() + L"\\" + pszFileName : ScratchRoot())
{
}
