// The members of the policy object that the stand-in does not offer. Each
// leaves a line in the log, so a test sees a call that should not happen.

#include "Policy.h"

HRESULT STDMETHODCALLTYPE CPolicy::GetTypeInfoCount(UINT*) { return NotOffered(L"GetTypeInfoCount"); }

HRESULT STDMETHODCALLTYPE CPolicy::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return NotOffered(L"GetTypeInfo");
}

HRESULT STDMETHODCALLTYPE CPolicy::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return NotOffered(L"GetIDsOfNames");
}

HRESULT STDMETHODCALLTYPE CPolicy::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                          EXCEPINFO*, UINT*)
{
    return NotOffered(L"Invoke");
}

HRESULT STDMETHODCALLTYPE CPolicy::get_FirewallEnabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*)
{
    return NotOffered(L"get_FirewallEnabled");
}

HRESULT STDMETHODCALLTYPE CPolicy::put_FirewallEnabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL)
{
    return NotOffered(L"put_FirewallEnabled");
}

HRESULT STDMETHODCALLTYPE CPolicy::get_BlockAllInboundTraffic(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*)
{
    return NotOffered(L"get_BlockAllInboundTraffic");
}

HRESULT STDMETHODCALLTYPE CPolicy::put_BlockAllInboundTraffic(NET_FW_PROFILE_TYPE2, VARIANT_BOOL)
{
    return NotOffered(L"put_BlockAllInboundTraffic");
}

HRESULT STDMETHODCALLTYPE CPolicy::get_NotificationsDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*)
{
    return NotOffered(L"get_NotificationsDisabled");
}

HRESULT STDMETHODCALLTYPE CPolicy::put_NotificationsDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL)
{
    return NotOffered(L"put_NotificationsDisabled");
}

HRESULT STDMETHODCALLTYPE CPolicy::get_UnicastResponsesToMulticastBroadcastDisabled(NET_FW_PROFILE_TYPE2,
                                                                                    VARIANT_BOOL*)
{
    return NotOffered(L"get_UnicastResponsesToMulticastBroadcastDisabled");
}

HRESULT STDMETHODCALLTYPE CPolicy::put_UnicastResponsesToMulticastBroadcastDisabled(NET_FW_PROFILE_TYPE2,
                                                                                    VARIANT_BOOL)
{
    return NotOffered(L"put_UnicastResponsesToMulticastBroadcastDisabled");
}

HRESULT STDMETHODCALLTYPE CPolicy::get_Rules(INetFwRules**) { return NotOffered(L"get_Rules"); }

HRESULT STDMETHODCALLTYPE CPolicy::get_ServiceRestriction(INetFwServiceRestriction**)
{
    return NotOffered(L"get_ServiceRestriction");
}

HRESULT STDMETHODCALLTYPE CPolicy::EnableRuleGroup(LONG, BSTR, VARIANT_BOOL)
{
    return NotOffered(L"EnableRuleGroup");
}

HRESULT STDMETHODCALLTYPE CPolicy::IsRuleGroupEnabled(LONG, BSTR, VARIANT_BOOL*)
{
    return NotOffered(L"IsRuleGroupEnabled");
}

HRESULT STDMETHODCALLTYPE CPolicy::RestoreLocalFirewallDefaults()
{
    return NotOffered(L"RestoreLocalFirewallDefaults");
}

HRESULT STDMETHODCALLTYPE CPolicy::get_DefaultInboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION*)
{
    return NotOffered(L"get_DefaultInboundAction");
}

HRESULT STDMETHODCALLTYPE CPolicy::put_DefaultInboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION)
{
    return NotOffered(L"put_DefaultInboundAction");
}

HRESULT STDMETHODCALLTYPE CPolicy::get_DefaultOutboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION*)
{
    return NotOffered(L"get_DefaultOutboundAction");
}

HRESULT STDMETHODCALLTYPE CPolicy::put_DefaultOutboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION)
{
    return NotOffered(L"put_DefaultOutboundAction");
}

HRESULT STDMETHODCALLTYPE CPolicy::get_IsRuleGroupCurrentlyEnabled(BSTR, VARIANT_BOOL*)
{
    return NotOffered(L"get_IsRuleGroupCurrentlyEnabled");
}

HRESULT STDMETHODCALLTYPE CPolicy::get_LocalPolicyModifyState(NET_FW_MODIFY_STATE*)
{
    return NotOffered(L"get_LocalPolicyModifyState");
}
