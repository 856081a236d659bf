#pragma once
// off and on by adapter GUID, and what a set says about its record.

#include <string>

#include "Results.h"

//! The library's set by adapter; pSet->strName becomes the name it set.
HRESULT RunAdapterSet(const std::wstring& strExclset, const EXCLHOST_SET_OPTIONS& options, CSetOutcome* pSet);

//! A warning when the set was made but its record could not be written
//! (hrSet EXCLHOST_S_NOT_RECORDED); a set that failed was not made, whatever
//! its result's hrRecord says.
void AddRecordWarning(HRESULT hrSet, CSetOutcome* pSet);

//! What the set is for, in words: the name, and the adapter it was asked by.
std::wstring SetTarget(const CSetOutcome& set);

//! The exit status of a failed set.
EExitStatus SetFailureStatus(HRESULT hr);
