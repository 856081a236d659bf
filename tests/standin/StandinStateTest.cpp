// The state file and the log on their own: what goes in comes back exactly,
// damaged files are refused, and the rendering the log relies on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FaultBuilder.h"
#include "Scratch.h"
#include "StandinFaults.h"
#include "StandinLog.h"
#include "StandinRender.h"
#include "StandinState.h"

namespace
{
using Standin::CEntry;
using Standin::CFault;
using Standin::CList;
using Standin::CState;
using Standin::ECall;
using Standin::I4Entry;
using Standin::StringEntry;

// Names no text format keeps by accident.
const std::vector<CEntry> kAwkwardEntries = {
    StringEntry(L""),
    StringEntry(L"line\nfeed"),
    StringEntry(L"\r"),
    StringEntry(std::wstring(L"nul\0inside", 10)),
    StringEntry(std::wstring(1, L'\0')),
    StringEntry(L"lone \xD800 high"),
    StringEntry(L"\xDC00"),
    StringEntry(L"pair \xD83D\xDE00"),
    StringEntry(L"quote \" back \\ tab \t"),
    StringEntry(L"\x00E9\x00FF\xFFFF"),
    I4Entry(-7),
    StringEntry(L"i4:7"),
};

CState AwkwardState()
{
    CState state;
    state.lMask = -2147483647 - 1;
    state.lModifyState = -5;
    state.lists[0].fEmpty = true;
    state.lists[1].fEmpty = false;
    state.lists[1].lLowerBound = -3;
    state.lists[1].entries = kAwkwardEntries;
    state.lists[2].fEmpty = false;
    state.lists[2].lLowerBound = 5; // an array with no elements
    state.faults = {Fault(ECall::Create).Fails(REGDB_E_CLASSNOTREG),
                    Fault(ECall::Get).Profile(4).Fails(E_FAIL).After(3).Times(2),
                    Fault(ECall::Put).Profile(2).Fails(static_cast<HRESULT>(0x8007000E)).After(0xFFFFFFFF).Times(1),
                    Fault(ECall::ModifyState).Fails(E_ACCESSDENIED).After(2)};
    return state;
}

void ExpectEqual(const CState& expected, const CState& actual)
{
    EXPECT_EQ(expected.lMask, actual.lMask);
    EXPECT_EQ(expected.lModifyState, actual.lModifyState);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(expected.lists[i].fEmpty, actual.lists[i].fEmpty) << "list " << i;
        if (!expected.lists[i].fEmpty)
        {
            EXPECT_EQ(expected.lists[i].lLowerBound, actual.lists[i].lLowerBound) << "list " << i;
        }
        ASSERT_EQ(expected.lists[i].entries.size(), actual.lists[i].entries.size()) << "list " << i;
        for (size_t j = 0; j < expected.lists[i].entries.size(); ++j)
        {
            const CEntry& e = expected.lists[i].entries[j];
            const CEntry& a = actual.lists[i].entries[j];
            EXPECT_EQ(e.vt, a.vt) << "list " << i << " entry " << j;
            if (e.vt == VT_BSTR)
            {
                EXPECT_TRUE(e.strValue == a.strValue) << "list " << i << " entry " << j;
            }
            else
            {
                EXPECT_EQ(e.lValue, a.lValue) << "list " << i << " entry " << j;
            }
        }
    }
    ASSERT_EQ(expected.faults.size(), actual.faults.size());
    for (size_t i = 0; i < expected.faults.size(); ++i)
    {
        EXPECT_EQ(expected.faults[i].call, actual.faults[i].call) << "fault " << i;
        EXPECT_EQ(expected.faults[i].lProfile, actual.faults[i].lProfile) << "fault " << i;
        EXPECT_EQ(expected.faults[i].hr, actual.faults[i].hr) << "fault " << i;
        EXPECT_EQ(expected.faults[i].cSkip, actual.faults[i].cSkip) << "fault " << i;
        EXPECT_EQ(expected.faults[i].cTimes, actual.faults[i].cTimes) << "fault " << i;
    }
}

class StandinStateFileTest : public ::testing::Test
{
protected:
    CScratchDir m_scratch;
    std::wstring m_strState = m_scratch.File(L"s.state");
};
} // namespace

TEST_F(StandinStateFileTest, SaveThenLoadGivesBackEverythingExactly)
{
    const CState state = AwkwardState();
    ASSERT_HRESULT_SUCCEEDED(Standin::Save(m_strState, state));
    CState loaded;
    ASSERT_HRESULT_SUCCEEDED(Standin::Load(m_strState, &loaded));
    ExpectEqual(state, loaded);
}

TEST_F(StandinStateFileTest, MissingFileAndResetReadAsTheResetState)
{
    CState loaded = AwkwardState();
    ASSERT_HRESULT_SUCCEEDED(Standin::Load(m_strState, &loaded));
    ExpectEqual(CState(), loaded);

    ASSERT_HRESULT_SUCCEEDED(Standin::Save(m_strState, AwkwardState()));
    ASSERT_HRESULT_SUCCEEDED(Standin::AppendLogLine(m_strState, L"left over"));
    ASSERT_HRESULT_SUCCEEDED(Standin::Reset(m_strState));
    ASSERT_HRESULT_SUCCEEDED(Standin::Load(m_strState, &loaded));
    ExpectEqual(CState(), loaded);
    std::vector<std::wstring> lines{L"not cleared"};
    ASSERT_HRESULT_SUCCEEDED(Standin::ReadLog(m_strState, &lines));
    EXPECT_TRUE(lines.empty());
}

// Every cut of a good file, and one byte too many, is refused and leaves the
// caller's state alone.
TEST_F(StandinStateFileTest, DamagedFilesAreRefused)
{
    ASSERT_HRESULT_SUCCEEDED(Standin::Save(m_strState, AwkwardState()));
    std::string strGood;
    ASSERT_TRUE(ReadBytes(m_strState, &strGood));

    std::vector<std::string> damaged;
    for (size_t cb = 0; cb < strGood.size(); ++cb)
        damaged.push_back(strGood.substr(0, cb));
    damaged.push_back(strGood + '\0');
    std::string strOldVersion = strGood; // the first version had no modify state
    strOldVersion[7] = '1';
    damaged.push_back(strOldVersion);
    std::string strBadMagic = strGood;
    strBadMagic[0] = 'X';
    damaged.push_back(strBadMagic);

    for (const std::string& strBytes : damaged)
    {
        ASSERT_TRUE(WriteBytes(m_strState, strBytes));
        CState loaded;
        loaded.lMask = 42;
        EXPECT_EQ(Standin::Load(m_strState, &loaded), HRESULT_FROM_WIN32(ERROR_INVALID_DATA))
            << strBytes.size() << " bytes";
        EXPECT_EQ(loaded.lMask, 42);
    }
}

TEST_F(StandinStateFileTest, SaveRefusesEntriesOfOtherTypes)
{
    CState state;
    state.lists[2].fEmpty = false;
    CEntry entry;
    entry.vt = VT_BOOL;
    state.lists[2].entries.push_back(entry);
    EXPECT_EQ(Standin::Save(m_strState, state), E_INVALIDARG);
}

// A caller that does several things takes the lock once and hands it on; an
// operation given a lock that is not held touches nothing.
TEST_F(StandinStateFileTest, OperationsUnderALockNeedItHeld)
{
    ASSERT_HRESULT_SUCCEEDED(Standin::Save(m_strState, AwkwardState()));
    ASSERT_HRESULT_SUCCEEDED(Standin::AppendLogLine(m_strState, L"kept"));
    const Standin::CStatePath path(m_strState);
    Standin::CStateLock lock(path);
    CState loaded;
    loaded.lMask = 42;
    EXPECT_EQ(Standin::Load(lock, &loaded), E_UNEXPECTED);
    EXPECT_EQ(loaded.lMask, 42);
    EXPECT_EQ(Standin::Save(lock, CState()), E_UNEXPECTED);
    EXPECT_EQ(Standin::AppendLogLine(lock, L"lost"), E_UNEXPECTED);
    EXPECT_EQ(Standin::ClearLog(lock), E_UNEXPECTED);

    ASSERT_HRESULT_SUCCEEDED(lock.Acquire());
    ASSERT_HRESULT_SUCCEEDED(Standin::Load(lock, &loaded));
    ExpectEqual(AwkwardState(), loaded);
    ASSERT_HRESULT_SUCCEEDED(Standin::AppendLogLine(lock, L"added"));
    std::vector<std::wstring> lines;
    ASSERT_HRESULT_SUCCEEDED(Standin::ReadLog(m_strState, &lines)); // the mutex is re-entrant
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"kept", L"added"}));
}

TEST_F(StandinStateFileTest, TwoSpellingsOfOneFileShareOneLock)
{
    std::wstring strUpper = m_strState;
    ::CharUpperBuffW(&strUpper[0], static_cast<DWORD>(strUpper.size()));
    const std::wstring strDotted = m_scratch.File(L".\\s.state");
    EXPECT_EQ(Standin::CStatePath(strUpper).MutexName(), Standin::CStatePath(m_strState).MutexName());
    EXPECT_EQ(Standin::CStatePath(strDotted).MutexName(), Standin::CStatePath(m_strState).MutexName());
    EXPECT_NE(Standin::CStatePath(m_scratch.File(L"other.state")).MutexName(),
              Standin::CStatePath(m_strState).MutexName());
}

TEST_F(StandinStateFileTest, LogKeepsLinesInOrder)
{
    ASSERT_HRESULT_SUCCEEDED(Standin::AppendLogLine(m_strState, L"first"));
    ASSERT_HRESULT_SUCCEEDED(Standin::AppendLogLine(m_strState, L""));
    ASSERT_HRESULT_SUCCEEDED(Standin::AppendLogLine(m_strState, L"third line"));
    std::vector<std::wstring> lines;
    ASSERT_HRESULT_SUCCEEDED(Standin::ReadLog(m_strState, &lines));
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"first", L"", L"third line"}));

    ASSERT_HRESULT_SUCCEEDED(Standin::ClearLog(m_strState));
    ASSERT_HRESULT_SUCCEEDED(Standin::ReadLog(m_strState, &lines));
    EXPECT_TRUE(lines.empty());
}

TEST(StandinStateRenderTest, ListsAndEntries)
{
    CList list;
    EXPECT_EQ(Standin::Render(list), L"empty");
    list.fEmpty = false;
    list.lLowerBound = -3;
    EXPECT_EQ(Standin::Render(list), L"[lb=-3]");
    list.entries = kAwkwardEntries;
    EXPECT_EQ(Standin::Render(list),
              L"[lb=-3 \"\" \"line\\nfeed\" \"\\r\" \"nul\\0inside\" \"\\0\" \"lone \\uD800 high\""
              L" \"\\uDC00\" \"pair \\uD83D\\uDE00\" \"quote \\\" back \\\\ tab \\t\""
              L" \"\\u00E9\\u00FF\\uFFFF\" i4:-7 \"i4:7\"]");
}

TEST(StandinStateRenderTest, HresultsAreEightUpperCaseDigits)
{
    EXPECT_EQ(Standin::RenderHr(S_OK), L"0x00000000");
    EXPECT_EQ(Standin::RenderHr(E_ACCESSDENIED), L"0x80070005");
    EXPECT_EQ(Standin::RenderHr(REGDB_E_CLASSNOTREG), L"0x80040154");
}

// Which fault a sequence of calls meets: the first matching fault decides.
TEST(StandinStateFaultsTest, FirstMatchingFaultDecides)
{
    std::vector<CFault> faults = {
        Fault(ECall::Get).Profile(4).Fails(E_FAIL).After(1).Times(2),
        Fault(ECall::Get).Fails(E_ACCESSDENIED).Times(1), // any profile, after the first is gone
        Fault(ECall::Mask).Profile(2).Fails(E_OUTOFMEMORY), // mask calls have no profile: fires for ever
    };
    struct CStep
    {
        ECall call;
        long lProfile;
        bool fFired;
        HRESULT hr;
    };
    const CStep steps[] = {
        {ECall::Put, 4, false, S_OK},
        {ECall::Get, 4, false, S_OK},
        {ECall::Get, 4, true, E_FAIL},
        {ECall::Get, 2, true, E_ACCESSDENIED}, // the first fault is for profile 4 only
        {ECall::Get, 4, true, E_FAIL},
        {ECall::Get, 1, false, S_OK},
        {ECall::Mask, 0, true, E_OUTOFMEMORY},
        {ECall::Mask, 0, true, E_OUTOFMEMORY},
        {ECall::Create, 0, false, S_OK},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i)
    {
        const Standin::CFaultOutcome outcome = Standin::ConsumeFault(&faults, steps[i].call, steps[i].lProfile);
        EXPECT_EQ(outcome.fFired, steps[i].fFired) << "step " << i;
        if (steps[i].fFired)
        {
            EXPECT_EQ(outcome.hr, steps[i].hr) << "step " << i;
        }
    }
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].call, ECall::Mask);
}
