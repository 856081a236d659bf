// exclctl's documents against its code: the exit statuses the README and the
// guide list are the table the help text and the JSON are made from.

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "ExitStatus.h"
#include "HostFolder.h"
#include "Scratch.h"
#include "SourceTreePaths.h"

namespace
{
// Holds two Markdown documents to the exit-status table in the code. The test turns kExitStatuses
// into rows of strings, parses the table under each document's named heading into the same row
// type, and compares the two vectors, so order, wording and count must match as well as the
// numbers. The row's stream operator lets GoogleTest print a mismatch as table lines.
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
    // For a string of blanks both searches give npos, and substr from there would throw.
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
        // getline takes off only the line feed; a CR left behind would defeat the exact
        // comparisons below and the check for a closing bar.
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
            // The next second-level heading ends the search, so a later section's table is not
            // taken for this one; the result is then empty.
            if (strLine.rfind("## ", 0) == 0)
                break;
            continue;
        }
        if (strLine.rfind("|---", 0) == 0)
            continue;
        if (strLine.empty() || strLine[0] != '|')
            break;
        // The search starts at 1 to pass the opening bar. For "| 3 | Refused |" iBar is 4, the
        // cells are " 3 " and " Refused ", and the closing bar is left out.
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
