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

std::string Line(const std::string& strFields)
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
        {L"tab\there\nline\rend", "tab\\u0009here\\u000Aline\\u000Dend"},
        {std::wstring(L"nul\0inside", 10), "nul\\u0000inside"},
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
        EXPECT_EQ(strBytes, Line(std::string(kGuid) + "\t5\t133497000000000000\texclctl.exe\t" + test.strField))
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
        {"other version", "exclfw adapter record 2\n" + strGood + "\n", L"line 1: a version"},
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
    const std::vector<CAdapterRecord> refused[] = {
        {badGuid}, {Record(L"")}, {Record(L"n", 8)}, {Record(L"n", -1)}, {Record(L"ok"), Record(L"")}};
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
