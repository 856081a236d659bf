#pragma once
// Conversions between a stored list and the VARIANT that the policy object
// hands out or is given.

#include <windows.h>
#include <oleauto.h>

#include <string>

#include "StandinState.h"

//! VT_EMPTY, or a new one-dimensional array of VARIANT with the list's lower
//! bound. *pvar is treated as uninitialised and written only on success.
HRESULT MakeListVariant(const Standin::CList& list, VARIANT* pvar);

//! Accepts only VT_ARRAY | VT_VARIANT holding a one-dimensional array of
//! VARIANT whose elements are all VT_BSTR (none at all is fine); anything else
//! is E_INVALIDARG. The result is a plain list: lower bound 0.
HRESULT ListFromPutValue(const VARIANT& var, Standin::CList* pList);

//! What a caller passed, for the log: Render's form where the value is a
//! one-dimensional array of VARIANT (elements that are neither strings nor
//! VT_I4 as <vt=0x....>), "empty" for VT_EMPTY, and otherwise <vt=0x....>,
//! with " null" or " dims=N" for an array that cannot be shown. By-reference
//! values are never followed.
std::wstring DescribePutValue(const VARIANT& var);
