// The reconcile plan: every case of a record against the adapters there are
// now, as rows, and the record that is left once the plan is carried out.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReconcilePlan.h"

using namespace ExclHostImpl; // the library's internals, under test

namespace
{
const wchar_t kGuid1[] = L"{11111111-1111-1111-1111-111111111111}";
const wchar_t kGuid2[] = L"{22222222-2222-2222-2222-222222222222}";
const wchar_t kGuid3[] = L"{33333333-3333-3333-3333-33333333333A}";
const wchar_t kGuid3Lower[] = L"{33333333-3333-3333-3333-33333333333a}";

CAdapterRecord Rec(const wchar_t* pszGuid, const std::wstring& strName)
{
    CAdapterRecord record;
    record.strAdapterGuid = pszGuid;
    record.strName = strName;
    record.lProfilesAdded = 6;
    record.ullTimeSet = 1000;
    record.strTool = L"exclctl.exe";
    return record;
}

struct CExpect
{
    EReconcileAction action;
    std::wstring strNewName;
    std::wstring strOther;
    bool fNameStays;
};

std::string Describe(const CReconcileStep& step)
{
    static const char* const kActions[] = {"Keep", "Rename", "Remove", "RemoveTaken"};
    return std::string(kActions[static_cast<int>(step.action)]) + " new=" + testing::PrintToString(step.strNewName) +
           " other=" + testing::PrintToString(step.strOtherAdapterGuid) + " stays=" + (step.fNameStays ? "1" : "0");
}
} // namespace

TEST(ExclhostReconcilePlanTest, EachRecordAgainstTheAdaptersNow)
{
    using A = EReconcileAction;
    struct CCase
    {
        const char* pszWhat;
        std::vector<CAdapterRecord> records;
        std::vector<CAdapterNow> adapters;
        std::vector<CExpect> expected; // one per record, in order
    };
    const CCase cases[] = {
        {"nothing recorded", {}, {{kGuid1, L"Ethernet"}}, {}},
        {"no adapters: every record gone", {Rec(kGuid1, L"Ethernet")}, {}, {{A::Remove, L"", L"", false}}},
        {"same name", {Rec(kGuid1, L"Ethernet")}, {{kGuid1, L"Ethernet"}}, {{A::Keep, L"", L"", false}}},
        {"GUID in another case is the same adapter",
         {Rec(kGuid3, L"Dock")}, {{kGuid3Lower, L"Dock"}}, {{A::Keep, L"", L"", false}}},
        {"renamed", {Rec(kGuid1, L"Ethernet 2")}, {{kGuid1, L"Lab"}}, {{A::Rename, L"Lab", L"", false}}},
        {"renamed in case only: the lists tell the case",
         {Rec(kGuid1, L"lab")}, {{kGuid1, L"Lab"}}, {{A::Rename, L"Lab", L"", false}}},
        {"renamed with a NUL inside the name",
         {Rec(kGuid1, L"Lab")}, {{kGuid1, std::wstring(L"Lab\0x", 5)}},
         {{A::Rename, std::wstring(L"Lab\0x", 5), L"", false}}},
        {"gone", {Rec(kGuid1, L"Ethernet 2")}, {{kGuid2, L"Wi-Fi"}}, {{A::Remove, L"", L"", false}}},
        {"gone, the name now another adapter's",
         {Rec(kGuid1, L"Ethernet 2")}, {{kGuid2, L"Ethernet 2"}}, {{A::RemoveTaken, L"", kGuid2, false}}},
        {"gone, the name another's only in another case",
         {Rec(kGuid1, L"Ethernet 2")}, {{kGuid2, L"ETHERNET 2"}}, {{A::Remove, L"", L"", false}}},
        // Two records of one name: the one that stays keeps the name in the
        // lists, whichever comes first.
        {"gone, the name another recorded adapter's",
         {Rec(kGuid1, L"Ethernet 2"), Rec(kGuid2, L"Ethernet 2")},
         {{kGuid2, L"Ethernet 2"}},
         {{A::RemoveTaken, L"", kGuid2, true}, {A::Keep, L"", L"", false}}},
        {"both gone",
         {Rec(kGuid1, L"Ethernet 2"), Rec(kGuid2, L"Ethernet 2")},
         {},
         {{A::Remove, L"", L"", false}, {A::Remove, L"", L"", false}}},
        {"renamed away from a name another record keeps",
         {Rec(kGuid2, L"Ethernet 2"), Rec(kGuid1, L"Ethernet 2")},
         {{kGuid1, L"Lab"}, {kGuid2, L"Ethernet 2"}},
         {{A::Keep, L"", L"", false}, {A::Rename, L"Lab", L"", true}}},
        {"renamed onto the name of a gone adapter's record",
         {Rec(kGuid1, L"Ethernet 2"), Rec(kGuid2, L"Ethernet 3")},
         {{kGuid2, L"Ethernet 2"}},
         {{A::RemoveTaken, L"", kGuid2, true}, {A::Rename, L"Ethernet 2", L"", false}}},
        {"two adapters swap names",
         {Rec(kGuid1, L"A"), Rec(kGuid2, L"B")},
         {{kGuid1, L"B"}, {kGuid2, L"A"}},
         {{A::Rename, L"B", L"", true}, {A::Rename, L"A", L"", true}}},
        {"one adapter set under two names",
         {Rec(kGuid1, L"Old"), Rec(kGuid1, L"New")},
         {{kGuid1, L"New"}},
         {{A::Rename, L"New", L"", false}, {A::Keep, L"", L"", false}}},
    };
    for (const CCase& test : cases)
    {
        std::vector<CReconcileStep> steps(3);
        ASSERT_EQ(ReconcilePlan::Make(test.records, test.adapters, &steps), S_OK) << test.pszWhat;
        ASSERT_EQ(steps.size(), test.expected.size()) << test.pszWhat;
        for (size_t i = 0; i < steps.size(); ++i)
        {
            const CExpect& expected = test.expected[i];
            const CReconcileStep& step = steps[i];
            const bool fMatches = step.action == expected.action && step.strNewName == expected.strNewName &&
                                  step.strOtherAdapterGuid == expected.strOther &&
                                  step.fNameStays == expected.fNameStays;
            EXPECT_TRUE(fMatches) << test.pszWhat << ", record " << i << ": " << Describe(step);
            EXPECT_EQ(step.record.strAdapterGuid, test.records[i].strAdapterGuid) << test.pszWhat;
            EXPECT_EQ(step.record.strName, test.records[i].strName) << test.pszWhat;
        }
    }
}

// What is left: kept records as they were, renamed ones under the new name
// stamped by the reconcile, gone ones dropped, one record per adapter and name.
TEST(ExclhostReconcilePlanTest, RecordsAfterThePlan)
{
    const std::vector<CAdapterRecord> records = {Rec(kGuid1, L"Old"), Rec(kGuid1, L"New"), Rec(kGuid2, L"Kept"),
                                                 Rec(kGuid3, L"Gone")};
    const std::vector<CAdapterNow> adapters = {{kGuid1, L"New"}, {kGuid2, L"Kept"}};
    std::vector<CReconcileStep> steps;
    ASSERT_EQ(ReconcilePlan::Make(records, adapters, &steps), S_OK);
    const std::vector<CAdapterRecord> after = ReconcilePlan::RecordsAfter(steps, 2000, L"host.exe");
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].strAdapterGuid, kGuid1);
    EXPECT_EQ(after[0].strName, L"New");
    EXPECT_EQ(after[0].ullTimeSet, 2000u);
    EXPECT_EQ(after[0].strTool, L"host.exe");
    EXPECT_EQ(after[0].lProfilesAdded, 6);
    EXPECT_EQ(after[1].strAdapterGuid, kGuid2);
    EXPECT_EQ(after[1].strName, L"Kept");
    EXPECT_EQ(after[1].ullTimeSet, 1000u);
    EXPECT_EQ(after[1].strTool, L"exclctl.exe");

    EXPECT_TRUE(ReconcilePlan::RecordsAfter({}, 2000, L"host.exe").empty());
}

namespace
{
CAdapterRecord RecIn(const wchar_t* pszGuid, const std::wstring& strName, LONG lHeld, LONG lAdding = 0,
                     LONG lRemoving = 0)
{
    CAdapterRecord record = Rec(pszGuid, strName);
    record.lProfilesAdded = lHeld;
    record.lProfilesAdding = lAdding;
    record.lProfilesRemoving = lRemoving;
    return record;
}

std::string Shown(const std::vector<CAdapterRecord>& records)
{
    std::string str;
    for (const CAdapterRecord& record : records)
        str += testing::PrintToString(record.strName) + " " + std::to_string(record.lProfilesAdded) + "/" +
               std::to_string(record.lProfilesAdding) + "/" + std::to_string(record.lProfilesRemoving) + "; ";
    return str;
}

CPolicySnapshot Lists(const std::vector<std::wstring>& pub, const std::vector<std::wstring>& priv, HRESULT hrDomain)
{
    CPolicySnapshot lists;
    const long kTypes[] = {4, 2, 1};
    const std::vector<std::wstring>* names[] = {&pub, &priv, nullptr};
    for (int i = 0; i < 3; ++i)
    {
        lists.lists[i].lProfileType = kTypes[i];
        lists.lists[i].hrList = i == 2 ? hrDomain : S_OK;
        if (names[i])
        {
            for (const std::wstring& strName : *names[i])
                lists.lists[i].entries.push_back({VT_BSTR, strName});
        }
    }
    return lists;
}
} // namespace

// Each list change as the record sees it: written ahead with what it may
// do, then with what it did; a rename's new name joins its adapter's record.
TEST(ExclhostReconcilePlanTest, RecordBeforeAndAfterEachChange)
{
    struct CCase
    {
        const char* pszWhat;
        std::vector<CAdapterRecord> records;
        CRecordChange change;
        LONG lNotListed;
        LONG lDone;
        std::string strAhead;
        std::string strAfter;
    };
    const CCase cases[] = {
        {"addition makes a record", {}, {kGuid1, L"New", true, 7, 0}, 7, 6, "L\"New\" 0/7/0; ", "L\"New\" 6/0/0; "},
        {"addition only where not listed", {}, {kGuid1, L"New", true, 7, 0}, 3, 2, "L\"New\" 0/3/0; ",
         "L\"New\" 2/0/0; "},
        {"addition listed everywhere writes no record", {}, {kGuid1, L"New", true, 7, 0}, 0, 0, "", ""},
        {"addition joins the adapter's record", {RecIn(kGuid1, L"New", 4)}, {kGuid1, L"New", true, 6, 0}, 7, 2,
         "L\"New\" 4/2/0; ", "L\"New\" 6/0/0; "},
        {"removal of held profiles", {RecIn(kGuid1, L"Old", 6)}, {kGuid1, L"Old", false, 7, 0}, 7, 6,
         "L\"Old\" 6/0/6; ", ""},
        {"removal not reaching a profile", {RecIn(kGuid1, L"Old", 6)}, {kGuid1, L"Old", false, 6, 0}, 7, 4,
         "L\"Old\" 6/0/6; ", "L\"Old\" 2/0/0; "},
        {"removal that lets go where another holds it", {RecIn(kGuid1, L"Old", 6)}, {kGuid1, L"Old", false, 4, 2}, 7,
         4, "L\"Old\" 6/0/4; ", ""},
        {"removal of another adapter's record leaves it", {RecIn(kGuid2, L"Old", 6)}, {kGuid1, L"Old", false, 6, 0},
         7, 6, "L\"Old\" 6/0/0; ", "L\"Old\" 6/0/0; "},
        {"an on clears every record of the name", {RecIn(kGuid1, L"N", 4), RecIn(kGuid2, L"N", 2)},
         {L"", L"N", false, 7, 0}, 7, 6, "L\"N\" 4/0/4; L\"N\" 2/0/2; ", ""},
    };
    for (const CCase& test : cases)
    {
        std::vector<CAdapterRecord> ahead;
        ASSERT_EQ(ReconcilePlan::Ahead(test.records, test.change, test.lNotListed, 2000, L"host.exe", &ahead), S_OK);
        EXPECT_EQ(Shown(ahead), test.strAhead) << test.pszWhat;
        std::vector<CAdapterRecord> after;
        ASSERT_EQ(ReconcilePlan::After(ahead, test.change, test.lDone, &after), S_OK);
        EXPECT_EQ(Shown(after), test.strAfter) << test.pszWhat;
    }
}

// A record whose last write was ahead of a change is settled from the lists:
// an addition there was ours, a removal done is done, a list not read
// leaves its profile in flight.
TEST(ExclhostReconcilePlanTest, InFlightIsSettledFromTheLists)
{
    const std::vector<CAdapterRecord> records = {
        RecIn(kGuid1, L"Added", 0, 7),     // in public, not in private, domain not read
        RecIn(kGuid2, L"Removed", 7, 0, 7), // out of public, still in private
        RecIn(kGuid3, L"Quiet", 4),        // nothing in flight: left as it is
    };
    EXPECT_TRUE(ReconcilePlan::AnyInFlight(records));
    EXPECT_FALSE(ReconcilePlan::AnyInFlight({RecIn(kGuid3, L"Quiet", 4)}));
    std::vector<CAdapterRecord> settled;
    ASSERT_EQ(ReconcilePlan::Settle(records, Lists({L"Added"}, {L"Removed"}, E_ACCESSDENIED), &settled), S_OK);
    EXPECT_EQ(Shown(settled), "L\"Added\" 4/1/0; L\"Removed\" 3/0/1; L\"Quiet\" 4/0/0; ");
    // With every list read, nothing stays in flight; a record left with nothing goes.
    ASSERT_EQ(ReconcilePlan::Settle({RecIn(kGuid1, L"Gone", 0, 3)}, Lists({}, {}, S_OK), &settled), S_OK);
    EXPECT_TRUE(settled.empty());
}

// A rename's removal of the old name goes only where the new name now is,
// and never where another record holds the old name.
TEST(ExclhostReconcilePlanTest, RenameRemovesOnlyWhereTheNewNameIs)
{
    std::vector<CReconcileStep> steps;
    ASSERT_EQ(ReconcilePlan::Make({RecIn(kGuid1, L"Old", 7), RecIn(kGuid2, L"Old", 1)},
                                  {{kGuid1, L"New"}, {kGuid2, L"Old"}}, &steps),
              S_OK);
    ASSERT_EQ(steps.size(), 2u);
    const CRecordChange addition = ReconcilePlan::AdditionOf(steps[0]);
    EXPECT_TRUE(addition.fAdd);
    EXPECT_EQ(addition.strName, L"New");
    EXPECT_EQ(addition.lWithin, 7);
    const CRecordChange removal = ReconcilePlan::RemovalOf(steps[0], 4 | 1);
    EXPECT_FALSE(removal.fAdd);
    EXPECT_EQ(removal.lWithin, 4) << "not private (the new name is not there), not domain (the other record's)";
    EXPECT_EQ(removal.lLetGo, 1);
}

namespace
{
CAdapterRecord Made(const wchar_t* pszGuid, const std::wstring& strName, LONG lHeld, const wchar_t* pszTool)
{
    CAdapterRecord record = Rec(pszGuid, strName);
    record.lProfilesAdded = lHeld;
    record.strTool = pszTool;
    return record;
}
} // namespace

// A restore's plan: which records it takes back (the tool's, in any case),
// the profiles where each name stays because a record that stays, or one
// restored after it, holds it, and the record that is left once it is done.
TEST(ExclhostReconcilePlanTest, RestoreTakesBackOnlyTheToolsRecords)
{
    struct CStepExpect
    {
        std::wstring strName;
        LONG lWithin; // the removal's mask
        LONG lLetGo;  // let go of with no list change
    };
    struct CCase
    {
        const char* pszWhat;
        std::vector<CAdapterRecord> records;
        std::wstring strTool;
        std::vector<CStepExpect> expected;
        std::vector<std::wstring> left; // names of the records left, in order
    };
    const CCase cases[] = {
        {"nothing recorded", {}, L"", {}, {}},
        {"every record, no filter",
         {Made(kGuid1, L"A", 6, L"exclctl.exe"), Made(kGuid2, L"B", 1, L"host.exe")},
         L"",
         {{L"A", 6, 0}, {L"B", 1, 0}},
         {}},
        {"the tool's only, in any case",
         {Made(kGuid1, L"A", 6, L"exclctl.exe"), Made(kGuid2, L"B", 1, L"Host.EXE")},
         L"host.exe",
         {{L"B", 1, 0}},
         {L"A"}},
        {"a name another tool's record holds stays where it holds it",
         {Made(kGuid1, L"Shared", 6, L"host.exe"), Made(kGuid2, L"Shared", 4, L"exclctl.exe")},
         L"host.exe",
         {{L"Shared", 2, 4}},
         {L"Shared"}},
        {"two restored records of one name: the last takes it out",
         {Made(kGuid1, L"Shared", 6, L"host.exe"), Made(kGuid2, L"Shared", 4, L"host.exe")},
         L"",
         {{L"Shared", 2, 4}, {L"Shared", 4, 0}},
         {}},
        {"names compared as the lists compare them: case counts",
         {Made(kGuid1, L"LAN", 4, L"host.exe"), Made(kGuid2, L"lan", 4, L"other.exe")},
         L"host.exe",
         {{L"LAN", 4, 0}},
         {L"lan"}},
        {"no record of that tool", {Made(kGuid1, L"A", 6, L"exclctl.exe")}, L"host.exe", {}, {L"A"}},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        std::vector<CReconcileStep> steps;
        ASSERT_EQ(ReconcilePlan::MakeRestore(c.records, c.strTool, &steps), S_OK);
        ASSERT_EQ(steps.size(), c.expected.size());
        for (size_t i = 0; i < steps.size(); ++i)
        {
            SCOPED_TRACE(i);
            const CRecordChange removal = ReconcilePlan::RemovalOf(steps[i], 7);
            EXPECT_EQ(steps[i].action, EReconcileAction::Remove);
            EXPECT_EQ(removal.strName, c.expected[i].strName);
            EXPECT_FALSE(removal.fAdd);
            EXPECT_EQ(removal.lWithin, c.expected[i].lWithin);
            EXPECT_EQ(removal.lLetGo, c.expected[i].lLetGo);
        }
        std::vector<std::wstring> left;
        for (const CAdapterRecord& record : ReconcilePlan::RecordsAfterRestore(steps, c.records))
            left.push_back(record.strName);
        EXPECT_EQ(left, c.left);
    }
}
