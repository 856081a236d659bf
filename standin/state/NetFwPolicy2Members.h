#pragma once
// The members of INetFwPolicy2 (IDispatch's included) that no policy object
// of ours carries: the stand-in answers E_NOTIMPL and logs them, the tests'
// fakes fail the test. One list, in vtable order, so that each object
// declares and defines them all alike:
//
//   #define DECLARE(method, params) STDMETHODIMP method params override;
//   EXCLFW_POLICY2_NOT_OFFERED(DECLARE)
//
// gives X(name, (parameter types)) once per member, parameters unnamed.

#include <windows.h>
#include <netfw.h>

#define EXCLFW_POLICY2_NOT_OFFERED(X)                                                      \
    X(GetTypeInfoCount, (UINT*))                                                           \
    X(GetTypeInfo, (UINT, LCID, ITypeInfo**))                                              \
    X(GetIDsOfNames, (REFIID, LPOLESTR*, UINT, LCID, DISPID*))                             \
    X(Invoke, (DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*))      \
    X(get_FirewallEnabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL*))                          \
    X(put_FirewallEnabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL))                           \
    X(get_BlockAllInboundTraffic, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL*))                   \
    X(put_BlockAllInboundTraffic, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL))                    \
    X(get_NotificationsDisabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL*))                    \
    X(put_NotificationsDisabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL))                     \
    X(get_UnicastResponsesToMulticastBroadcastDisabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL*)) \
    X(put_UnicastResponsesToMulticastBroadcastDisabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL))  \
    X(get_Rules, (INetFwRules**))                                                          \
    X(get_ServiceRestriction, (INetFwServiceRestriction**))                                \
    X(EnableRuleGroup, (LONG, BSTR, VARIANT_BOOL))                                         \
    X(IsRuleGroupEnabled, (LONG, BSTR, VARIANT_BOOL*))                                     \
    X(RestoreLocalFirewallDefaults, ())                                                    \
    X(get_DefaultInboundAction, (NET_FW_PROFILE_TYPE2, NET_FW_ACTION*))                    \
    X(put_DefaultInboundAction, (NET_FW_PROFILE_TYPE2, NET_FW_ACTION))                     \
    X(get_DefaultOutboundAction, (NET_FW_PROFILE_TYPE2, NET_FW_ACTION*))                   \
    X(put_DefaultOutboundAction, (NET_FW_PROFILE_TYPE2, NET_FW_ACTION))                    \
    X(get_IsRuleGroupCurrentlyEnabled, (BSTR, VARIANT_BOOL*))

//! For the list above: declares one member inside a class that implements INetFwPolicy2.
#define EXCLFW_POLICY2_DECLARE(method, params) STDMETHODIMP method params override;
