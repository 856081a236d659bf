// bench_platform: the platform calls of one exclset run, in the same order,
// and nothing of ours around them: the floor that exclset's start-to-exit
// time is held against. Started like exclset, with one token ("0" puts the
// name file's connection into each current profile's list, anything else
// takes it out), beside a "connect name.dat" of its own. Exit status 0 when
// every call succeeded, 1 otherwise, so that the driver knows the run counted.

#include <windows.h>
#include <netfw.h>
#include <oleauto.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "DbsViewerContract.h"
#include "NameFileProtocol.h"
#include "ProfileTypes.h"

namespace
{
constexpr size_t kNameBytes = NameFileProtocol::kNameBufferBytes;
constexpr size_t kPathChars = 255; // the set tool's path buffer

// The trace sink's search for a viewer, made by exclset at start-up and at exit.
void LookForViewer()
{
    HWND hViewer = ::FindWindowW(DbsViewer::kWindowClass, nullptr);
    // Only the cost of the lookup is measured; the list box is not used.
    if (hViewer)
        static_cast<void>(::GetDlgItem(hViewer, DbsViewer::kListId));
}

// The name file: path beside the program, one line read, file deleted.
bool ReadNameFile(char (&szName)[kNameBytes])
{
    WCHAR szPath[kPathChars] = {};
    const DWORD cch = ::GetModuleFileNameW(nullptr, szPath, kPathChars);
    WCHAR* pszSlash = wcsrchr(szPath, L'\\');
    if (cch == 0 || cch >= kPathChars || !pszSlash)
        return false;
    wcscpy(pszSlash + 1, NameFileProtocol::kFileName); // the driver's folder is short
    FILE* pFile = _wfopen(szPath, L"r+t");
    if (!pFile)
        return false;
    const bool fRead = fgets(szName, static_cast<int>(kNameBytes), pFile) != nullptr;
    fclose(pFile);
    return fRead && ::DeleteFileW(szPath);
}

// One entry-by-entry pass over a list as read, as the firewall manager makes it.
bool IsListed(const VARIANT& varList, BSTR bstrName)
{
    if (V_VT(&varList) != (VT_ARRAY | VT_VARIANT))
        return false;
    SAFEARRAY* psa = V_ARRAY(&varList);
    VARTYPE vt = VT_EMPTY;
    LONG lLower = 0;
    LONG lUpper = -1;
    if (::SafeArrayGetDim(psa) != 1 || FAILED(::SafeArrayGetVartype(psa, &vt)) ||
        FAILED(::SafeArrayGetLBound(psa, 1, &lLower)) || FAILED(::SafeArrayGetUBound(psa, 1, &lUpper)))
        return false;
    bool fListed = false;
    for (LONG l = lLower; !fListed && l <= lUpper; ++l)
    {
        VARIANT varEntry;
        ::VariantInit(&varEntry);
        if (SUCCEEDED(::SafeArrayGetElement(psa, &l, &varEntry)) && V_VT(&varEntry) == VT_BSTR)
            fListed = ::VarBstrCmp(bstrName, V_BSTR(&varEntry), LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
        ::VariantClear(&varEntry);
    }
    return fListed;
}

// The new list: with the name appended, or without it; null when it cannot be
// built. The copies of the kept entries go unchecked: a failed one leaves an
// element that is no string, which the policy object refuses, so the run
// still ends with a failure status.
SAFEARRAY* Rebuild(const VARIANT& varList, BSTR bstrName, bool fAdd)
{
    SAFEARRAY* psaOld = V_VT(&varList) == (VT_ARRAY | VT_VARIANT) ? V_ARRAY(&varList) : nullptr;
    LONG lLower = 0;
    LONG lUpper = -1;
    if (psaOld)
    {
        ::SafeArrayGetLBound(psaOld, 1, &lLower); // shape checked by the read before
        ::SafeArrayGetUBound(psaOld, 1, &lUpper);
    }
    SAFEARRAY* psaNew = nullptr;
    if (fAdd)
    {
        if (!psaOld)
            psaNew = ::SafeArrayCreateVector(VT_VARIANT, 0, 1);
        else if (SUCCEEDED(::SafeArrayCopy(psaOld, &psaNew)))
        {
            SAFEARRAYBOUND bound = {static_cast<ULONG>(lUpper - lLower + 2), lLower};
            if (FAILED(::SafeArrayRedim(psaNew, &bound)))
            {
                ::SafeArrayDestroy(psaNew);
                return nullptr;
            }
        }
        if (!psaNew)
            return nullptr;
        VARIANT varName;
        V_VT(&varName) = VT_BSTR;
        V_BSTR(&varName) = ::SysAllocString(bstrName);
        LONG lIndex = lUpper + 1;
        const HRESULT hr =
            V_BSTR(&varName) ? ::SafeArrayPutElement(psaNew, &lIndex, &varName) : E_OUTOFMEMORY;
        ::VariantClear(&varName);
        if (FAILED(hr))
        {
            ::SafeArrayDestroy(psaNew);
            return nullptr;
        }
        return psaNew;
    }
    psaNew = ::SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(lUpper - lLower)); // one is the name
    LONG lNext = 0;
    for (LONG l = lLower; psaNew && l <= lUpper; ++l)
    {
        VARIANT varEntry;
        ::VariantInit(&varEntry);
        ::SafeArrayGetElement(psaOld, &l, &varEntry);
        if (V_VT(&varEntry) != VT_BSTR ||
            ::VarBstrCmp(bstrName, V_BSTR(&varEntry), LOCALE_USER_DEFAULT, 0) != VARCMP_EQ)
        {
            ::SafeArrayPutElement(psaNew, &lNext, &varEntry);
            ++lNext;
        }
        ::VariantClear(&varEntry);
    }
    return psaNew;
}

// Read, read again, rebuild, write: exclset's calls for a profile that changes.
bool Turn(INetFwPolicy2* pPolicy, long lProfile, BSTR bstrName, bool fAdd)
{
    const NET_FW_PROFILE_TYPE2 profile = static_cast<NET_FW_PROFILE_TYPE2>(lProfile);
    VARIANT varList;
    ::VariantInit(&varList);
    if (FAILED(pPolicy->get_ExcludedInterfaces(profile, &varList)))
        return false;
    const bool fListed = IsListed(varList, bstrName);
    ::VariantClear(&varList);
    if (fListed == fAdd)
        return false; // the driver alternates: every run must write
    if (FAILED(pPolicy->get_ExcludedInterfaces(profile, &varList)))
        return false;
    VARIANT varNew;
    V_VT(&varNew) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&varNew) = Rebuild(varList, bstrName, fAdd);
    ::VariantClear(&varList);
    const bool fWritten = V_ARRAY(&varNew) && SUCCEEDED(pPolicy->put_ExcludedInterfaces(profile, varNew));
    ::VariantClear(&varNew);
    return fWritten;
}

bool Run(int argc, wchar_t** argv)
{
    if (argc != 1)
        return false;
    const bool fAdd = _wtoi(argv[0]) == 0;
    char szName[kNameBytes] = {};
    if (!ReadNameFile(szName))
        return false;

    INetFwPolicy2* pPolicy = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2,
                                  reinterpret_cast<void**>(&pPolicy))))
        return false;

    bool fDone = false;
    WCHAR szWide[kNameBytes] = {};
    BSTR bstrName = nullptr;
    if (::MultiByteToWideChar(NameFileProtocol::kCodePage, 0, szName, -1, nullptr, 0) &&
        ::MultiByteToWideChar(NameFileProtocol::kCodePage, 0, szName, -1, szWide, kNameBytes))
        bstrName = ::SysAllocString(szWide);
    if (bstrName)
    {
        long lMask = 0;
        fDone = SUCCEEDED(pPolicy->get_CurrentProfileTypes(&lMask));
        for (const CProfileType& profile : g_ProfileTable)
        {
            if (fDone && (lMask & profile.lType))
                fDone = Turn(pPolicy, profile.lType, bstrName, fAdd);
        }
    }
    ::SysFreeString(bstrName);
    pPolicy->Release();
    return fDone;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    LookForViewer();
    const HRESULT hrCom = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const bool fDone = SUCCEEDED(hrCom) && Run(argc, argv);
    if (SUCCEEDED(hrCom))
        ::CoUninitialize();
    LookForViewer();
    return fDone ? 0 : 1;
}
