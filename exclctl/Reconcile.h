#pragma once
// exclctl reconcile, and the record as connections shows it: the runner and
// both renderings in one place.

#include <string>

#include "CommandLine.h"
#include "JsonWriter.h"
#include "Results.h"

//! The record read as a reconcile's what-if would go over it, into
//! pOutcome->records; a failure is put into *pResult unless one is there.
void ReadRecordForConnections(const CCommand& cmd, CConnectionsOutcome* pOutcome, CResult* pResult);

std::wstring ReconcileText(const CReconcileOutcome& outcome);
void AddReconcileJson(const CReconcileOutcome& outcome, CJsonObject* pJson);

//! Each list entry of a connections outcome: recorded or not, and for which
//! adapter, and whether that adapter still has the name.
std::wstring RecordedEntriesText(const CConnectionsOutcome& outcome);
std::wstring RecordedEntriesJson(const CConnectionsOutcome& outcome);
