#pragma once
// The records that the record tests and their writer program agree on: two
// generations that differ in every field, with names that need every escape.

#include <string>
#include <vector>

#include "AdapterRecord.h"

//! The writer's exit status when its hook ended it at the step it was given.
constexpr DWORD kEndedAtStep = 0x5EED;
//! The writer's exit status when it could not do what it was asked.
constexpr DWORD kWriterFailed = 2;

inline std::vector<ExclHostImpl::CAdapterRecord> FixtureRecords(int nGeneration)
{
    std::vector<ExclHostImpl::CAdapterRecord> records;
    const int cRecords = nGeneration == 0 ? 2 : 4;
    for (int i = 0; i < cRecords; ++i)
    {
        ExclHostImpl::CAdapterRecord record;
        wchar_t szGuid[40] = {};
        swprintf(szGuid, 40, L"{%08X-1111-2222-3333-4444%08X}", 0xA0 + nGeneration, i);
        record.strAdapterGuid = szGuid;
        record.strName = L"Ethernet " + std::to_wstring(i + 2) + L" \\ gen\t" + std::to_wstring(nGeneration);
        record.lProfilesAdded = (i + nGeneration) % 7 + 1;
        // Profiles in flight too, as a record whose last save was a write ahead holds them.
        if (i == 1)
            record.lProfilesAdding = 7 & ~record.lProfilesAdded;
        if (i == 2)
            record.lProfilesRemoving = record.lProfilesAdded;
        record.ullTimeSet = 133000000000000000ull + static_cast<ULONGLONG>(nGeneration * 100 + i);
        record.strTool = nGeneration == 0 ? L"exclctl.exe" : L"host.exe";
        records.push_back(record);
    }
    return records;
}

inline bool SameRecords(const std::vector<ExclHostImpl::CAdapterRecord>& a,
                        const std::vector<ExclHostImpl::CAdapterRecord>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].strAdapterGuid != b[i].strAdapterGuid || a[i].strName != b[i].strName ||
            a[i].lProfilesAdded != b[i].lProfilesAdded || a[i].lProfilesAdding != b[i].lProfilesAdding ||
            a[i].lProfilesRemoving != b[i].lProfilesRemoving || a[i].ullTimeSet != b[i].ullTimeSet ||
            a[i].strTool != b[i].strTool)
            return false;
    }
    return true;
}
