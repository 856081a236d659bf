#pragma once
// The machine's adapters as GetAdaptersAddresses lists them, read once for
// every caller that looks adapters up by their connection names: the fence
// and the host library's connections see the same adapters.

#include <winsock2.h>
#include <iphlpapi.h>

#include <vector>

namespace ExclFw::AdapterAddresses
{
//! What GetAdaptersAddresses' documentation advises to try first.
constexpr ULONG kFirstTryBytes = 15 * 1024;
//! Calls before a list that keeps growing is given up: adapters that come
//! while it is read can make it need more again, so the tries are bounded,
//! not the size.
constexpr int kMaxAttempts = 4;

//! Every interface, IP-bound or not (a list may name a connection whose
//! binding is off), without addresses. *ppFirst is the first adapter in
//! *pBuffer, null when there is none (S_OK); else the Win32 failure,
//! ERROR_BUFFER_OVERFLOW when the buffer was still too small after
//! kMaxAttempts calls. *pBuffer is in ULONGLONGs, for the alignment
//! IP_ADAPTER_ADDRESSES needs. cbFirstTry is for the tests of the buffer's
//! growth.
HRESULT Read(ULONG cbFirstTry, std::vector<ULONGLONG>* pBuffer, const IP_ADAPTER_ADDRESSES** ppFirst);
} // namespace ExclFw::AdapterAddresses
