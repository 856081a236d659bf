#include "PolicyRead.h"

#include <netfw.h>

#include <memory>
#include <new>
#include <utility>

#include "ComHolders.h"
#include "ExclusionList.h"
#include "LastErrorResult.h"
#include "PolicyGuids.h"
#include "UniqueHandle.h"

namespace ExclHostImpl
{
static_assert(EXCLHOST_PROFILE_PUBLIC == NET_FW_PROFILE2_PUBLIC && EXCLHOST_PROFILE_PRIVATE == NET_FW_PROFILE2_PRIVATE &&
                  EXCLHOST_PROFILE_DOMAIN == NET_FW_PROFILE2_DOMAIN,
              "the header's profile bits are the firewall's");
static_assert(EXCLHOST_MODIFY_STATE_OK == NET_FW_MODIFY_STATE_OK &&
                  EXCLHOST_MODIFY_STATE_GP_OVERRIDE == NET_FW_MODIFY_STATE_GP_OVERRIDE &&
                  EXCLHOST_MODIFY_STATE_INBOUND_BLOCKED == NET_FW_MODIFY_STATE_INBOUND_BLOCKED,
              "the header's modify states are the firewall's");

namespace
{
HRESULT ReadEntries(const VARIANT& varList, std::vector<CEntrySnapshot>* pEntries)
{
    return ExclFw::ExclusionList::ForEachEntry(varList, [pEntries](const VARIANT& varEntry) {
        CEntrySnapshot entry;
        entry.wVarType = V_VT(&varEntry);
        const BSTR bstr = entry.wVarType == VT_BSTR ? V_BSTR(&varEntry) : nullptr;
        if (bstr)
            entry.strName.assign(bstr, ::SysStringLen(bstr));
        pEntries->push_back(std::move(entry));
        return S_OK;
    });
}

void ReadList(INetFwPolicy2* pPolicy, CListSnapshot* pList)
{
    CUniqueVariant varList;
    pList->hrList = pPolicy->get_ExcludedInterfaces(static_cast<NET_FW_PROFILE_TYPE2>(pList->lProfileType),
                                                    varList.Put());
    if (SUCCEEDED(pList->hrList))
        pList->hrList = ReadEntries(varList.Get(), &pList->entries);
    if (FAILED(pList->hrList))
        pList->entries.clear(); // a list read in part is no list
}

HRESULT ReadOnThisThread(CPolicySnapshot* pSnapshot)
{
    // This thread is the library's own: its apartment is no host's.
    CComApartment apartment(COINIT_MULTITHREADED);
    HRESULT hr = apartment.Result();
    if (FAILED(hr))
        return hr;
    CComPtrT<INetFwPolicy2> pPolicy;
    hr = ::CoCreateInstance(kClsidNetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, kIidINetFwPolicy2, pPolicy.PutVoid());
    if (FAILED(hr))
        return hr;
    hr = pPolicy->get_CurrentProfileTypes(&pSnapshot->lCurrentProfileTypes);
    if (FAILED(hr))
        return hr;
    for (size_t i = 0; i < kProfileCount; ++i)
    {
        pSnapshot->lists[i].lProfileType = g_ProfileTable[i].lType;
        ReadList(pPolicy.Get(), &pSnapshot->lists[i]);
    }
    // Whether the lists decide at all; a policy object without the property
    // still gives its lists.
    NET_FW_MODIFY_STATE modifyState = NET_FW_MODIFY_STATE_OK;
    pSnapshot->hrModifyState = pPolicy->get_LocalPolicyModifyState(&modifyState);
    if (SUCCEEDED(pSnapshot->hrModifyState))
        pSnapshot->lModifyState = modifyState;
    return S_OK;
}

// What the caller and the reading thread share: whichever lets go last frees it.
struct CPolicyJob
{
    LONG cRefs = 2;
    HMODULE hModule = nullptr; // the thread's reference on the library's module
    HRESULT hr = E_UNEXPECTED;
    CPolicySnapshot snapshot;
};

void ReleaseJob(CPolicyJob* pJob)
{
    if (::InterlockedDecrement(&pJob->cRefs) == 0)
        delete pJob;
}

DWORD WINAPI PolicyThread(LPVOID pvJob)
{
    auto* pJob = static_cast<CPolicyJob*>(pvJob);
    const HMODULE hModule = pJob->hModule;
    try
    {
        pJob->hr = ReadOnThisThread(&pJob->snapshot);
    }
    catch (const std::bad_alloc&)
    {
        pJob->hr = E_OUTOFMEMORY;
    }
    catch (...)
    {
        pJob->hr = E_UNEXPECTED;
    }
    ReleaseJob(pJob);
    // A host may have given up waiting and unloaded the library: only now may
    // the code this thread runs go away.
    ::FreeLibraryAndExitThread(hModule, 0);
}
} // namespace

HRESULT ReadPolicySnapshot(DWORD dwTimeoutMs, CPolicySnapshot* pSnapshot)
{
    std::unique_ptr<CPolicyJob> pNewJob(new (std::nothrow) CPolicyJob);
    if (!pNewJob)
        return E_OUTOFMEMORY;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&PolicyThread),
                              &pNewJob->hModule))
        return LastErrorResult();
    CUniqueHandle hThread(::CreateThread(nullptr, 0, PolicyThread, pNewJob.get(), 0, nullptr));
    if (!hThread)
    {
        const HRESULT hr = LastErrorResult();
        ::FreeLibrary(pNewJob->hModule); // the reference the thread would have dropped; it only counts down
        return hr;
    }
    // From here the job's two counted references, this one and the thread's, own it.
    CPolicyJob* const pJob = pNewJob.release();
    HRESULT hr = S_OK;
    switch (::WaitForSingleObject(hThread.Get(), dwTimeoutMs))
    {
    case WAIT_OBJECT_0:
        hr = pJob->hr;
        if (SUCCEEDED(hr))
            *pSnapshot = std::move(pJob->snapshot);
        break;
    case WAIT_TIMEOUT:
        hr = EXCLHOST_E_POLICY_TIMEOUT;
        break;
    default:
        hr = LastErrorResult();
        break;
    }
    ReleaseJob(pJob);
    return hr;
}
} // namespace ExclHostImpl
