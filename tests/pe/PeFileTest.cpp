// What the built programs and the host DLL carry, read back from the files: a
// 64-bit image without a time stamp, system DLLs only, version 1.0.0.1; each
// program a console image with a manifest that asks for the caller's own
// execution level, the DLL none (the process's manifest decides for it).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>

#include "PeImage.h"
#include "Scratch.h"
#include "TestPaths.h"

namespace
{
struct CProgram
{
    const char* pszName;
    const wchar_t* pszPath;
    bool fDll;
};

const CTestPath kExclhostDllPath{L"exclhost.dll"};

const CProgram kPrograms[] = {
    {"exclset", kExclsetPath, false},
    {"exclprobe", kExclprobePath, false},
    {"exclhost_dll", kExclhostDllPath, true},
};

void PrintTo(const CProgram& program, std::ostream* pos)
{
    *pos << program.pszName;
}

// Present on every Windows installation. The MinGW runtime DLLs
// (libstdc++-6, libgcc_s_seh-1, libwinpthread-1) are not, which -static keeps
// out of our imports.
const char* const kSystemDlls[] = {
    "kernel32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "user32.dll", "advapi32.dll", "iphlpapi.dll",
};

std::string Lower(std::string str)
{
    std::transform(str.begin(), str.end(), str.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return str;
}

class PeFileTest : public ::testing::TestWithParam<CProgram>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FileExists(GetParam().pszPath)) << GetParam().pszName << " is not built";
    }

    //! The file's headers; fails the test when they cannot be read.
    CPeImage Image()
    {
        std::string strBytes;
        CPeImage image;
        std::string strError;
        EXPECT_TRUE(ReadBytes(GetParam().pszPath, &strBytes));
        EXPECT_TRUE(ParsePeImage(strBytes, &image, &strError)) << strError;
        return image;
    }
};

TEST_P(PeFileTest, IsA64BitConsoleImage)
{
    const CPeImage image = Image();
    EXPECT_EQ(image.wMachine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_EQ(image.wOptionalMagic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    if (!GetParam().fDll)
    {
        EXPECT_EQ(image.wSubsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI);
    }
}

// Two builds of one commit are byte-identical only without a link time.
TEST_P(PeFileTest, HasNoTimeStamp)
{
    EXPECT_EQ(Image().dwTimeDateStamp, 0u);
}

TEST_P(PeFileTest, ImportsSystemDllsOnly)
{
    const CPeImage image = Image();
    EXPECT_FALSE(image.dlls.empty());
    for (const std::string& strDll : image.dlls)
    {
        EXPECT_NE(std::find(std::begin(kSystemDlls), std::end(kSystemDlls), Lower(strDll)),
                  std::end(kSystemDlls))
            << "imports " << strDll;
    }
}

std::wstring VersionString(const std::vector<BYTE>& info, WORD wLanguage, WORD wCodePage,
                           const wchar_t* pszKey)
{
    wchar_t szPath[64];
    _snwprintf(szPath, 64, L"\\StringFileInfo\\%04x%04x\\%ls", wLanguage, wCodePage, pszKey);
    szPath[63] = L'\0';
    LPVOID pValue = nullptr;
    UINT cchValue = 0;
    if (!::VerQueryValueW(info.data(), szPath, &pValue, &cchValue) || !pValue)
        return L"<missing>";
    return static_cast<const wchar_t*>(pValue);
}

TEST_P(PeFileTest, CarriesVersion1001)
{
    const wchar_t* pszPath = GetParam().pszPath;
    DWORD dwHandle = 0;
    const DWORD cbInfo = ::GetFileVersionInfoSizeW(pszPath, &dwHandle);
    ASSERT_NE(cbInfo, 0u) << "no version resource, error " << ::GetLastError();
    std::vector<BYTE> info(cbInfo);
    ASSERT_TRUE(::GetFileVersionInfoW(pszPath, 0, cbInfo, info.data()));

    LPVOID pFixed = nullptr;
    UINT cbFixed = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", &pFixed, &cbFixed));
    ASSERT_GE(cbFixed, sizeof(VS_FIXEDFILEINFO));
    const VS_FIXEDFILEINFO& fixed = *static_cast<const VS_FIXEDFILEINFO*>(pFixed);
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed.dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed.dwFileVersionLS, MAKELONG(1, 0));
    EXPECT_EQ(fixed.dwProductVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed.dwProductVersionLS, MAKELONG(1, 0));
    EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(GetParam().fDll ? VFT_DLL : VFT_APP));

    // The strings are looked up under the language the file itself declares.
    LPVOID pTranslations = nullptr;
    UINT cbTranslations = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &pTranslations,
                                 &cbTranslations));
    ASSERT_GE(cbTranslations, 2 * sizeof(WORD));
    const WORD* pwTranslation = static_cast<const WORD*>(pTranslations);
    for (const wchar_t* pszKey : {L"FileVersion", L"ProductVersion"})
    {
        EXPECT_EQ(VersionString(info, pwTranslation[0], pwTranslation[1], pszKey), L"1.0.0.1")
            << "StringFileInfo " << static_cast<char>(pszKey[0]) << "...Version";
    }
    const std::wstring strFile = GetParam().pszPath;
    EXPECT_EQ(VersionString(info, pwTranslation[0], pwTranslation[1], L"OriginalFilename"),
              strFile.substr(strFile.find_last_of(L'\\') + 1));
}

TEST_P(PeFileTest, ManifestAsksForTheCallersLevel)
{
    if (GetParam().fDll)
        GTEST_SKIP() << "a DLL carries no manifest: PeDllTest.DllHasNoManifest";
    HMODULE hModule = ::LoadLibraryExW(GetParam().pszPath, nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(hModule, nullptr) << "error " << ::GetLastError();
    std::string strManifest;
    if (HRSRC hResource = ::FindResourceW(hModule, MAKEINTRESOURCEW(1), RT_MANIFEST))
    {
        const HGLOBAL hData = ::LoadResource(hModule, hResource);
        const void* pData = hData ? ::LockResource(hData) : nullptr;
        if (pData)
            strManifest.assign(static_cast<const char*>(pData), ::SizeofResource(hModule, hResource));
    }
    ::FreeLibrary(hModule);
    ASSERT_FALSE(strManifest.empty()) << "no RT_MANIFEST resource 1";

    static const std::regex s_level(
        "<requestedExecutionLevel\\s[^>]*level\\s*=\\s*[\"']([A-Za-z]+)[\"']");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(strManifest, match, s_level)) << strManifest;
    EXPECT_EQ(match[1].str(), "asInvoker");
    EXPECT_EQ(strManifest.find("requireAdministrator"), std::string::npos);
    EXPECT_EQ(strManifest.find("highestAvailable"), std::string::npos);
    EXPECT_EQ(strManifest.find("uiAccess=\"true\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Pe, PeFileTest, ::testing::ValuesIn(kPrograms));
} // namespace
