// The connection name taken from arbitrary name file contents, against a
// model of a text-mode read of the first line: CR LF arrives as LF, a lone CR
// stays, Ctrl-Z ends the input, at most 254 bytes up to and including the
// first LF, a zero byte ends the name, ANSI code page decoding.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ComHolders.h"
#include "Contract.h"
#include "ExclsetRun.h"
#include "NameFile.h"
#include "Scratch.h"

namespace
{
std::wstring Decode(const std::string& strBytes)
{
    if (strBytes.empty())
        return std::wstring();
    std::wstring str(strBytes.size(), L'\0');
    const int cch = ::MultiByteToWideChar(CP_ACP, 0, strBytes.data(), static_cast<int>(strBytes.size()),
                                          &str[0], static_cast<int>(str.size()));
    str.resize(static_cast<size_t>(cch));
    return str;
}

std::wstring ExpectedName(const std::string& strFile)
{
    std::string strLine;
    for (size_t i = 0; i < strFile.size() && strLine.size() < 254; ++i)
    {
        char ch = strFile[i];
        if (ch == '\x1a')
            break;
        if (ch == '\r' && i + 1 < strFile.size() && strFile[i + 1] == '\n')
            ch = '\n', ++i;
        strLine.push_back(ch);
        if (ch == '\n')
            break;
    }
    return Decode(strLine.substr(0, strLine.find('\0')));
}

std::wstring NameFrom(const std::wstring& strPath)
{
    char szName[NameFile::kNameBytes];
    NameFile::Consume(strPath.c_str(), szName);
    CUniqueBstr bstrName;
    EXPECT_EQ(NameFile::ToBstr(szName, bstrName.Put()), S_OK);
    return std::wstring(bstrName.Get(), ::SysStringLen(bstrName.Get()));
}

// Line ends, zero bytes, Ctrl-Z and high bytes, often enough to meet each
// other and the 254-byte limit.
std::string RandomContents(std::mt19937& rng)
{
    static const char kSpecial[] = {'\r', '\n', '\0', '\x1a', ' ', '\t', '\x80', '\x81', '\xe9', '\xff'};
    std::uniform_int_distribution<int> lengthNear(240, 270);
    std::uniform_int_distribution<int> lengthAny(0, 600);
    std::uniform_int_distribution<int> pick(0, 99);
    const size_t cb = static_cast<size_t>(pick(rng) < 60 ? lengthNear(rng) : lengthAny(rng));
    std::string str;
    for (size_t i = 0; i < cb; ++i)
    {
        const int n = pick(rng);
        if (n < 3)
            str.push_back(kSpecial[static_cast<size_t>(pick(rng)) % sizeof(kSpecial)]);
        else if (n < 6)
            str.push_back(static_cast<char>(pick(rng) * 255 / 99));
        else
            str.push_back(static_cast<char>('a' + n % 26));
    }
    return str;
}

TEST(ExclsetNameFileFuzzTest, EveryLineEndAndZeroPositionNearTheLimit)
{
    CScratchDir scratch;
    const std::wstring strPath = scratch.File(Contract::kNameFileName);
    const std::string kBreaks[] = {"\r\n", "\n", "\r", std::string(1, '\0'), "\x1a"};
    for (const std::string& strBreak : kBreaks)
    {
        for (size_t cchBefore = 0; cchBefore <= 258; ++cchBefore)
        {
            const std::string strFile = std::string(cchBefore, 'x') + strBreak + "tail\r\n";
            SCOPED_TRACE(testing::Message() << cchBefore << " bytes, then break 0x" << std::hex
                                            << static_cast<int>(static_cast<unsigned char>(strBreak[0])));
            ASSERT_TRUE(WriteBytes(strPath, strFile));
            EXPECT_EQ(NameFrom(strPath), ExpectedName(strFile));
            EXPECT_FALSE(FileExists(strPath));
        }
    }
}

TEST(ExclsetNameFileFuzzTest, RandomContentsGiveTheFirstLine)
{
    CScratchDir scratch;
    const std::wstring strPath = scratch.File(Contract::kNameFileName);
    std::mt19937 rng(20261218);
    for (int i = 0; i < 3000; ++i)
    {
        const std::string strFile = RandomContents(rng);
        SCOPED_TRACE(testing::Message() << "case " << i << ", " << strFile.size() << " bytes");
        ASSERT_TRUE(WriteBytes(strPath, strFile));
        ASSERT_EQ(NameFrom(strPath), ExpectedName(strFile));
        ASSERT_FALSE(FileExists(strPath));
    }
}

// The whole program on a sample of the same inputs, with look-alike files
// beside the name file that must all survive untouched.
TEST(ExclsetNameFileFuzzTest, TheProgramTouchesNoOtherFile)
{
    static const wchar_t* const kDecoys[] = {L"connect name.dat.bak", L"connect name.da",
                                             L"connect  name.dat", L"connect name"};
    std::mt19937 rng(1218);
    for (int i = 0; i < 25; ++i)
    {
        CExclsetRun run;
        Standin::CState state;
        state.lMask = Contract::kPublic;
        run.SetState(state);
        const std::string strFile = RandomContents(rng);
        SCOPED_TRACE(testing::Message() << "case " << i << ", " << strFile.size() << " bytes");
        ASSERT_TRUE(run.WriteNameFile(strFile));
        const std::wstring strDir = run.ProgramPath().substr(0, run.ProgramPath().rfind(L'\\'));
        for (const wchar_t* pszDecoy : kDecoys)
            ASSERT_TRUE(WriteBytes(strDir + L"\\" + pszDecoy, strFile));

        EXPECT_EQ(run.Run(L"0"), 0u);
        EXPECT_EQ(Standin::Render(run.State().ListOf(Contract::kPublic)),
                  Standin::Render(Names({ExpectedName(strFile)})));
        EXPECT_FALSE(FileExists(run.NameFilePath()));
        for (const wchar_t* pszDecoy : kDecoys)
        {
            std::string strLeft;
            EXPECT_TRUE(ReadBytes(strDir + L"\\" + pszDecoy, &strLeft));
            EXPECT_EQ(strLeft, strFile);
        }
    }
}
} // namespace
