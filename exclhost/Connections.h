#pragma once
// The machine's network connections, by the names the firewall's
// excluded-interfaces lists hold.

#include <windows.h>

#include <string>
#include <vector>

#include "AdapterAddresses.h"

namespace ExclHostImpl
{
struct CConnection
{
    //! The adapter's interface GUID as AdapterName gives it ("{...}"): what
    //! stays when the connection is renamed.
    std::wstring strAdapterGuid;
    //! The adapter's FriendlyName, the connection's name as the platform shows
    //! it and as the lists hold it.
    std::wstring strName;
    std::wstring strDescription;
    ULONG ulIfType = 0;   // IFTYPE: IF_TYPE_ETHERNET_CSMACD, IF_TYPE_IEEE80211, ...
    bool fUp = false;     // OperStatus is IfOperStatusUp
    ULONG64 ullLuid = 0;  // NET_LUID.Value: which interface, for a caller that asks more of it
};

namespace Connections
{
//! What GetAdaptersAddresses' documentation advises to try first.
constexpr ULONG kFirstBufferBytes = ExclFw::AdapterAddresses::kFirstTryBytes;
//! Calls of GetAdaptersAddresses before a list that keeps growing is given up.
constexpr int kMaxAttempts = ExclFw::AdapterAddresses::kMaxAttempts;

//! Every interface of the machine, IP-bound or not, in the platform's order.
//! S_OK with an empty list when there is none; the Win32 failure otherwise,
//! ERROR_BUFFER_OVERFLOW when the buffer was still too small after
//! kMaxAttempts calls. cbFirstTry is for the tests of the buffer's growth.
HRESULT List(std::vector<CConnection>* pConnections, ULONG cbFirstTry = kFirstBufferBytes);

//! The connection of the adapter strAdapterGuid (a GUID's letters in any
//! case, as a GUID is the same in either), or null.
const CConnection* FindByGuid(const std::vector<CConnection>& connections, const std::wstring& strAdapterGuid);
} // namespace Connections
} // namespace ExclHostImpl
