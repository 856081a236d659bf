#include "AdapterRecord.h"

#include <algorithm>
#include <cwchar>

#include "AdapterRecordText.h"
#include "ErrorInfo.h"
#include "LastErrorResult.h"
#include "RecordFolder.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace AdapterRecord
{
namespace
{
constexpr wchar_t kTempSuffix[] = L".new";

// A record is a line per adapter that was set; anything larger than this is
// no record of ours and is not read into memory.
constexpr LONGLONG kMaxFileBytes = 16LL * 1024 * 1024;

PfnSaveStepHook g_pfnSaveStepHook = nullptr;

void Step(ESaveStep step)
{
    if (g_pfnSaveStepHook)
        g_pfnSaveStepHook(step);
}

// S_FALSE: no file. EXCLHOST_E_RECORD_DAMAGED: a file too large to be ours.
HRESULT ReadWhole(const std::wstring& strPath, std::string* pstrText)
{
    // Shared for everything, so that a reader never keeps a writer from
    // replacing the file.
    CUniqueFileHandle hFile(::CreateFileW(strPath.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile)
    {
        const DWORD dwError = ::GetLastError();
        return dwError == ERROR_FILE_NOT_FOUND ? S_FALSE : Win32ErrorResult(dwError);
    }
    LARGE_INTEGER liSize = {};
    if (!::GetFileSizeEx(hFile.Get(), &liSize))
        return LastErrorResult();
    if (liSize.QuadPart > kMaxFileBytes)
        return EXCLHOST_E_RECORD_DAMAGED;
    std::string strText(static_cast<size_t>(liSize.QuadPart), '\0');
    size_t cbDone = 0;
    while (cbDone < strText.size())
    {
        DWORD cbRead = 0;
        if (!::ReadFile(hFile.Get(), &strText[cbDone], static_cast<DWORD>(strText.size() - cbDone), &cbRead,
                        nullptr))
            return LastErrorResult();
        if (cbRead == 0)
            break; // the file shrank under us: what was read is what is checked
        cbDone += cbRead;
    }
    strText.resize(cbDone);
    *pstrText = std::move(strText);
    return S_OK;
}

// The reason first, so that the cut to the error info's length takes the path's end.
HRESULT Damaged(const std::wstring& strPath, const std::wstring& strWhy)
{
    const std::wstring strDetail = strWhy + L" (" + strPath + L")";
    ErrorInfo::Record(EXCLHOST_E_RECORD_DAMAGED, 0, 0, strDetail.c_str());
    return EXCLHOST_E_RECORD_DAMAGED;
}

// S_FALSE when there is no file.
HRESULT Read(const std::wstring& strPath, std::vector<CAdapterRecord>* pRecords, std::wstring* pstrWhy)
{
    std::string strText;
    HRESULT hr = ReadWhole(strPath, &strText);
    if (hr == EXCLHOST_E_RECORD_DAMAGED)
        *pstrWhy = L"the file is larger than any record";
    if (hr != S_OK)
        return hr;
    return AdapterRecordText::Parse(strText, pRecords, pstrWhy);
}

// "<file>.damaged-YYYYMMDDTHHMMSSZ"; an older copy of that second is kept, and
// then this one fails rather than replace it.
HRESULT KeepDamagedCopy(const std::wstring& strPath)
{
    SYSTEMTIME st = {};
    ::GetSystemTime(&st);
    wchar_t szTime[32] = {};
    swprintf(szTime, sizeof(szTime) / sizeof(szTime[0]), L".damaged-%04u%02u%02uT%02u%02u%02uZ", st.wYear,
             st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    if (!::CopyFileW(strPath.c_str(), (strPath + szTime).c_str(), TRUE))
        return LastErrorResult();
    return S_OK;
}

HRESULT WriteAll(HANDLE hFile, const char* pb, size_t cb)
{
    while (cb > 0)
    {
        DWORD cbWritten = 0;
        if (!::WriteFile(hFile, pb, static_cast<DWORD>(cb), &cbWritten, nullptr))
            return LastErrorResult();
        pb += cbWritten;
        cb -= cbWritten;
    }
    return S_OK;
}

HRESULT WriteTemp(const std::wstring& strTemp, const std::string& strText)
{
    // Written anew each time: a ".new" that an ended writer left is no record.
    CUniqueFileHandle hFile(
        ::CreateFileW(strTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile)
        return LastErrorResult();
    Step(ESaveStep::TempCreated);
    const size_t cbHalf = strText.size() / 2;
    HRESULT hr = WriteAll(hFile.Get(), strText.data(), cbHalf);
    if (SUCCEEDED(hr))
    {
        Step(ESaveStep::TempHalfWritten);
        hr = WriteAll(hFile.Get(), strText.data() + cbHalf, strText.size() - cbHalf);
    }
    if (FAILED(hr))
        return hr;
    Step(ESaveStep::TempWritten);
    // On the disk before the move makes it the record: a move that outlives
    // a crash must not name a file whose bytes did not.
    if (!::FlushFileBuffers(hFile.Get()))
        return LastErrorResult();
    Step(ESaveStep::TempFlushed);
    return S_OK;
}
} // namespace

bool Equal(const std::vector<CAdapterRecord>& a, const std::vector<CAdapterRecord>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CAdapterRecord& x, const CAdapterRecord& y) {
        return x.strAdapterGuid == y.strAdapterGuid && x.strName == y.strName && x.lProfilesAdded == y.lProfilesAdded &&
               x.lProfilesAdding == y.lProfilesAdding && x.lProfilesRemoving == y.lProfilesRemoving &&
               x.ullTimeSet == y.ullTimeSet && x.strTool == y.strTool;
    });
}

HRESULT Path(std::wstring* pstrPath)
{
    return RecordFolder::RecordPath(pstrPath);
}

HRESULT Load(const std::wstring& strPath, std::vector<CAdapterRecord>* pRecords)
{
    pRecords->clear();
    std::wstring strWhy;
    const HRESULT hr = Read(strPath, pRecords, &strWhy);
    if (hr == EXCLHOST_E_RECORD_DAMAGED)
        return Damaged(strPath, strWhy);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT Save(const std::wstring& strPath, const std::vector<CAdapterRecord>& records)
{
    std::string strText;
    std::wstring strWhy;
    HRESULT hr = AdapterRecordText::Format(records, &strText, &strWhy);
    if (FAILED(hr))
        return hr;
    // What is replaced must be a record, or be kept first: a damaged file may
    // be all that is left of what was set.
    std::vector<CAdapterRecord> old;
    hr = Read(strPath, &old, &strWhy);
    if (hr == EXCLHOST_E_RECORD_DAMAGED)
        hr = KeepDamagedCopy(strPath);
    if (FAILED(hr))
        return hr;
    const std::wstring strTemp = strPath + kTempSuffix;
    hr = WriteTemp(strTemp, strText);
    if (SUCCEEDED(hr) &&
        !::MoveFileExW(strTemp.c_str(), strPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        hr = LastErrorResult();
    if (FAILED(hr))
    {
        ::DeleteFileW(strTemp.c_str()); // a ".new" left behind is written over by the next Save
        return hr;
    }
    Step(ESaveStep::Replaced);
    return S_OK;
}

void SetSaveStepHook(PfnSaveStepHook pfnHook)
{
    g_pfnSaveStepHook = pfnHook;
}
} // namespace AdapterRecord
} // namespace ExclHostImpl
