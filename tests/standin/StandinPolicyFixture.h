#pragma once
// A policy object of the registered stand-in, created as our programs create
// it (CoCreateInstance, in process, from a single-threaded apartment), on a
// state file of the test's own (reset for each test, file mode: every call
// loads, saves and logs).

#include <windows.h>
#include <netfw.h>
#include <comdef.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ComHolders.h"
#include "ListVariant.h"
#include "Scratch.h"
#include "StandinScratch.h"

_COM_SMARTPTR_TYPEDEF(INetFwPolicy2, __uuidof(INetFwPolicy2));

class StandinPolicyTest : public ::testing::Test
{
protected:
    void SetUp() override;

    //! CoCreateInstance exactly as the programs call it.
    HRESULT Create(INetFwPolicy2Ptr& pPolicy);
    //! Create, and fail the test when it fails.
    INetFwPolicy2Ptr CreateOrFail();

    void Store(const Standin::CState& state) const { m_standin.SetState(state); }
    Standin::CState Stored() const { return m_standin.State(); }
    std::vector<std::wstring> Log() const { return m_standin.Log(); }
    void ClearLog() const { m_standin.ClearLog(); }
    const std::wstring& StatePath() const { return m_standin.Path(); }

    //! Runs fwstate with these arguments (the test's state file is inherited
    //! through the environment); returns its exit code.
    DWORD RunTool(const std::wstring& strArgs);

    CScratchDir m_scratch;
    CStandinScratch m_standin{m_scratch.File(L"policy.state")};
    CComApartment m_apartment{COINIT_APARTMENTTHREADED};
};

//! A VT_ARRAY | VT_VARIANT list value of VT_BSTR elements, lower bound lLowerBound.
void MakeList(const std::vector<std::wstring>& names, CUniqueVariant* pvar, LONG lLowerBound = 0);

//! Runs fn on a new thread that joins the given apartment first (kNoCom: none).
constexpr DWORD kNoCom = ~0u;
void RunOnThread(DWORD dwCoInit, const std::function<void()>& fn);
