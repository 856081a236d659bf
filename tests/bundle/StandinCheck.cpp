#include "StandinCheck.h"

#include <netfw.h>

#include <vector>

#include "ComHolders.h"
#include "LastErrorResult.h"
#include "StandinState.h"

namespace
{
// Outside every mask of the real policy (NET_FW_PROFILE2_* is 1, 2, 4).
constexpr long kMarkerMask = 0x5A5A0000;

} // namespace

HRESULT CheckStandinInPlace(const std::wstring& strScratch, std::wstring* pstrWhat)
{
    const std::wstring strState = strScratch + L"\\standin-check.state";
    Standin::CState state;
    state.lMask = kMarkerMask;
    HRESULT hr = Standin::Save(strState, state);
    if (FAILED(hr))
    {
        *pstrWhat = L"cannot write the check's state file " + strState;
        return hr;
    }
    // Has to come before the object is created; passing nullptr removes the second variable.
    if (!::SetEnvironmentVariableW(L"EXCLFW_STANDIN_STATE", strState.c_str()) ||
        !::SetEnvironmentVariableW(L"EXCLFW_STANDIN_MEMORY", nullptr))
    {
        *pstrWhat = L"cannot set EXCLFW_STANDIN_STATE";
        return LastErrorResult();
    }
    CComApartment apartment(COINIT_MULTITHREADED);
    if (FAILED(apartment.Result()))
    {
        *pstrWhat = L"CoInitializeEx failed";
        return apartment.Result();
    }
    long lMask = 0;
    {
        // The inner scope releases the object before its log is read and before the apartment is
        // left.
        CComPtrT<INetFwPolicy2> policy;
        hr = ::CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2, policy.PutVoid());
        if (FAILED(hr))
        {
            *pstrWhat = L"CoCreateInstance of the firewall policy class failed";
            return hr;
        }
        // A failure here isn't returned as such: it ends as S_FALSE below, because an object was
        // made but didn't answer as expected.
        hr = policy.Get()->get_CurrentProfileTypes(&lMask);
    }
    std::vector<std::wstring> log;
    const bool fLogged = SUCCEEDED(Standin::ReadLog(strState, &log)) && !log.empty();
    // The check's own files; a leftover only costs a few bytes in scratch.
    ::DeleteFileW(strState.c_str());
    ::DeleteFileW((strState + L".log").c_str());
    if (SUCCEEDED(hr) && lMask == kMarkerMask && fLogged)
    {
        *pstrWhat = L"the stand-in answered";
        return S_OK;
    }
    *pstrWhat = L"the object is not the stand-in (it did not report the check's state)";
    return S_FALSE;
}
