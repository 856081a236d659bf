#pragma once
// A list's VARIANT forms: the one builder, for whatever hands a list out (the
// policy object, the fakes, tests and benchmarks that pass one in), and the
// one reader, for whatever must see what a list value holds (the policy
// object's put, the log, tests that check what was written).

#include <windows.h>
#include <oleauto.h>

#include "StandinList.h"

namespace Standin
{
//! VT_EMPTY, or a new one-dimensional array of VARIANT with the list's lower
//! bound whose elements are the entries (VT_BSTR copied exactly, VT_I4); an
//! entry of another type is E_INVALIDARG. *pvar is treated as uninitialised
//! and written only on success.
HRESULT MakeListVariant(const CList& list, VARIANT* pvar);

//! Reads VT_EMPTY (an fEmpty list) or VT_ARRAY | VT_VARIANT holding a
//! one-dimensional array of VARIANT, with its lower bound and every element
//! (strings exactly; an element that is neither VT_BSTR nor VT_I4, by-reference
//! ones included, keeps only its vt and is never followed).
//! DISP_E_TYPEMISMATCH for any other value, by-reference forms included; the
//! failure of SafeArrayAccessData for an array that cannot be read. *pList is
//! written only on success.
HRESULT ReadListVariant(const VARIANT& var, CList* pList);

//! What put_ExcludedInterfaces accepts: an array as ReadListVariant reads it
//! whose elements are all VT_BSTR (none at all is fine); anything else,
//! VT_EMPTY included, is E_INVALIDARG. The result is a plain list: lower
//! bound 0.
HRESULT ListFromPutValue(const VARIANT& var, CList* pList);
} // namespace Standin
