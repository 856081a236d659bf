#include "PolicyFixture.h"

#include <functional>
#include <thread>

#include "TestPaths.h"

void PolicyTest::SetUp()
{
    ASSERT_HRESULT_SUCCEEDED(m_apartment.Result());
    ASSERT_HRESULT_SUCCEEDED(Standin::Reset(m_strState));
}

HRESULT PolicyTest::Create(INetFwPolicy2Ptr& pPolicy)
{
    // operator& of the smart pointer releases what it held and gives its slot
    return ::CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2,
                              reinterpret_cast<void**>(&pPolicy));
}

INetFwPolicy2Ptr PolicyTest::CreateOrFail()
{
    INetFwPolicy2Ptr pPolicy;
    const HRESULT hr = Create(pPolicy);
    EXPECT_EQ(hr, S_OK) << "is the stand-in registered in this prefix?";
    return pPolicy;
}

void PolicyTest::Store(const Standin::CState& state)
{
    ASSERT_HRESULT_SUCCEEDED(Standin::Save(m_strState, state));
}

Standin::CState PolicyTest::Stored()
{
    Standin::CState state;
    EXPECT_HRESULT_SUCCEEDED(Standin::Load(m_strState, &state));
    return state;
}

std::vector<std::wstring> PolicyTest::Log()
{
    std::vector<std::wstring> lines;
    EXPECT_HRESULT_SUCCEEDED(Standin::ReadLog(m_strState, &lines));
    return lines;
}

void PolicyTest::ClearLog() { ASSERT_HRESULT_SUCCEEDED(Standin::ClearLog(m_strState)); }

DWORD PolicyTest::RunTool(const std::wstring& strArgs)
{
    CChildProcess tool;
    if (!tool.Start(kFwstatePath, L"fwstate " + strArgs))
        return kNoExit;
    return tool.Wait();
}

std::wstring Describe(const VARIANT& var)
{
    if (V_VT(&var) == VT_EMPTY)
        return L"empty";
    if (V_VT(&var) != (VT_ARRAY | VT_VARIANT) || !V_ARRAY(&var))
        return Standin::RenderVarType(V_VT(&var));
    SAFEARRAY* psa = V_ARRAY(&var);
    if (::SafeArrayGetDim(psa) != 1)
        return L"<dims=" + std::to_wstring(::SafeArrayGetDim(psa)) + L">";

    LONG lLower = 0;
    LONG lUpper = -1;
    EXPECT_HRESULT_SUCCEEDED(::SafeArrayGetLBound(psa, 1, &lLower));
    EXPECT_HRESULT_SUCCEEDED(::SafeArrayGetUBound(psa, 1, &lUpper));
    std::wstring strOut = L"[lb=" + std::to_wstring(lLower);
    for (LONG i = lLower; i <= lUpper; ++i)
    {
        CUniqueVariant varElement;
        EXPECT_HRESULT_SUCCEEDED(::SafeArrayGetElement(psa, &i, varElement.Put()));
        if (varElement.Type() == VT_BSTR)
        {
            BSTR bstr = V_BSTR(&varElement.Get());
            strOut += L" " + Standin::RenderString(std::wstring(bstr, ::SysStringLen(bstr)));
        }
        else if (varElement.Type() == VT_I4)
            strOut += L" i4:" + std::to_wstring(V_I4(&varElement.Get()));
        else
            strOut += L" " + Standin::RenderVarType(varElement.Type());
    }
    return strOut + L"]";
}

void MakeList(const std::vector<std::wstring>& names, CUniqueVariant* pvar, LONG lLowerBound)
{
    SAFEARRAYBOUND bound = {static_cast<ULONG>(names.size()), lLowerBound};
    CUniqueSafeArray array(::SafeArrayCreate(VT_VARIANT, 1, &bound));
    ASSERT_NE(array.Get(), nullptr);
    for (size_t i = 0; i < names.size(); ++i)
    {
        CUniqueVariant varName;
        V_VT(varName.AddressOf()) = VT_BSTR;
        V_BSTR(varName.AddressOf()) = ::SysAllocStringLen(names[i].data(), static_cast<UINT>(names[i].size()));
        LONG lIndex = lLowerBound + static_cast<LONG>(i);
        ASSERT_HRESULT_SUCCEEDED(::SafeArrayPutElement(array.Get(), &lIndex, varName.AddressOf()));
    }
    pvar->SetArray(array.Release());
}

void RunOnThread(DWORD dwCoInit, const std::function<void()>& fn)
{
    std::thread thread([&] {
        if (dwCoInit == kNoCom)
        {
            fn();
            return;
        }
        CComApartment apartment(dwCoInit);
        ASSERT_HRESULT_SUCCEEDED(apartment.Result());
        fn();
    });
    thread.join();
}
