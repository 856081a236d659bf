// The administrators' fence as exclset enforces it, with the machine's policy
// written as Group Policy writes it: an off only for a connection of an
// adapter whose description the policy allows, an on always, and a policy that
// cannot be read refuses every off. The templates shipped for Group Policy
// are read too: they must write exactly what the program reads.
//
// These tests write HKLM, which every test of the build tree's prefix reads:
// they run alone (RUN_SERIAL), and each leaves no policy behind. Under Wine an
// adapter's description and its connection name are both the interface's
// name: "lo" is always there.

#include <gtest/gtest.h>

#include <msxml2.h>

#include <string>
#include <vector>

#include "ComHolders.h"
#include "Contract.h"
#include "ExclsetRun.h"
#include "Fence.h"
#include "Platform.h"
#include "Scratch.h"
#include "TestPaths.h"
#include "TraceViewer.h"
#include "MachinePolicy.h"

namespace
{
constexpr wchar_t kAdapter[] = L"lo";

class ExclsetFenceTest : public MachinePolicy::CPolicyTest
{
protected:
    void SetUp() override
    {
        if (!IsWine())
            GTEST_SKIP() << "relies on Wine's adapter lo, whose description is its connection name; "
                            "on Windows ExclsetFenceWindowsTest uses the machine's own adapters";
        MachinePolicy::CPolicyTest::SetUp();
    }
};

Standin::CState NothingListed()
{
    Standin::CState state;
    state.lMask = Contract::kPublic | Contract::kPrivate;
    state.ListOf(Contract::kPublic) = Names({});
    state.ListOf(Contract::kPrivate) = Names({});
    return state;
}

// exclset's own enforcement, as a host that does not use the library meets
// it: the library asks the fence before it starts exclset, and would refuse
// first. The names here are ASCII, the name file's bytes as written.
DWORD RunOwnSet(CExclsetRun& run, const std::wstring& strName, bool fOn)
{
    EXPECT_TRUE(run.WriteNameFile(std::string(strName.begin(), strName.end())));
    return run.Run(fOn ? L"1" : L"0");
}

bool AnyPut(const std::vector<std::wstring>& log)
{
    for (const auto& strLine : log)
        if (strLine.rfind(L"put ", 0) == 0)
            return true;
    return false;
}

enum class EPolicyKind
{
    None,
    List,
    String, //!< REG_SZ: no template writes it
};

struct CFenceCase
{
    const char* pszWhat;
    EPolicyKind kind;
    std::vector<std::wstring> patterns;
    const wchar_t* pszName;
    bool fOn;
    DWORD dwExit;
};

TEST_F(ExclsetFenceTest, AnOffIsMadeOnlyWhereThePolicyAllowsIt)
{
    const CFenceCase cases[] = {
        {"no policy", EPolicyKind::None, {}, L"N", false, 0},
        {"the adapter's description", EPolicyKind::List, {kAdapter}, kAdapter, false, 0},
        {"a pattern, another case", EPolicyKind::List, {L"eth*", L"L?"}, kAdapter, false, 0},
        {"no pattern matches", EPolicyKind::List, {L"eth*", L"l"}, kAdapter, false, Contract::kExitRefusedByFence},
        {"no adapter has that name", EPolicyKind::List, {L"*"}, L"N", false, Contract::kExitRefusedByFence},
        {"the name compared as the lists compare", EPolicyKind::List, {L"*"}, L"LO", false,
         Contract::kExitRefusedByFence},
        {"an empty list", EPolicyKind::List, {}, kAdapter, false, Contract::kExitRefusedByFence},
        {"a value of another type", EPolicyKind::String, {kAdapter}, kAdapter, false, Contract::kExitRefusedByFence},
        {"an on under an empty list", EPolicyKind::List, {}, kAdapter, true, 0},
        {"an on under an unreadable policy", EPolicyKind::String, {kAdapter}, kAdapter, true, 0},
    };
    for (const CFenceCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        MachinePolicy::Remove();
        if (c.kind == EPolicyKind::List)
            MachinePolicy::WriteList(c.patterns);
        else if (c.kind == EPolicyKind::String)
            MachinePolicy::Write(Contract::kFencePolicyKey, Contract::kFencePolicyValue, REG_SZ, c.patterns[0] + L'\0');

        CExclsetRun run;
        Standin::CState state = NothingListed();
        if (c.fOn)
            state.ListOf(Contract::kPublic) = Names({c.pszName});
        run.SetState(state);
        EXPECT_EQ(RunOwnSet(run, c.pszName, c.fOn), c.dwExit);
        EXPECT_FALSE(FileExists(run.NameFilePath()));
        const bool fRefused = c.dwExit == Contract::kExitRefusedByFence;
        EXPECT_EQ(AnyPut(run.Log()), !fRefused) << "a refused off wrote a list, or a made one did not";
        const std::vector<std::wstring> expected =
            fRefused || c.fOn ? std::vector<std::wstring>() : std::vector<std::wstring>({c.pszName});
        EXPECT_EQ(Standin::Render(run.State().ListOf(Contract::kPublic)), Standin::Render(Names(expected)));
    }
}

// The refusal says why in its trace line: here, that the policy could not be
// read. (Its event: ExclsetAuditTest.)
TEST_F(ExclsetFenceTest, ARefusalSaysWhyInItsTraceLine)
{
    MachinePolicy::Write(Contract::kFencePolicyKey, Contract::kFencePolicyValue, REG_DWORD, std::wstring(2, L'\0'));
    CTraceViewer viewer;
    CExclsetRun run;
    run.SetState(NothingListed());
    ASSERT_TRUE(run.WriteNameFile("lo"));
    ASSERT_TRUE(run.Start(L"0"));
    ASSERT_TRUE(CTraceViewer::PumpUntil(run.Child().Handle(), 60000));
    EXPECT_EQ(run.Child().Wait(0), Contract::kExitRefusedByFence);
    const std::vector<std::wstring> lines = viewer.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // After "dd/mm hh:mm:ss": the empty tag between two blanks, the message.
    EXPECT_EQ(lines[0].substr(14), L"  exclset: off refused by the administrators' fence, nothing written: "
                                   L"the policy AllowedAdapters could not be read, error=8007065d");
}

// IXMLDOMDocument2, which the toolchain's uuid library does not carry.
const IID kIidXmlDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

//! A template, loaded (well-formed or the test fails) with the policy
//! definitions' namespace as "p" for XPath.
class CTemplate
{
public:
    explicit CTemplate(const std::wstring& strPath)
    {
        CLSID clsid = {};
        EXPECT_EQ(::CLSIDFromProgID(L"Msxml2.DOMDocument.3.0", &clsid), S_OK);
        EXPECT_EQ(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, kIidXmlDocument2, m_pDocument.PutVoid()),
                  S_OK);
        if (!m_pDocument)
            return;
        m_pDocument->put_async(VARIANT_FALSE);
        CUniqueVariant varPath;
        VARIANT* pvarPath = varPath.Put();
        V_VT(pvarPath) = VT_BSTR;
        V_BSTR(pvarPath) = ::SysAllocString(strPath.c_str());
        VARIANT_BOOL bLoaded = VARIANT_FALSE;
        EXPECT_EQ(m_pDocument->load(varPath.Get(), &bLoaded), S_OK);
        m_fLoaded = bLoaded == VARIANT_TRUE;
        Property(L"SelectionLanguage", L"XPath");
        Property(L"SelectionNamespaces",
                 L"xmlns:p='http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions'");
    }

    bool Loaded() const { return m_fLoaded; }

    //! The attribute of the first node the path selects; "<none>" without one.
    std::wstring Attribute(const wchar_t* pszPath, const wchar_t* pszAttribute) const
    {
        CComPtrT<IXMLDOMElement> pElement = Element(pszPath);
        if (!pElement)
            return L"<none>";
        CUniqueBstr bstrName(::SysAllocString(pszAttribute));
        CUniqueVariant varValue;
        if (pElement->getAttribute(bstrName.Get(), varValue.Put()) != S_OK || varValue.Type() != VT_BSTR)
            return L"<none>";
        return V_BSTR(&varValue.Get());
    }

    std::wstring Text(const wchar_t* pszPath) const
    {
        CComPtrT<IXMLDOMElement> pElement = Element(pszPath);
        CUniqueBstr bstrText;
        if (!pElement || pElement->get_text(bstrText.Put()) != S_OK || !bstrText.Get())
            return L"<none>";
        return bstrText.Get();
    }

private:
    void Property(const wchar_t* pszName, const wchar_t* pszValue)
    {
        CUniqueBstr bstrName(::SysAllocString(pszName));
        CUniqueVariant varValue;
        VARIANT* pvarValue = varValue.Put();
        V_VT(pvarValue) = VT_BSTR;
        V_BSTR(pvarValue) = ::SysAllocString(pszValue);
        EXPECT_EQ(m_pDocument->setProperty(bstrName.Get(), varValue.Get()), S_OK);
    }

    CComPtrT<IXMLDOMElement> Element(const wchar_t* pszPath) const
    {
        CComPtrT<IXMLDOMElement> pElement;
        if (!m_pDocument)
            return pElement;
        CUniqueBstr bstrPath(::SysAllocString(pszPath));
        CComPtrT<IXMLDOMNode> pNode;
        if (m_pDocument->selectSingleNode(bstrPath.Get(), pNode.Put()) == S_OK && pNode)
            pNode->QueryInterface(IID_IXMLDOMElement, pElement.PutVoid());
        return pElement;
    }

    CComPtrT<IXMLDOMDocument2> m_pDocument;
    bool m_fLoaded = false;
};

constexpr wchar_t kPolicyPath[] = L"/p:policyDefinitions/p:policies/p:policy[@name='AllowedAdapters']";
constexpr wchar_t kListPath[] =
    L"/p:policyDefinitions/p:policies/p:policy[@name='AllowedAdapters']/p:elements/p:multiText";

// The templates name the key, the value and its type that the program reads,
// with the title the administrators look for; and what they write, the
// program obeys.
TEST_F(ExclsetFenceTest, TheTemplatesWriteWhatExclsetReads)
{
    CComApartment apartment(COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(SUCCEEDED(apartment.Result()));
    const CTemplate admx(CTestPath{L"exclfw.admx"});
    const CTemplate adml(CTestPath{L"exclfw.adml"});
    ASSERT_TRUE(admx.Loaded()) << "exclfw.admx is not well-formed XML";
    ASSERT_TRUE(adml.Loaded()) << "exclfw.adml is not well-formed XML";

    const std::wstring strKey = admx.Attribute(kPolicyPath, L"key");
    const std::wstring strValue = admx.Attribute(kListPath, L"valueName");
    EXPECT_EQ(strKey, ExclFw::Fence::kPolicyKey);
    EXPECT_EQ(strValue, ExclFw::Fence::kAllowedAdaptersValue);
    EXPECT_EQ(admx.Attribute(kPolicyPath, L"class"), L"Machine");
    // The policy itself writes no value of its own: Disabled leaves none.
    EXPECT_EQ(admx.Attribute(kPolicyPath, L"valueName"), L"<none>");
    const std::wstring strListId = admx.Attribute(kListPath, L"id");
    EXPECT_NE(strListId, L"<none>") << "no multiText element writes the list";

    EXPECT_EQ(admx.Attribute(kPolicyPath, L"displayName"), L"$(string.AllowedAdapters)");
    EXPECT_EQ(adml.Text(L"//p:stringTable/p:string[@id='AllowedAdapters']"),
              L"Adapters whose firewall may be switched off");
    EXPECT_EQ(admx.Attribute(kPolicyPath, L"presentation"), L"$(presentation.AllowedAdapters)");
    EXPECT_EQ(adml.Attribute(L"//p:presentationTable/p:presentation[@id='AllowedAdapters']/p:multiTextBox", L"refId"),
              strListId);

    // Enabled with a list, as Group Policy applies it: a REG_MULTI_SZ there.
    const struct
    {
        std::vector<std::wstring> patterns;
        DWORD dwExit;
    } applied[] = {{{L"eth*"}, Contract::kExitRefusedByFence}, {{L"eth*", L"lo"}, 0}};
    for (const auto& a : applied)
    {
        MachinePolicy::Remove();
        MachinePolicy::WriteList(strKey.c_str(), strValue.c_str(), a.patterns);
        CExclsetRun run;
        run.SetState(NothingListed());
        EXPECT_EQ(RunOwnSet(run, kAdapter, false), a.dwExit) << a.patterns.size() << " patterns";
    }
    // Disabled or not configured: no value, the fence down.
    MachinePolicy::Remove();
    CExclsetRun run;
    run.SetState(NothingListed());
    EXPECT_EQ(RunOwnSet(run, L"N", false), 0u);
}
} // namespace
