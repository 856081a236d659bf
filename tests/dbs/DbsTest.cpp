// The trace sink inside the test process, against a viewer window of our own
// and a debug output monitor of our own.

#include <regex>

#include "Dbs.h"
#include "DbsTestSupport.h"

namespace
{
// Each case shows as its row's name, in gtest's output and in ctest's test
// names alike (PrintTo below each table).

// ---------------------------------------------------------------------------
// Where lines go: decided once, at construction.

struct CRouteCase
{
    const char* pszName;
    // Before the sink is made: a viewer, with list box 120 or without, and a
    // further list box of this id in it (0: none).
    bool fViewer;
    bool fViewerList;
    int idListBefore;
    // After, before the line: a list box of this id added to the viewer (0:
    // none), a viewer with its list started, the viewer closed.
    int idListAfter;
    bool fViewerStartedAfter;
    bool fViewerClosedAfter;
    // Where the line goes.
    bool fToList;
    bool fToDebugger;
};

constexpr int kOtherListId = kViewerListId + 1;

const CRouteCase kRouteCases[] = {
    //                                viewer list   before        after          started closed  list   debugger
    {"NoViewer",                       false, false, 0,            0,             false, false,  false, true},
    {"ViewerWithoutList",              true,  false, 0,            0,             false, false,  false, true},
    {"ViewerWithListOfAnotherId",      true,  false, kOtherListId, 0,             false, false,  false, true},
    {"ListAddedAfterConstruction",     true,  false, 0,            kViewerListId, false, false,  false, true},
    {"ViewerStartedAfterConstruction", false, false, 0,            0,             true,  false,  false, true},
    {"ViewerWithList",                 true,  true,  0,            0,             false, false,  true,  false},
    // The kept list box handle is dead: the list box did not take the line,
    // so the debugger output does.
    {"ViewerClosedAfterConstruction",  true,  true,  0,            0,             false, true,   false, true},
};

void PrintTo(const CRouteCase& c, std::ostream* pos)
{
    *pos << c.pszName;
}

class DbsRoute : public CDbsFixture, public ::testing::WithParamInterface<CRouteCase>
{
};

TEST_P(DbsRoute, LineGoesWhereTheViewerWasAtConstruction)
{
    const CRouteCase& c = GetParam();
    if (c.fViewer)
        m_viewer.emplace(c.fViewerList);
    // The list box the sink must not write to, whichever row adds one.
    HWND hOtherList = nullptr;
    if (c.idListBefore != 0)
    {
        hOtherList = AddListBox(m_viewer->Window(), c.idListBefore);
        ASSERT_NE(hOtherList, nullptr);
    }

    CDbs sink(L"");

    if (c.idListAfter != 0)
    {
        hOtherList = AddListBox(m_viewer->Window(), c.idListAfter);
        ASSERT_NE(hOtherList, nullptr);
    }
    if (c.fViewerStartedAfter)
        m_viewer.emplace(true);
    if (c.fViewerClosedAfter)
        m_viewer.reset();

    sink.Trace(L"route %d", 7);

    const std::vector<std::string> debugged = TakeDebugOutput();
    const std::vector<std::wstring> lines = m_viewer ? m_viewer->Lines() : std::vector<std::wstring>();
    if (c.fToDebugger)
    {
        ASSERT_EQ(debugged.size(), 1u);
        EXPECT_EQ(debugged[0].substr(kStampChars), "  route 7");
    }
    else
    {
        EXPECT_EQ(debugged.size(), 0u) << debugged.front();
    }
    if (c.fToList)
    {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(kStampChars), L"  route 7");
    }
    else
    {
        EXPECT_EQ(lines.size(), 0u);
    }
    if (hOtherList)
    {
        EXPECT_EQ(::SendMessageW(hOtherList, LB_GETCOUNT, 0, 0), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Dbs, DbsRoute, ::testing::ValuesIn(kRouteCases));

// ---------------------------------------------------------------------------
// The line: day/month hour:minute:second, blank, tag, blank, message.

struct CShapeCase
{
    const char* pszName;
    bool fViewer;
    const wchar_t* pszTag;
    const wchar_t* pszAfterStamp;
};

const CShapeCase kShapeCases[] = {
    {"EmptyTagToViewer", true, L"", L"  abc"},
    {"EmptyTagToDebugger", false, L"", L"  abc"},
    {"TagToViewer", true, L"exclset", L" exclset abc"},
    {"TagToDebugger", false, L"exclset", L" exclset abc"},
};

void PrintTo(const CShapeCase& c, std::ostream* pos)
{
    *pos << c.pszName;
}

class DbsLine : public CDbsFixture, public ::testing::WithParamInterface<CShapeCase>
{
};

bool StampIs(const std::wsmatch& match, const SYSTEMTIME& st)
{
    return std::stoi(match[1].str()) == st.wDay && std::stoi(match[2].str()) == st.wMonth &&
           std::stoi(match[3].str()) == st.wHour && std::stoi(match[4].str()) == st.wMinute &&
           std::stoi(match[5].str()) == st.wSecond;
}

TEST_P(DbsLine, StampsLocalTimeDayFirstThenTagAndMessage)
{
    if (GetParam().fViewer)
        m_viewer.emplace();
    CDbs sink(GetParam().pszTag);

    SYSTEMTIME stBefore;
    ::GetLocalTime(&stBefore);
    sink.Trace(L"abc");
    SYSTEMTIME stAfter;
    ::GetLocalTime(&stAfter);

    const std::vector<std::wstring> lines = TakeLines(GetParam().fViewer);
    ASSERT_EQ(lines.size(), 1u);
    const std::wstring& strLine = lines[0];

    // Two digits each, leading zeros included; no year, no milliseconds, no
    // line end.
    static const std::wregex s_shape(L"(\\d\\d)/(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)(.*)");
    std::wsmatch match;
    ASSERT_TRUE(std::regex_match(strLine, match, s_shape)) << strLine.c_str();
    EXPECT_TRUE(StampIs(match, stBefore) || StampIs(match, stAfter))
        << "line " << strLine.c_str() << ", local time " << stBefore.wDay << "/" << stBefore.wMonth
        << " " << stBefore.wHour << ":" << stBefore.wMinute << ":" << stBefore.wSecond;
    EXPECT_EQ(match[6].str(), GetParam().pszAfterStamp);
}

INSTANTIATE_TEST_SUITE_P(Dbs, DbsLine, ::testing::ValuesIn(kShapeCases));

// The stamp for a given time, through the sink's own path (TraceAt is what
// Trace calls with the local time): day before month, each field two digits.

struct CStampCase
{
    const char* pszName;
    WORD wDay;
    WORD wMonth;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    const wchar_t* pszLine;
};

const CStampCase kStampCases[] = {
    {"SeventhOfMarch", 7, 3, 9, 5, 3, L"07/03 09:05:03  abc"},
    // A day and month swapped would read as the other row.
    {"TwelfthOfNovember", 12, 11, 14, 30, 0, L"12/11 14:30:00  abc"},
    {"EleventhOfDecember", 11, 12, 14, 30, 0, L"11/12 14:30:00  abc"},
    {"Midnight", 1, 1, 0, 0, 0, L"01/01 00:00:00  abc"},
    {"LastSecondOfTheYear", 31, 12, 23, 59, 59, L"31/12 23:59:59  abc"},
};

void PrintTo(const CStampCase& c, std::ostream* pos)
{
    *pos << c.pszName;
}

class DbsStamp : public CDbsFixture, public ::testing::WithParamInterface<CStampCase>
{
};

TEST_P(DbsStamp, GivenTimeIsStampedDayFirst)
{
    const CStampCase& c = GetParam();
    m_viewer.emplace();
    CDbs sink(L"");
    SYSTEMTIME st = {};
    st.wYear = 2031;
    st.wMonth = c.wMonth;
    st.wDay = c.wDay;
    st.wHour = c.wHour;
    st.wMinute = c.wMinute;
    st.wSecond = c.wSecond;
    st.wMilliseconds = 987;
    sink.TraceAt(st, L"%s", L"abc");
    const std::vector<std::wstring> lines = m_viewer->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.pszLine);
}

INSTANTIATE_TEST_SUITE_P(Dbs, DbsStamp, ::testing::ValuesIn(kStampCases));

// Each line is a new item, selected, so that the viewer scrolls to it; the
// index is the one the list box gave, not a count of the sink's own.

struct CSelectCase
{
    const char* pszName;
    int cOlderItems;
};

const CSelectCase kSelectCases[] = {
    {"EmptyList", 0},
    {"AfterOlderItems", 2},
};

void PrintTo(const CSelectCase& c, std::ostream* pos)
{
    *pos << c.pszName;
}

class DbsSelect : public CDbsFixture, public ::testing::WithParamInterface<CSelectCase>
{
};

TEST_P(DbsSelect, EachLineIsANewSelectedItem)
{
    m_viewer.emplace();
    HWND hList = m_viewer->List();
    const size_t cOlder = static_cast<size_t>(GetParam().cOlderItems);
    for (size_t i = 0; i < cOlder; ++i)
    {
        const std::wstring strOlder = L"older line " + std::to_wstring(i);
        ::SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strOlder.c_str()));
    }
    CDbs sink(L"");

    for (size_t i = 0; i < 3; ++i)
    {
        sink.Trace(L"line %d", static_cast<int>(i));
        const std::vector<std::wstring> items = m_viewer->Lines();
        ASSERT_EQ(items.size(), cOlder + i + 1);
        for (size_t j = 0; j < cOlder; ++j)
            EXPECT_EQ(items[j], L"older line " + std::to_wstring(j));
        EXPECT_EQ(items.back().substr(kStampChars), L"  line " + std::to_wstring(i));
        EXPECT_EQ(m_viewer->Selected(), static_cast<LRESULT>(cOlder + i));
    }
    EXPECT_EQ(TakeDebugOutput().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Dbs, DbsSelect, ::testing::ValuesIn(kSelectCases));

// ---------------------------------------------------------------------------
// Cuts: tag at 258, message at 1023, line at 1067 characters.

struct CCutCase
{
    const char* pszName;
    size_t cchTag;
    size_t cchMessage;
    size_t cchLine; // 16 + tag + message, each after its own cut, then cut again
    bool fViewer;
};

const CCutCase kCutCases[] = {
    {"Message1022Whole", 0, 1022, 1038, true},
    {"Message1023Whole", 0, 1023, 1039, true},
    {"Message1024CutTo1023", 0, 1024, 1039, true},
    {"Message4000CutTo1023", 0, 4000, 1039, true},
    {"Line1067Whole", 28, 1023, 1067, true},
    {"Line1068CutTo1067", 29, 1023, 1067, true},
    {"Line1068CutTo1067ToDebugger", 29, 1023, 1067, false},
    {"LongestTagAndMessageCutTo1067", 258, 1023, 1067, true},
    {"Tag258Whole", 258, 3, 277, true},
    {"Tag259CutTo258", 259, 3, 277, true},
    {"Tag400CutTo258", 400, 3, 277, true},
};

void PrintTo(const CCutCase& c, std::ostream* pos)
{
    *pos << c.pszName;
}

class DbsCut : public CDbsFixture, public ::testing::WithParamInterface<CCutCase>
{
};

// Text whose every prefix is distinct, so a cut one character off shows.
std::wstring Pattern(size_t cch, wchar_t chFirst, int cSymbols)
{
    std::wstring str;
    for (size_t i = 0; i < cch; ++i)
        str.push_back(static_cast<wchar_t>(chFirst + static_cast<int>(i % cSymbols)));
    return str;
}

TEST_P(DbsCut, CutsAtTheLimits)
{
    const CCutCase& c = GetParam();
    const std::wstring strTag = Pattern(c.cchTag, L'A', 26);
    const std::wstring strMessage = Pattern(c.cchMessage, L'0', 10);
    if (c.fViewer)
        m_viewer.emplace();
    CDbs sink(strTag.c_str());

    // The message as the format itself: no conversion between it and the cut.
    sink.Trace(strMessage.c_str());

    const std::vector<std::wstring> lines = TakeLines(c.fViewer);
    ASSERT_EQ(lines.size(), 1u);
    const std::wstring& strLine = lines[0];
    ASSERT_EQ(strLine.size(), c.cchLine);
    const std::wstring strExpected =
        (L" " + strTag.substr(0, 258) + L" " + strMessage.substr(0, 1023)).substr(0, c.cchLine - kStampChars);
    EXPECT_TRUE(strLine.substr(kStampChars) == strExpected);
}

INSTANTIATE_TEST_SUITE_P(Dbs, DbsCut, ::testing::ValuesIn(kCutCases));

// ---------------------------------------------------------------------------
// The format has the platform's wide meaning: %s takes a wide string.

struct CFormatCase
{
    const char* pszName;
    void (*pfnTrace)(CDbs& sink);
    const wchar_t* pszMessage;
};

const CFormatCase kFormatCases[] = {
    {"WideString", [](CDbs& sink) { sink.Trace(L"%s", L"whole wide string"); }, L"whole wide string"},
    {"TwoWideStrings", [](CDbs& sink) { sink.Trace(L"%s=%s", L"name", L"value"); }, L"name=value"},
    {"NonAsciiKept", [](CDbs& sink) { sink.Trace(L"%s", L"Netz \u00e4\u00df \u4e2d\u6587"); },
     L"Netz \u00e4\u00df \u4e2d\u6587"},
    {"WideChar", [](CDbs& sink) { sink.Trace(L"[%c]", L'Z'); }, L"[Z]"},
    {"FailedWrite",
     [](CDbs& sink) {
         sink.Trace(L"CFirewall::InterfaceFirewallTurn failed error=%0x",
                    static_cast<HRESULT>(0x80070005));
     },
     L"CFirewall::InterfaceFirewallTurn failed error=80070005"},
    {"SignedAndPercent", [](CDbs& sink) { sink.Trace(L"%d%%", -12); }, L"-12%"},
};

void PrintTo(const CFormatCase& c, std::ostream* pos)
{
    *pos << c.pszName;
}

class DbsFormat : public CDbsFixture, public ::testing::WithParamInterface<CFormatCase>
{
};

TEST_P(DbsFormat, FormatsAsThePlatformDoes)
{
    m_viewer.emplace();
    CDbs sink(L"");
    GetParam().pfnTrace(sink);
    const std::vector<std::wstring> items = m_viewer->Lines();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].substr(kStampChars) == std::wstring(L"  ") + GetParam().pszMessage);
}

INSTANTIATE_TEST_SUITE_P(Dbs, DbsFormat, ::testing::ValuesIn(kFormatCases));
} // namespace
