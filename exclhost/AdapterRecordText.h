#pragma once
// The record's text, both ways: what AdapterRecord.h describes, and nothing
// else read as a record.

#include <string>
#include <vector>

#include "AdapterRecord.h"

namespace ExclHostImpl
{
namespace AdapterRecordText
{
//! The first line, without its LF.
extern const char kFirstLine[];

//! The whole file for these records. E_INVALIDARG, naming the fault in
//! *pstrWhy, for a record that Parse would refuse.
HRESULT Format(const std::vector<CAdapterRecord>& records, std::string* pstrText, std::wstring* pstrWhy);

//! The records of a whole file. EXCLHOST_E_RECORD_DAMAGED, with *pstrWhy
//! naming the line and the fault, for anything that is not such a file.
HRESULT Parse(const std::string& strText, std::vector<CAdapterRecord>* pRecords, std::wstring* pstrWhy);
} // namespace AdapterRecordText
} // namespace ExclHostImpl
