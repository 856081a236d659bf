// The record of what was set: its text both ways, its refusal of anything
// else, its folder's protection, its lock, and a Save that a process may die
// in at any step.

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdapterRecord.h"
#include "AdapterRecordText.h"
#include "ChildProcess.h"
#include "Platform.h"
#include "RecordFixture.h"
#include "RecordFolder.h"
#include "RecordLock.h"
#include "Scratch.h"
#include "TestPaths.h"
#include "UniqueHandle.h"
#include "UniqueLocal.h"
#include "exclhost.h"

using namespace ExclHostImpl; // the library's internals, under test

namespace
{
const CTestPath kRecordWriterPath{L"exclhost_record_writer.exe"};

constexpr char kGuid[] = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";

CAdapterRecord Record(const std::wstring& strName, LONG lProfiles = 5)
{
    CAdapterRecord record;
    record.strAdapterGuid = L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
    record.strName = strName;
    record.lProfilesAdded = lProfiles;
    record.ullTimeSet = 133497000000000000ull;
    record.strTool = L"exclctl.exe";
    return record;
}

std::wstring LastDetail()
{
    EXCLHOST_ERROR_INFO info = {};
    info.cbSize = sizeof(info);
    if (FAILED(ExclHostGetLastErrorInfo(&info)))
        return L"(no error info)";
    return info.szDetail;
}

// A file of version 1, whose lines a library of today still reads.
std::string Line(const std::string& strFields)
{
    return std::string("exclfw adapter record 1\n") + strFields + "\n";
}

// A file of the version this library writes.
std::string Line2(const std::string& strFields)
{
    return std::string(AdapterRecordText::kFirstLine) + "\n" + strFields + "\n";
}
} // namespace

// Every unit a name can hold comes back as it was, and the text is the one
// the guide documents: escapes only where a line or a field could break.
TEST(ExclhostAdapterRecordTest, NamesOfEveryKindComeBackAsTheyWere)
{
    struct CCase
    {
        std::wstring strName;
        std::string strField; // the name as the file holds it
    };
    const CCase cases[] = {
        {L"Ethernet 2", "Ethernet 2"},
        {L"B\x00FCro \x7F51\x7EDC", "B\xC3\xBC" "ro \xE7\xBD\x91\xE7\xBB\x9C"},
        {L"a\\b\\u0041", "a\\\\b\\\\u0041"},
        {L"tab\there\x01line\x1B" L"end", "tab\\u0009here\\u0001line\\u001Bend"},
        {L"del\x7F", "del\\u007F"},
        {L"pair \xD83D\xDE00", "pair \xF0\x9F\x98\x80"},
        {L"lone \xD83D high", "lone \\uD83D high"},
        {L"lone \xDE00 low", "lone \\uDE00 low"},
        {L"reversed \xDE00\xD83D", "reversed \\uDE00\\uD83D"},
    };
    CScratchDir scratch;
    const std::wstring strPath = scratch.File(L"record.txt");
    for (const CCase& test : cases)
    {
        const std::vector<CAdapterRecord> records = {Record(test.strName)};
        ASSERT_EQ(AdapterRecord::Save(strPath, records), S_OK);
        std::string strBytes;
        ASSERT_TRUE(ReadBytes(strPath, &strBytes));
        EXPECT_EQ(strBytes, Line2(std::string(kGuid) + "\t5\t0\t0\t133497000000000000\texclctl.exe\t" + test.strField))
            << testing::PrintToString(test.strName);
        std::vector<CAdapterRecord> loaded;
        ASSERT_EQ(AdapterRecord::Load(strPath, &loaded), S_OK) << testing::PrintToString(test.strName);
        EXPECT_TRUE(SameRecords(loaded, records)) << testing::PrintToString(test.strName);
    }

    // Many records, an empty one, and no file at all.
    ASSERT_EQ(AdapterRecord::Save(strPath, FixtureRecords(1)), S_OK);
    std::vector<CAdapterRecord> loaded;
    ASSERT_EQ(AdapterRecord::Load(strPath, &loaded), S_OK);
    EXPECT_TRUE(SameRecords(loaded, FixtureRecords(1)));
    ASSERT_EQ(AdapterRecord::Save(strPath, {}), S_OK);
    ASSERT_EQ(AdapterRecord::Load(strPath, &loaded), S_OK);
    EXPECT_TRUE(loaded.empty());
    std::string strBytes;
    ASSERT_TRUE(ReadBytes(strPath, &strBytes));
    EXPECT_EQ(strBytes, std::string(AdapterRecordText::kFirstLine) + "\n");
    loaded = FixtureRecords(0);
    EXPECT_EQ(AdapterRecord::Load(scratch.File(L"absent.txt"), &loaded), S_OK);
    EXPECT_TRUE(loaded.empty());
}

// Anything the writer would not have written is refused, says where, and is
// left exactly as it was.
TEST(ExclhostAdapterRecordTest, AnythingElseIsDamagedAndLeftAlone)
{
    const std::string strGood = std::string(kGuid) + "\t5\t133497000000000000\texclctl.exe\tEthernet 2";
    struct CCase
    {
        const char* pszWhat;
        std::string strBytes;
        const wchar_t* pszWhere; // the start of the error info's detail
    };
    const CCase cases[] = {
        {"empty file", "", L"line 1:"},
        {"other first line", "exclfw adapter list 1\n", L"line 1: not an adapter record"},
        {"other version", "exclfw adapter record 3\n" + strGood + "\n", L"line 1: a version"},
        {"byte order mark", "\xEF\xBB\xBF" + Line(strGood), L"line 1:"},
        {"last line cut off", Line(strGood).substr(0, Line(strGood).size() - 1), L"line 2: cut off"},
        {"first line cut off", "exclfw adapter rec", L"line 1: cut off"},
        {"CR LF", std::string(AdapterRecordText::kFirstLine) + "\r\n" + strGood + "\r\n", L"line 1:"},
        {"blank line", Line(strGood) + "\n", L"line 3:"},
        {"four fields", Line(std::string(kGuid) + "\t5\t1\tEthernet 2"), L"line 2: not five"},
        {"six fields", Line(strGood + "\tx"), L"line 2: not five"},
        {"GUID without braces", Line(strGood.substr(1, 36) + "\t5\t1\tt\tn"), L"line 2: an adapter GUID"},
        {"GUID not hex", Line("{0G1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\t5\t1\tt\tn"), L"line 2: an adapter GUID"},
        {"profiles 8", Line(std::string(kGuid) + "\t8\t1\tt\tn"), L"line 2: profiles"},
        {"profiles 05", Line(std::string(kGuid) + "\t05\t1\tt\tn"), L"line 2: profiles"},
        {"profiles -1", Line(std::string(kGuid) + "\t-1\t1\tt\tn"), L"line 2: profiles"},
        {"time too large", Line(std::string(kGuid) + "\t5\t18446744073709551616\tt\tn"), L"line 2: a time"},
        {"time empty", Line(std::string(kGuid) + "\t5\t\tt\tn"), L"line 2: a time"},
        {"empty name", Line(std::string(kGuid) + "\t5\t1\tt\t"), L"line 2: an empty name"},
        {"bad UTF-8", Line(std::string(kGuid) + "\t5\t1\tt\tB\xFCro"), L"line 2: bytes that are not UTF-8"},
        {"overlong UTF-8", Line(std::string(kGuid) + "\t5\t1\tt\t\xC1\x81"), L"line 2: bytes that are not UTF-8"},
        {"surrogate as UTF-8", Line(std::string(kGuid) + "\t5\t1\tt\t\xED\xA0\x80"), L"line 2: bytes that are not"},
        {"control as it is", Line(std::string(kGuid) + "\t5\t1\tt\ta\x01"), L"line 2: a control character"},
        {"needless escape", Line(std::string(kGuid) + "\t5\t1\tt\t\\u0041"), L"line 2: an escape for a"},
        {"escaped pair", Line(std::string(kGuid) + "\t5\t1\tt\t\\uD83D\\uDE00"), L"line 2: an escape for a"},
        {"lower-case escape", Line(std::string(kGuid) + "\t5\t1\tt\t\\u000a"), L"line 2: an escape without"},
        {"short escape", Line(std::string(kGuid) + "\t5\t1\tt\t\\u0A"), L"line 2: a backslash"},
        {"lone backslash", Line(std::string(kGuid) + "\t5\t1\tt\ta\\b"), L"line 2: a backslash"},
        {"bad line after good", Line(strGood) + strGood + "\tx\n", L"line 3: not five"},
        // What no set writes, in either version.
        {"escaped NUL", Line(std::string(kGuid) + "\t5\t1\tt\tab\\u0000cd"), L"line 2: a name that no set"},
        {"escaped LF", Line(std::string(kGuid) + "\t5\t1\tt\tab\\u000Acd"), L"line 2: a name that no set"},
        {"escaped CR", Line2(std::string(kGuid) + "\t5\t0\t0\t1\tt\tab\\u000D"), L"line 2: a name that no set"},
        {"escaped Ctrl-Z", Line(std::string(kGuid) + "\t5\t1\tt\tab\\u001A"), L"line 2: a name that no set"},
        {"name of 255 bytes", Line(std::string(kGuid) + "\t5\t1\tt\t" + std::string(255, 'x')),
         L"line 2: a name that no set"},
        {"profiles 0", Line(std::string(kGuid) + "\t0\t1\tt\tn"), L"line 2: no profile"},
        {"all three 0", Line2(std::string(kGuid) + "\t0\t0\t0\t1\tt\tn"), L"line 2: no profile"},
        {"tool with LF", Line(std::string(kGuid) + "\t5\t1\ta\\u000Ab\tn"), L"line 2: a tool name"},
        {"same line twice", Line(strGood) + strGood + "\n", L"line 3: the adapter and name of an earlier"},
        {"same adapter in another case", Line(strGood) + "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}" + strGood.substr(38) + "\n",
         L"line 3: the adapter and name"},
        {"version 2 with five fields", Line2(strGood), L"line 2: not seven"},
        {"adding a held profile", Line2(std::string(kGuid) + "\t5\t1\t0\t1\tt\tn"), L"line 2: profiles in flight"},
        {"removing one not held", Line2(std::string(kGuid) + "\t5\t0\t2\t1\tt\tn"), L"line 2: profiles in flight"},
        {"adding 8", Line2(std::string(kGuid) + "\t5\t8\t0\t1\tt\tn"), L"line 2: profiles"},
    };
    CScratchDir scratch;
    const std::wstring strPath = scratch.File(L"record.txt");
    for (const CCase& test : cases)
    {
        ASSERT_TRUE(WriteBytes(strPath, test.strBytes));
        std::vector<CAdapterRecord> loaded = FixtureRecords(0);
        EXPECT_EQ(AdapterRecord::Load(strPath, &loaded), EXCLHOST_E_RECORD_DAMAGED) << test.pszWhat;
        EXPECT_TRUE(loaded.empty()) << test.pszWhat;
        const std::wstring strDetail = LastDetail();
        EXPECT_EQ(strDetail.rfind(test.pszWhere, 0), 0u) << test.pszWhat << ": " << testing::PrintToString(strDetail);
        EXPECT_NE(strDetail.find(strPath), std::wstring::npos) << test.pszWhat;
        std::string strAfter;
        ASSERT_TRUE(ReadBytes(strPath, &strAfter));
        EXPECT_EQ(strAfter, test.strBytes) << test.pszWhat;
    }
    // The code has the library's own sentence, not "no description".
    wchar_t szText[256] = {};
    ASSERT_EQ(ExclHostFormatError(EXCLHOST_E_RECORD_DAMAGED, szText, 256), S_OK);
    EXPECT_EQ(std::wstring(szText).rfind(L"The record of what was set is damaged", 0), 0u) << szText;
    ASSERT_EQ(ExclHostFormatError(EXCLHOST_E_RECORD_NOT_PROTECTED, szText, 256), S_OK);
    EXPECT_EQ(std::wstring(szText).rfind(L"The record's folder is not protected", 0), 0u) << szText;
}

// A record Load would refuse is never written; a damaged file is copied
// aside before a Save replaces it.
TEST(ExclhostAdapterRecordTest, SaveWritesOnlyRecordsAndKeepsADamagedFile)
{
    CScratchDir scratch;
    const std::wstring strPath = scratch.File(L"record.txt");
    ASSERT_EQ(AdapterRecord::Save(strPath, FixtureRecords(0)), S_OK);
    std::string strBefore;
    ASSERT_TRUE(ReadBytes(strPath, &strBefore));

    CAdapterRecord badGuid = Record(L"n");
    badGuid.strAdapterGuid = L"Ethernet";
    CAdapterRecord addingHeld = Record(L"n", 4);
    addingHeld.lProfilesAdding = 4;
    CAdapterRecord removingUnheld = Record(L"n", 4);
    removingUnheld.lProfilesRemoving = 2;
    CAdapterRecord toolLine = Record(L"n");
    toolLine.strTool = L"a\nb";
    // What no set writes: names it refuses, no profile, in-flight profiles
    // that do not fit, two lines of one adapter and name.
    const std::vector<CAdapterRecord> refused[] = {
        {badGuid}, {Record(L"")}, {Record(L"n", 8)}, {Record(L"n", -1)}, {Record(L"ok"), Record(L"")},
        {Record(L"n", 0)}, {Record(L"line\nend")}, {Record(L"cr\rend")}, {Record(std::wstring(L"ab\0cd", 5))},
        {Record(L"ctrl-z\x1A")}, {Record(std::wstring(255, L'x'))}, {addingHeld}, {removingUnheld}, {toolLine},
        {Record(L"twice"), Record(L"twice")}};
    for (const std::vector<CAdapterRecord>& records : refused)
    {
        EXPECT_EQ(AdapterRecord::Save(strPath, records), E_INVALIDARG);
        std::string strAfter;
        ASSERT_TRUE(ReadBytes(strPath, &strAfter));
        EXPECT_EQ(strAfter, strBefore);
    }
    EXPECT_FALSE(FileExists(strPath + L".new"));

    const std::string strDamaged = "exclfw adapter record 9\nwhatever came later\n";
    ASSERT_TRUE(WriteBytes(strPath, strDamaged));
    ASSERT_EQ(AdapterRecord::Save(strPath, FixtureRecords(1)), S_OK);
    std::vector<CAdapterRecord> loaded;
    ASSERT_EQ(AdapterRecord::Load(strPath, &loaded), S_OK);
    EXPECT_TRUE(SameRecords(loaded, FixtureRecords(1)));
    WIN32_FIND_DATAW find = {};
    HANDLE hFind = ::FindFirstFileW((strPath + L".damaged-*").c_str(), &find);
    ASSERT_NE(hFind, INVALID_HANDLE_VALUE) << "no copy of the damaged file";
    ::FindClose(hFind);
    std::string strCopy;
    ASSERT_TRUE(ReadBytes(scratch.File(find.cFileName), &strCopy));
    EXPECT_EQ(strCopy, strDamaged);
}

// A file of version 1 is read as it was, every exclusion it recorded held,
// and the next save writes version 2 with the same records.
TEST(ExclhostAdapterRecordTest, VersionOneIsReadAndUpgradedWhole)
{
    CScratchDir scratch;
    const std::wstring strPath = scratch.File(L"record.txt");
    ASSERT_TRUE(WriteBytes(strPath, Line(std::string(kGuid) + "\t5\t133497000000000000\texclctl.exe\tEthernet 2") +
                                        "{00000000-0000-0000-0000-000000000001}\t2\t7\thost.exe\tLab\n"));
    std::vector<CAdapterRecord> loaded;
    ASSERT_EQ(AdapterRecord::Load(strPath, &loaded), S_OK) << LastDetail();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].lProfilesAdded, 5);
    EXPECT_EQ(loaded[0].lProfilesAdding, 0);
    EXPECT_EQ(loaded[0].lProfilesRemoving, 0);
    EXPECT_EQ(loaded[1].strName, L"Lab");
    EXPECT_EQ(loaded[1].lProfilesAdded, 2);
    ASSERT_EQ(AdapterRecord::Save(strPath, loaded), S_OK);
    std::string strBytes;
    ASSERT_TRUE(ReadBytes(strPath, &strBytes));
    EXPECT_EQ(strBytes, Line2(std::string(kGuid) + "\t5\t0\t0\t133497000000000000\texclctl.exe\tEthernet 2") +
                            "{00000000-0000-0000-0000-000000000001}\t2\t0\t0\t7\thost.exe\tLab\n");
    std::vector<CAdapterRecord> again;
    ASSERT_EQ(AdapterRecord::Load(strPath, &again), S_OK);
    EXPECT_TRUE(SameRecords(again, loaded));
}

namespace
{
// Records of distinct adapters, as many as fit in about cbWanted bytes.
std::string ManyRecords(size_t cbWanted)
{
    std::string str = std::string(AdapterRecordText::kFirstLine) + "\n";
    char szLine[128] = {};
    for (unsigned long i = 0; str.size() < cbWanted; ++i)
    {
        snprintf(szLine, sizeof(szLine), "{%08lX-0000-4000-8000-000000000000}\t7\t0\t0\t133497000000000000\tx.exe\tLAN %lu\n",
                 i, i);
        str += szLine;
    }
    return str;
}
} // namespace

// A file over the record's size bound is refused as damaged without being
// read, even when every line of it is a record; one just below it is read,
// and read fast.
TEST(ExclhostAdapterRecordTest, FileOverTheBoundIsDamagedAndReadingIsFast)
{
    CScratchDir scratch;
    const std::wstring strPath = scratch.File(L"record.txt");
    const size_t cbBound = size_t{16} * 1024 * 1024;
    std::string strBig = ManyRecords(cbBound + 1);
    ASSERT_TRUE(WriteBytes(strPath, strBig));
    std::vector<CAdapterRecord> loaded;
    EXPECT_EQ(AdapterRecord::Load(strPath, &loaded), EXCLHOST_E_RECORD_DAMAGED);
    EXPECT_EQ(LastDetail().rfind(L"the file is larger than any record", 0), 0u) << LastDetail();
    EXPECT_TRUE(loaded.empty());

    // Below the bound: the whole file is parsed, within a second. Under
    // Wine's heap checking every allocation is checked, which measures the
    // checker: a sixteenth of the file, and no bound on the time.
    const bool fTimed = !IsHeapChecked();
    const size_t cbParsed = fTimed ? cbBound : cbBound / 16;
    std::string strText = strBig.substr(0, strBig.rfind('\n', cbParsed - 1) + 1);
    const ULONGLONG ullStart = ::GetTickCount64();
    std::wstring strWhy;
    EXPECT_EQ(AdapterRecordText::Parse(strText, &loaded, &strWhy), S_OK) << testing::PrintToString(strWhy);
    const ULONGLONG ullTook = ::GetTickCount64() - ullStart;
    if (fTimed)
    {
        EXPECT_LT(ullTook, 1000u) << "records parsed in " << ullTook << " ms";
    }
    EXPECT_GT(loaded.size(), fTimed ? 100000u : 6000u);
    // The same bytes with one repeat at the end: found, and as fast.
    strText += strText.substr(strText.find('\n') + 1, strText.find('\n', strText.find('\n') + 1) - strText.find('\n'));
    EXPECT_EQ(AdapterRecordText::Parse(strText, &loaded, &strWhy), EXCLHOST_E_RECORD_DAMAGED);
    EXPECT_NE(strWhy.find(L"the adapter and name of an earlier line"), std::wstring::npos) << testing::PrintToString(strWhy);
}

// Bytes of every kind, cut and flipped from a good file: the parser gives
// records or refuses, never more than the file holds, and whatever it
// accepts the writer writes back byte for byte.
TEST(ExclhostAdapterRecordTest, ParserAcceptsOnlyWhatTheWriterWrites)
{
    std::string strGood;
    std::wstring strWhy;
    ASSERT_EQ(AdapterRecordText::Format(FixtureRecords(1), &strGood, &strWhy), S_OK);
    unsigned long ulSeed = 12345;
    auto next = [&ulSeed]() {
        ulSeed = ulSeed * 1103515245u + 12345u;
        return (ulSeed >> 16) & 0x7FFF;
    };
    size_t cAccepted = 0;
    for (int iRound = 0; iRound < 20000; ++iRound)
    {
        std::string str = strGood;
        const int cFlips = 1 + static_cast<int>(next() % 3);
        for (int k = 0; k < cFlips; ++k)
        {
            const size_t i = next() % str.size();
            static const char kBytes[] = {'\t', '\n', '\\', 'u', '0', '9', 'A', 'F', 'x', '\0', '\x1A', '\xC3'};
            str[i] = kBytes[next() % sizeof(kBytes)];
        }
        std::vector<CAdapterRecord> records;
        if (FAILED(AdapterRecordText::Parse(str, &records, &strWhy)))
        {
            EXPECT_TRUE(records.empty());
            continue;
        }
        ++cAccepted;
        std::string strBack;
        ASSERT_EQ(AdapterRecordText::Format(records, &strBack, &strWhy), S_OK) << testing::PrintToString(str);
        EXPECT_EQ(strBack, str);
    }
    EXPECT_GT(cAccepted, 0u);
}

namespace
{
struct CFolderSecurity
{
    std::wstring strOwner; // SDDL of the owner SID
    std::wstring strDacl;  // SDDL of the DACL
};

CFolderSecurity ReadSecurity(const std::wstring& strFolder)
{
    CFolderSecurity security;
    CUniqueLocalSecurityDescriptor pSd;
    if (::GetNamedSecurityInfoW(strFolder.c_str(), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                                nullptr, pSd.Put()) != ERROR_SUCCESS)
        return security;
    CUniqueLocalT<LPWSTR> pszOwner;
    CUniqueLocalT<LPWSTR> pszDacl;
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(pSd.Get(), SDDL_REVISION_1, OWNER_SECURITY_INFORMATION,
                                                               pszOwner.Put(), nullptr))
        security.strOwner = pszOwner.Get();
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(pSd.Get(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                               pszDacl.Put(), nullptr))
        security.strDacl = pszDacl.Get();
    return security;
}

bool MakeFolder(const std::wstring& strFolder, const wchar_t* pszSddl)
{
    CUniqueLocalSecurityDescriptor pSd;
    if (pszSddl && !::ConvertStringSecurityDescriptorToSecurityDescriptorW(pszSddl, SDDL_REVISION_1, pSd.Put(),
                                                                           nullptr))
        return false;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), pSd.Get(), FALSE};
    return ::CreateDirectoryW(strFolder.c_str(), pszSddl ? &sa : nullptr) != FALSE;
}
} // namespace

// Only a folder that no one but SYSTEM, Administrators and the account that
// sets can change is one the record is read from or written to: any user may
// make folders in %ProgramData%, and a record planted there would steer
// reconcile.
TEST(ExclhostAdapterRecordTest, OnlyAFolderNoOneElseCanWriteIsUsed)
{
    const wchar_t kCaller[] = L"S-1-5-21-1-2-3-1001";
    struct CCase
    {
        const char* pszWhat;
        const wchar_t* pszSddl;
        bool fProtected;
    };
    const CCase cases[] = {
        {"as the library makes it", RecordFolder::kSecurityDescriptor, true},
        {"owned by SYSTEM", L"O:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", true},
        {"owned and written by the caller", L"O:S-1-5-21-1-2-3-1001D:(A;OICI;FA;;;SY)(A;OICI;FA;;;S-1-5-21-1-2-3-1001)"
                                             L"(A;OICI;0x1200a9;;;WD)", true},
        {"Users denied everything", L"O:BAD:P(D;OICI;FA;;;BU)(A;OICI;FA;;;BA)", true},
        {"Users may add files", L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200ab;;;BU)", false},
        {"Users may add folders", L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;0x1200ad;;;BU)", false},
        {"Everyone full control", L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;WD)", false},
        {"children writable by Users", L"O:BAD:P(A;OICI;FA;;;BA)(A;OICIIO;FW;;;BU)", false},
        {"creator owner full control", L"O:BAD:P(A;OICI;FA;;;BA)(A;OICIIO;GA;;;CO)", false},
        {"Users may change the DACL", L"O:BAD:P(A;OICI;FA;;;BA)(A;;WD;;;BU)", false},
        {"Users may delete", L"O:BAD:P(A;OICI;FA;;;BA)(A;;SD;;;BU)", false},
        {"another user written", L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;S-1-5-21-1-2-3-1002)", false},
        {"owned by Users", L"O:BUD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false},
        {"owned by another user", L"O:S-1-5-21-1-2-3-1002D:P(A;OICI;FA;;;BA)", false},
        {"no DACL", L"O:BA", false},
    };
    PSID pCaller = nullptr;
    ASSERT_TRUE(::ConvertStringSidToSidW(kCaller, &pCaller));
    const CUniqueLocalT<PSID> caller(pCaller);
    for (const CCase& test : cases)
    {
        CUniqueLocalSecurityDescriptor pSd;
        ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(test.pszSddl, SDDL_REVISION_1, pSd.Put(),
                                                                           nullptr))
            << test.pszWhat;
        EXPECT_EQ(RecordFolder::IsProtected(pSd.Get(), caller.Get()), test.fProtected) << test.pszWhat;
    }
    // A null DACL lets everyone in (made by hand: Wine's SDDL reader makes
    // "NO_ACCESS_CONTROL" an empty DACL).
    PSID pAdministrators = nullptr;
    ASSERT_TRUE(::ConvertStringSidToSidW(L"BA", &pAdministrators));
    const CUniqueLocalT<PSID> administrators(pAdministrators);
    SECURITY_DESCRIPTOR sdNull = {};
    ASSERT_TRUE(::InitializeSecurityDescriptor(&sdNull, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(::SetSecurityDescriptorOwner(&sdNull, administrators.Get(), FALSE));
    ASSERT_TRUE(::SetSecurityDescriptorDacl(&sdNull, TRUE, nullptr, FALSE));
    EXPECT_FALSE(RecordFolder::IsProtected(&sdNull, caller.Get()));

    // Without a caller account only SYSTEM and Administrators are trusted.
    CUniqueLocalSecurityDescriptor pSd;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(cases[2].pszSddl, SDDL_REVISION_1, pSd.Put(),
                                                                       nullptr));
    EXPECT_FALSE(RecordFolder::IsProtected(pSd.Get(), nullptr));

    // A folder that lets everyone in is refused before anything is read,
    // written or locked there. Wine gives every file its Unix mode as a DACL
    // (Everyone: read), so the folder made in the scratch tree stands for
    // one that a user made; it is not protected on either platform.
    CScratchDir scratch;
    const std::wstring strWeak = scratch.File(L"weak");
    ASSERT_TRUE(MakeFolder(strWeak, L"O:BAD:(A;OICI;FA;;;WD)"));
    CScopedEnvironment folder(L"EXCLFW_RECORD_DIR", strWeak.c_str());
    if (!IsWine())
    {
        std::wstring strPath;
        EXPECT_EQ(AdapterRecord::Path(&strPath), EXCLHOST_E_RECORD_NOT_PROTECTED);
        EXPECT_EQ(LastDetail(), strWeak);
        AdapterRecord::CRecordLock lock;
        EXPECT_EQ(lock.Acquire(1000), EXCLHOST_E_RECORD_NOT_PROTECTED);
    }
}

// The folder as the library makes it, read back from the disk. Wine keeps no
// security descriptor for files (it reports one made from the Unix mode), so
// only Windows can show it.
TEST(ExclhostAdapterRecordTest, FolderIsMadeWithItsDacl)
{
    if (IsWine())
        GTEST_SKIP() << "Wine keeps no file security descriptor; it reports one made from the Unix mode";
    CScratchDir scratch;
    const std::wstring strFolder = scratch.File(L"record");
    CScopedEnvironment folder(L"EXCLFW_RECORD_DIR", strFolder.c_str());
    std::wstring strPath;
    ASSERT_EQ(AdapterRecord::Path(&strPath), S_OK);
    EXPECT_EQ(strPath, strFolder + L"\\adapter-record.txt");
    const CFolderSecurity security = ReadSecurity(strFolder);
    EXPECT_EQ(security.strOwner, L"O:BA");
    EXPECT_EQ(security.strDacl, L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
    ASSERT_EQ(AdapterRecord::Path(&strPath), S_OK) << "made once, found again";
    ASSERT_EQ(AdapterRecord::Save(strPath, FixtureRecords(0)), S_OK);
    // What the folder holds inherits it: nobody else may open the record or its lock.
    AdapterRecord::CRecordLock lock;
    ASSERT_EQ(lock.AcquireFor(strPath, 1000), S_OK);
    EXPECT_EQ(ReadSecurity(strPath).strDacl.find(L"BU"), std::wstring::npos);
    EXPECT_EQ(ReadSecurity(AdapterRecord::LockPath(strPath)).strDacl.find(L"BU"), std::wstring::npos);
}

// Under Wine the folder is made and used, so that the record's callers run there.
TEST(ExclhostAdapterRecordTest, PathIsInTheNamedFolder)
{
    CScratchDir scratch;
    const std::wstring strFolder = scratch.File(L"record");
    CScopedEnvironment folder(L"EXCLFW_RECORD_DIR", strFolder.c_str());
    std::wstring strPath;
    ASSERT_EQ(AdapterRecord::Path(&strPath), S_OK) << testing::PrintToString(LastDetail());
    EXPECT_EQ(strPath, strFolder + L"\\adapter-record.txt");
    AdapterRecord::CRecordLock lock;
    ASSERT_EQ(lock.Acquire(1000), S_OK);
    ASSERT_EQ(AdapterRecord::Save(strPath, FixtureRecords(0)), S_OK);
    EXPECT_TRUE(FileExists(AdapterRecord::LockPath(strPath)));
}

// One holder at a time, across processes; the wait is bounded; a holder that
// dies lets go.
TEST(ExclhostAdapterRecordTest, LockIsOneHolderAndDiesWithItsProcess)
{
    CScratchDir scratch;
    const std::wstring strPath = scratch.File(L"record.txt");
    {
        AdapterRecord::CRecordLock first;
        ASSERT_EQ(first.AcquireFor(strPath, 1000), S_OK);
        AdapterRecord::CRecordLock second;
        EXPECT_EQ(second.AcquireFor(strPath, 200), EXCLHOST_E_LOCK_TIMEOUT);
    }
    AdapterRecord::CRecordLock again;
    ASSERT_EQ(again.AcquireFor(strPath, 1000), S_OK);
    again.Release();

    const std::wstring strEvent = L"exclfw-record-test-" + std::to_wstring(::GetCurrentProcessId());
    CUniqueHandle hHeld(::CreateEventW(nullptr, TRUE, FALSE, strEvent.c_str()));
    ASSERT_TRUE(hHeld.IsValid());
    CChildProcess holder;
    ASSERT_TRUE(holder.Start(kRecordWriterPath, L"record_writer hold \"" + strPath + L"\" " + strEvent));
    HANDLE handles[] = {hHeld.Get(), holder.Handle()};
    ASSERT_EQ(::WaitForMultipleObjects(2, handles, FALSE, 30000), WAIT_OBJECT_0) << "the holder never took the lock";
    AdapterRecord::CRecordLock waiting;
    EXPECT_EQ(waiting.AcquireFor(strPath, 200), EXCLHOST_E_LOCK_TIMEOUT);
    ASSERT_TRUE(::TerminateProcess(holder.Handle(), 9));
    ASSERT_EQ(holder.Wait(30000), 9u);
    EXPECT_EQ(waiting.AcquireFor(strPath, 10000), S_OK);
}

// A writer that dies at any step of Save leaves the whole old record, or,
// once the file is replaced, the whole new one; the next Save and the lock
// go on as if nothing had happened.
TEST(ExclhostAdapterRecordTest, WriterEndedAtEachStepLeavesOldOrNewWhole)
{
    struct CCase
    {
        AdapterRecord::ESaveStep step;
        int nGenerationLeft;
    };
    const CCase cases[] = {
        {AdapterRecord::ESaveStep::TempCreated, 0},  {AdapterRecord::ESaveStep::TempHalfWritten, 0},
        {AdapterRecord::ESaveStep::TempWritten, 0},  {AdapterRecord::ESaveStep::TempFlushed, 0},
        {AdapterRecord::ESaveStep::Replaced, 1},
    };
    for (const bool fOldFile : {true, false})
    {
        for (const CCase& test : cases)
        {
            const int nStep = static_cast<int>(test.step);
            CScratchDir scratch;
            const std::wstring strPath = scratch.File(L"record.txt");
            if (fOldFile)
            {
                ASSERT_EQ(AdapterRecord::Save(strPath, FixtureRecords(0)), S_OK);
            }
            CChildProcess writer;
            ASSERT_TRUE(writer.Start(kRecordWriterPath,
                                     L"record_writer save \"" + strPath + L"\" " + std::to_wstring(nStep)));
            ASSERT_EQ(writer.Wait(30000), kEndedAtStep) << "step " << nStep;

            std::vector<CAdapterRecord> loaded;
            ASSERT_EQ(AdapterRecord::Load(strPath, &loaded), S_OK) << "step " << nStep << ": " << LastDetail();
            const std::vector<CAdapterRecord> expected =
                (test.nGenerationLeft == 0 && !fOldFile) ? std::vector<CAdapterRecord>()
                                                         : FixtureRecords(test.nGenerationLeft);
            EXPECT_TRUE(SameRecords(loaded, expected)) << "step " << nStep << ", old file " << fOldFile;

            AdapterRecord::CRecordLock lock;
            ASSERT_EQ(lock.AcquireFor(strPath, 10000), S_OK) << "step " << nStep;
            ASSERT_EQ(AdapterRecord::Save(strPath, FixtureRecords(0)), S_OK) << "step " << nStep;
            ASSERT_EQ(AdapterRecord::Load(strPath, &loaded), S_OK);
            EXPECT_TRUE(SameRecords(loaded, FixtureRecords(0))) << "step " << nStep;
            EXPECT_FALSE(FileExists(strPath + L".new")) << "step " << nStep;
        }
    }

    // The same writer left alone finishes: the hook ended it, nothing else did.
    CScratchDir scratch;
    const std::wstring strPath = scratch.File(L"record.txt");
    CChildProcess writer;
    ASSERT_TRUE(writer.Start(kRecordWriterPath, L"record_writer save \"" + strPath + L"\" -1"));
    ASSERT_EQ(writer.Wait(30000), 0u);
    std::vector<CAdapterRecord> loaded;
    ASSERT_EQ(AdapterRecord::Load(strPath, &loaded), S_OK);
    EXPECT_TRUE(SameRecords(loaded, FixtureRecords(1)));
}
