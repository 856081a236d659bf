// What another host does to the record, in a process that a test may end:
//   save <record> <step>   takes the lock, saves generation 1 of the fixture,
//                          and ends itself (kEndedAtStep) at Save's step
//                          number <step>, or never for -1;
//   hold <record> <event>  takes the lock, signals the named event, waits
//                          to be ended;
//   reconcile <exclset> <n> runs a reconcile through the library and ends
//                          itself (kEndedAtStep) once the record's n-th save
//                          has replaced the file, or exits 0 when it made
//                          fewer saves.

#include <windows.h>

#include <cwchar>
#include <string>

#include "AdapterRecord.h"
#include "RecordFixture.h"
#include "RecordLock.h"
#include "UniqueHandle.h"
#include "exclhost.h"

using namespace ExclHostImpl; // the library's internals, under test

namespace
{
int g_nEndAtStep = -1;
int g_cSavesLeft = 0;

void EndAtSave(AdapterRecord::ESaveStep step)
{
    if (step == AdapterRecord::ESaveStep::Replaced && --g_cSavesLeft == 0)
        ::TerminateProcess(::GetCurrentProcess(), kEndedAtStep);
}

void EndAtStep(AdapterRecord::ESaveStep step)
{
    // Nothing after this point of Save runs: as a crash or a kill would leave it.
    if (static_cast<int>(step) == g_nEndAtStep)
        ::TerminateProcess(::GetCurrentProcess(), kEndedAtStep);
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4)
        return kWriterFailed;
    if (std::wcscmp(argv[1], L"reconcile") == 0)
    {
        g_cSavesLeft = _wtoi(argv[3]);
        AdapterRecord::SetSaveStepHook(EndAtSave);
        EXCLHOST_RECONCILE_RESULT* pResult = nullptr;
        const HRESULT hr = ExclHostReconcile(argv[2], nullptr, &pResult);
        ExclHostFreeReconcile(pResult);
        return SUCCEEDED(hr) ? 0 : kWriterFailed;
    }
    const std::wstring strRecord = argv[2];
    AdapterRecord::CRecordLock lock;
    if (FAILED(lock.AcquireFor(strRecord, 10000)))
        return kWriterFailed;
    if (std::wcscmp(argv[1], L"save") == 0)
    {
        g_nEndAtStep = _wtoi(argv[3]);
        AdapterRecord::SetSaveStepHook(EndAtStep);
        return SUCCEEDED(AdapterRecord::Save(strRecord, FixtureRecords(1))) ? 0 : kWriterFailed;
    }
    if (std::wcscmp(argv[1], L"hold") == 0)
    {
        const CUniqueHandle hEvent(::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]));
        if (!hEvent || !::SetEvent(hEvent.Get()))
            return kWriterFailed;
        ::Sleep(INFINITE);
    }
    return kWriterFailed;
}
