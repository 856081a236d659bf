#pragma once
// The contract as the tests state it, apart from the product's own
// constants: a test that checks the product against the contract compares
// with these, so that a wrong constant in the product cannot agree with
// itself. Nothing of the product is included here.

#include <windows.h>

namespace Contract
{
//! The profile bits, by name (the firewall's NET_FW_PROFILE2_ values).
constexpr long kDomain = 1;
constexpr long kPrivate = 2;
constexpr long kPublic = 4;
constexpr long kAllProfiles = kDomain | kPrivate | kPublic;

//! The order in which every operation over the current profiles walks them:
//! public (4), private (2), domain (1).
constexpr long kProfileWalk[3] = {kPublic, kPrivate, kDomain};

//! The connection name file beside the set tool and its one line's limit.
constexpr wchar_t kNameFileName[] = L"connect name.dat";
constexpr size_t kMaxNameBytes = 254;

//! The set tool's exit status for an off that the administrators' fence refused.
constexpr DWORD kExitRefusedByFence = 6;

//! The fence's policy, under HKEY_LOCAL_MACHINE, as the templates write it.
constexpr wchar_t kFencePolicyKey[] = L"SOFTWARE\\Policies\\exclfw";
constexpr wchar_t kFencePolicyValue[] = L"AllowedAdapters";

//! The set tool's events (source exclfw, Application log).
constexpr DWORD kEventFirewallOff = 1000;
constexpr DWORD kEventFirewallOn = 1001;
constexpr DWORD kEventRefusedByFence = 1002;
constexpr DWORD kEventSetFailed = 1003;

//! The exit value a host reports when the set tool never ran.
constexpr DWORD kExitNotRun = 0xFFFFFFFF;
} // namespace Contract
