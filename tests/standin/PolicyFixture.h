#pragma once
// A policy object of the registered stand-in, created the way our programs
// create it, on a state file of the test's own.

#include <windows.h>
#include <netfw.h>
#include <comdef.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ComHolders.h"
#include "ChildProcess.h"
#include "Scratch.h"
#include "ListVariant.h"
#include "StandinState.h"

_COM_SMARTPTR_TYPEDEF(INetFwPolicy2, __uuidof(INetFwPolicy2));

class PolicyTest : public ::testing::Test
{
protected:
    void SetUp() override;

    //! CoCreateInstance exactly as the programs call it.
    HRESULT Create(INetFwPolicy2Ptr& pPolicy);
    //! Create, and fail the test when it fails.
    INetFwPolicy2Ptr CreateOrFail();

    void Store(const Standin::CState& state);
    Standin::CState Stored();
    std::vector<std::wstring> Log();
    void ClearLog();

    //! Runs fwstate with these arguments (the test's state file is inherited
    //! through the environment); returns its exit code.
    DWORD RunTool(const std::wstring& strArgs);

    CScratchDir m_scratch;
    std::wstring m_strState = m_scratch.File(L"policy.state");
    CScopedEnvironment m_stateVariable{Standin::kStateVariable, m_strState.c_str()};
    CScopedEnvironment m_memoryVariable{L"EXCLFW_STANDIN_MEMORY", nullptr};
    CComApartment m_apartment{COINIT_APARTMENTTHREADED};
};

//! A VT_ARRAY | VT_VARIANT list value of VT_BSTR elements, lower bound lLowerBound.
void MakeList(const std::vector<std::wstring>& names, CUniqueVariant* pvar, LONG lLowerBound = 0);

//! Runs fn on a new thread that joins the given apartment first (kNoCom: none).
constexpr DWORD kNoCom = ~0u;
void RunOnThread(DWORD dwCoInit, const std::function<void()>& fn);
