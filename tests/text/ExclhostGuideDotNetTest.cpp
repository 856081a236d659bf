// The integration guide's .NET declarations against the C header: every
// function the guide's library section names is declared, and each size the
// declarations state is the C structure's.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "Scratch.h"
#include "TestPaths.h"
#include "exclhost.h"

namespace
{
const CTestPath kGuidePath{L"integration-guide.md"};

// The text from the line strFrom to the next line that starts with strTo.
std::string Between(const std::string& strText, const std::string& strFrom, const std::string& strTo)
{
    const size_t iFrom = strText.find("\n" + strFrom);
    if (iFrom == std::string::npos)
        return std::string();
    const size_t iTo = strText.find("\n" + strTo, iFrom + 1);
    return strText.substr(iFrom, iTo == std::string::npos ? std::string::npos : iTo - iFrom);
}

std::string GuideText()
{
    std::string strGuide;
    EXPECT_TRUE(ReadBytes(kGuidePath, &strGuide)) << ::GetLastError();
    return strGuide;
}
} // namespace

TEST(ExclhostGuideDotNetTest, EveryFunctionTheGuideNamesIsDeclaredForDotNet)
{
    const std::string strGuide = GuideText();
    const std::string strLibrary = Between(strGuide, "## 4. The host library", "## 5.");
    const std::string strDotNet = Between(Between(strGuide, "## 5. Using the library from .NET", "## 6."),
                                          "```csharp", "```\n");
    ASSERT_FALSE(strLibrary.empty());
    ASSERT_FALSE(strDotNet.empty());
    std::set<std::string> named;
    static const std::regex s_function("ExclHost[A-Za-z]+(?=\\()|`(ExclHost[A-Za-z]+)`");
    for (std::sregex_iterator it(strLibrary.begin(), strLibrary.end(), s_function), end; it != end; ++it)
        named.insert((*it)[1].matched ? (*it)[1].str() : it->str());
    EXPECT_GE(named.size(), 10u) << "the guide's section 4 names the ten functions";
    for (const std::string& strFunction : named)
    {
        const std::regex declared("static extern [A-Za-z]+ " + strFunction + "\\(");
        EXPECT_TRUE(std::regex_search(strDotNet, declared)) << strFunction << " is not declared";
    }
}

TEST(ExclhostGuideDotNetTest, EachStatedSizeIsTheCStructures)
{
    const std::map<std::string, size_t> kSizes = {
        {"EXCLHOST_SET_OPTIONS", sizeof(EXCLHOST_SET_OPTIONS)},
        {"EXCLHOST_SESSION_OPTIONS", sizeof(EXCLHOST_SESSION_OPTIONS)},
        {"EXCLHOST_ERROR_INFO", sizeof(EXCLHOST_ERROR_INFO)},
        {"EXCLHOST_LIST_ENTRY", sizeof(EXCLHOST_LIST_ENTRY)},
        {"EXCLHOST_PROFILE_LIST", sizeof(EXCLHOST_PROFILE_LIST)},
        {"EXCLHOST_POLICY", sizeof(EXCLHOST_POLICY)},
        {"EXCLHOST_RECORD_ENTRY", sizeof(EXCLHOST_RECORD_ENTRY)},
        {"EXCLHOST_RESTORE_OPTIONS", sizeof(EXCLHOST_RESTORE_OPTIONS)},
        {"EXCLHOST_RESTORE_STEP", sizeof(EXCLHOST_RESTORE_STEP)},
        {"EXCLHOST_RESTORE_RESULT", sizeof(EXCLHOST_RESTORE_RESULT)},
        {"EXCLHOST_FENCE", sizeof(EXCLHOST_FENCE)},
        {"EXCLHOST_FENCE_ADAPTER", sizeof(EXCLHOST_FENCE_ADAPTER)},
    };
    const std::string strGuide = GuideText();
    static const std::regex s_stated("Marshal\\.SizeOf<([A-Z_0-9]+)>\\(\\) = ([0-9]+)");
    std::set<std::string> stated;
    for (std::sregex_iterator it(strGuide.begin(), strGuide.end(), s_stated), end; it != end; ++it)
    {
        const std::string strStruct = (*it)[1].str();
        const auto found = kSizes.find(strStruct);
        if (found == kSizes.end())
        {
            ADD_FAILURE() << strStruct << ": a size this test does not know";
            continue;
        }
        EXPECT_EQ(std::stoul((*it)[2].str()), found->second) << strStruct;
        stated.insert(strStruct);
    }
    for (const auto& size : kSizes)
        EXPECT_EQ(stated.count(size.first), 1u) << size.first << ": its size is not stated";
}
