// exclctl's documents against its code: the exit statuses the README and the
// guide list are the table the help text and the JSON are made from.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <vector>

#include "CommandTable.h"
#include "ExclctlRun.h"
#include "ExitStatus.h"
#include "FaultBuilder.h"
#include "HostFolder.h"
#include "Options.h"
#include "Scratch.h"
#include "SourceTreePaths.h"

namespace
{
struct CDocumentCase
{
    const wchar_t* pszPath;
    std::string strSection; // the heading line the table follows
};

struct CRow
{
    std::string strStatus;
    std::string strMeaning;
    bool operator==(const CRow& other) const
    {
        return strStatus == other.strStatus && strMeaning == other.strMeaning;
    }
};

std::ostream& operator<<(std::ostream& os, const CRow& row)
{
    return os << "| " << row.strStatus << " | " << row.strMeaning << " |";
}

std::string Trimmed(const std::string& str)
{
    const size_t iFirst = str.find_first_not_of(' ');
    const size_t iLast = str.find_last_not_of(' ');
    return iFirst == std::string::npos ? std::string() : str.substr(iFirst, iLast - iFirst + 1);
}

// The rows of the first "| Exit status | Meaning |" table after the heading.
std::vector<CRow> ExitTableAfter(const std::string& strText, const std::string& strSection)
{
    std::vector<CRow> rows;
    std::istringstream lines(strText);
    std::string strLine;
    bool fInSection = false;
    bool fInTable = false;
    while (std::getline(lines, strLine))
    {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        if (!fInSection)
        {
            fInSection = strLine == strSection;
            continue;
        }
        if (!fInTable)
        {
            fInTable = strLine == "| Exit status | Meaning |";
            if (strLine.rfind("## ", 0) == 0)
                break;
            continue;
        }
        if (strLine.rfind("|---", 0) == 0)
            continue;
        if (strLine.empty() || strLine[0] != '|')
            break;
        const size_t iBar = strLine.find('|', 1);
        if (iBar == std::string::npos || strLine.back() != '|')
            break;
        rows.push_back(
            {Trimmed(strLine.substr(1, iBar - 1)), Trimmed(strLine.substr(iBar + 1, strLine.size() - iBar - 2))});
    }
    return rows;
}
} // namespace

TEST(ExclctlDocsTest, ExitStatusTablesAreTheCodesTable)
{
    std::vector<CRow> expected;
    for (const auto& row : kExitStatuses)
        expected.push_back({std::to_string(static_cast<int>(row.status)), Utf8(row.pszMeaning)});
    const CDocumentCase kCases[] = {
        {kReadmePath, "## The host end: exclhost and exclctl"},
        {kIntegrationGuidePath, "## 8. The command-line tool exclctl"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.strSection);
        std::string strText;
        ASSERT_TRUE(ReadBytes(c.pszPath, &strText)) << ::GetLastError();
        EXPECT_EQ(ExitTableAfter(strText, c.strSection), expected);
    }
}

namespace
{
// The JSON examples of a section: its lines that, indented, start an object.
std::vector<std::string> JsonExamplesAfter(const std::string& strText, const std::string& strSection)
{
    std::vector<std::string> examples;
    const size_t iSection = strText.find("\n" + strSection + "\n");
    if (iSection == std::string::npos)
        return examples;
    std::istringstream lines(strText.substr(iSection + 1));
    std::string strLine;
    std::getline(lines, strLine);
    while (std::getline(lines, strLine) && strLine.rfind("## ", 0) != 0)
    {
        const size_t iFirst = strLine.find_first_not_of(' ');
        if (iFirst >= 4 && iFirst != std::string::npos && strLine.compare(iFirst, 2, "{\"") == 0)
            examples.push_back(strLine.substr(iFirst));
    }
    return examples;
}

// Every key of a value, as paths ("error.reason", "results[].connection");
// what the keys hold is the example's own.
void AddKeyPaths(const CJsonValue& value, const std::string& strPrefix, std::set<std::string>* pPaths)
{
    for (const auto& strKey : value.keys)
    {
        pPaths->insert(strPrefix + strKey);
        AddKeyPaths(value[strKey], strPrefix + strKey + ".", pPaths);
    }
    for (const auto& item : value.items)
        AddKeyPaths(item, strPrefix.substr(0, strPrefix.size() - 1) + "[].", pPaths);
}

std::set<std::string> KeyPaths(const CJsonValue& value)
{
    std::set<std::string> paths;
    AddKeyPaths(value, "", &paths);
    return paths;
}

struct CExampleRun
{
    std::string strCommandAndStatus; // the example's "command" and "exitStatus": "off 0"
    std::function<void(const CHostFolder&)> fnArrange;
    std::wstring strArgs;
};
} // namespace

// Each JSON example of the guide has the keys of a real run of its kind.
TEST(ExclctlDocsTest, TheGuidesJsonExamplesHaveTheKeysOfRealOutput)
{
    const auto lists = [](const CHostFolder& host) { host.SetLists({L"Office LAN"}, {}, {}); };
    const CExampleRun kRuns[] = {
        {"off 0", lists, L"off \"Office LAN\""},
        {"query 11",
         [](const CHostFolder& host) {
             host.SetLists({L"Home Wi-Fi"}, {}, {});
             Standin::CState state = host.Standin().State();
             // The first list the server reads.
             state.faults.push_back(Fault(Standin::ECall::Get).Profile(Contract::kPublic).Fails(E_ACCESSDENIED));
             host.Standin().SetState(state);
         },
         L"query \"Home Wi-Fi\""},
        {"show 0", lists, L"show"},
        {"connections 0", lists, L"connections"},
        {"reconcile 0", lists, L"reconcile"},
        {"restore 0", lists, L"restore"},
        {"check 1", lists, L"check off \"Office LAN\""},
        {"null 2", lists, L"status"},
    };
    std::string strGuide;
    ASSERT_TRUE(ReadBytes(kIntegrationGuidePath, &strGuide)) << ::GetLastError();
    const std::vector<std::string> examples = JsonExamplesAfter(strGuide, "## 8. The command-line tool exclctl");
    EXPECT_EQ(examples.size(), std::size(kRuns));
    CHostFolder host;
    for (const auto& strExample : examples)
    {
        SCOPED_TRACE(strExample);
        CJsonValue example;
        std::string strError;
        ASSERT_TRUE(ParseJson(strExample, &example, &strError)) << strError;
        const CJsonValue& command = example["command"];
        const std::string strKind = (command.kind == CJsonValue::EKind::Null ? "null" : command.strText) + " " +
                                    example["exitStatus"].strText;
        const CExampleRun* pRun = nullptr;
        for (const auto& run : kRuns)
        {
            if (run.strCommandAndStatus == strKind)
                pRun = &run;
        }
        ASSERT_NE(pRun, nullptr) << "no run for an example of " << strKind;
        pRun->fnArrange(host);
        const CJsonValue real = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json " + pRun->strArgs),
                                             static_cast<DWORD>(std::stoul(example["exitStatus"].strText)));
        EXPECT_EQ(KeyPaths(example), KeyPaths(real));
    }
}

// Every command and option the command line takes, as the help lists it, is
// in the README's exclctl part and in the guide's section 8.
TEST(ExclctlDocsTest, TheDocumentsNameEveryCommandAndOption)
{
    const CDocumentCase kCases[] = {
        {kReadmePath, "## The host end: exclhost and exclctl"},
        {kIntegrationGuidePath, "## 8. The command-line tool exclctl"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.strSection);
        std::string strText;
        ASSERT_TRUE(ReadBytes(c.pszPath, &strText)) << ::GetLastError();
        const size_t iSection = strText.find("\n" + c.strSection + "\n");
        ASSERT_NE(iSection, std::string::npos);
        const size_t iEnd = strText.find("\n## ", iSection + 1);
        const std::string strSection = strText.substr(iSection, iEnd - iSection);
        for (const auto& row : CommandRows())
            EXPECT_NE(strSection.find("exclctl " + Utf8(row.pszWord)), std::string::npos) << Utf8(row.pszWord);
        for (const auto& option : OptionRows())
            EXPECT_NE(strSection.find(Utf8(OptionForm(option))), std::string::npos) << Utf8(OptionForm(option));
    }
}
