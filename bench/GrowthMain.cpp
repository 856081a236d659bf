// bench_growth: how the cost of a query (CFirewall::IsInterfaceFirewallOn for
// a name in no list, so every entry is compared) and of a turn (off, then on
// again: read, rebuild, write) grows with the length of the list, from 1 to
// 10,000 entries. In process, against the stand-in in memory mode with one
// current profile; the lists are set through a second policy object, which
// shares the stand-in's in-memory state with the one CFirewall holds.
//
//   bench_growth [batches]

#include <windows.h>
#include <netfw.h>

#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "BenchArgs.h"
#include "BenchClock.h"
#include "BenchLists.h"
#include "BenchStats.h"
#include "BenchTable.h"
#include "ComHolders.h"
#include "Firewall.h"
#include "ListVariant.h"
#include "ProgramFolder.h"

namespace
{
constexpr long kProfile = NET_FW_PROFILE2_PUBLIC;
const size_t kLengths[] = {1, 10, 100, 1000, 10000};
// Enough calls per batch that a batch of the short lists is not all clock.
constexpr size_t kEntriesPerBatch = 50000;

struct CGrowth
{
    size_t cEntries;
    CSamples queryUs;
    CSamples turnUs;
    CSamples getUs; // the stand-in's share: one get_ExcludedInterfaces, list freed
};

// The profile's list becomes exactly these names.
HRESULT SetList(INetFwPolicy2* pPolicy, const std::vector<std::wstring>& names)
{
    CUniqueVariant varList;
    const HRESULT hr = Standin::MakeListVariant(Standin::Names(names), varList.Put());
    if (FAILED(hr))
        return hr;
    return pPolicy->put_ExcludedInterfaces(static_cast<NET_FW_PROFILE_TYPE2>(kProfile), varList.Get());
}

// Microseconds per call over one batch of cCalls; false when a call failed.
template <typename TCall>
bool TimeBatch(size_t cCalls, TCall fnCall, CSamples* pUs)
{
    const double dStart = BenchNow();
    for (size_t i = 0; i < cCalls; ++i)
    {
        if (!fnCall())
            return false;
    }
    pUs->Add((BenchNow() - dStart) * 1e6 / static_cast<double>(cCalls));
    return true;
}

// One batch of each kind of call at the growth's list length.
bool MeasureBatch(CFirewall* pFirewall, INetFwPolicy2* pSetter, BSTR bstrName, CGrowth* pGrowth)
{
    const size_t cEntries = pGrowth->cEntries;
    if (FAILED(SetList(pSetter, BenchNames(L"Bench Other", cEntries))))
    {
        BenchTable::Note(L"cannot set a list of %u entries", static_cast<unsigned>(cEntries));
        return false;
    }
    const size_t cCalls = cEntries >= kEntriesPerBatch / 5 ? 5 : kEntriesPerBatch / cEntries;

    auto fnQuery = [&] {
        VARIANT_BOOL bOn = VARIANT_FALSE;
        return pFirewall->IsInterfaceFirewallOn(bstrName, &bOn) == S_OK && bOn == VARIANT_TRUE;
    };
    // Off then on: the list grows by the name and shrinks back, so every
    // call writes and every pair starts from the same list.
    bool fOff = true;
    auto fnTurn = [&] {
        const HRESULT hr =
            pFirewall->InterfaceFirewallTurn(bstrName, kProfile, fOff ? VARIANT_FALSE : VARIANT_TRUE);
        fOff = !fOff;
        return hr == S_OK;
    };
    auto fnGet = [&] {
        CUniqueVariant varList;
        return SUCCEEDED(
            pSetter->get_ExcludedInterfaces(static_cast<NET_FW_PROFILE_TYPE2>(kProfile), varList.Put()));
    };
    if (!TimeBatch(cCalls, fnQuery, &pGrowth->queryUs) || !TimeBatch(cCalls * 2, fnTurn, &pGrowth->turnUs) ||
        !TimeBatch(cCalls, fnGet, &pGrowth->getUs))
    {
        BenchTable::Note(L"a call failed with %u entries", static_cast<unsigned>(cEntries));
        return false;
    }
    return true;
}

void PrintFigures(const std::vector<CGrowth>& growth)
{
    for (const CGrowth& g : growth)
    {
        const double dEntries = static_cast<double>(g.cEntries);
        const std::wstring strSubject = BenchTable::Format(L"%u entries", static_cast<unsigned>(g.cEntries));
        const double dQuery = g.queryUs.Median();
        const double dGet = g.getUs.Median();
        BenchTable::Row(L"growth: query, us", strSubject.c_str(), g.queryUs, 2,
                        BenchTable::Format(L"%.0f ns/entry", dQuery * 1e3 / dEntries));
        BenchTable::Row(L"growth: turn, us", strSubject.c_str(), g.turnUs, 2,
                        BenchTable::Format(L"%.0f ns/entry", g.turnUs.Median() * 1e3 / dEntries));
        BenchTable::Row(L"growth: the stand-in's get alone, us", strSubject.c_str(), g.getUs, 2,
                        BenchTable::Format(L"%.0f ns/entry; query less get: %.0f ns/entry",
                                           dGet * 1e3 / dEntries, (dQuery - dGet) * 1e3 / dEntries));
    }
    // Linear growth: the cost per entry settles once the fixed part is spread
    // thin. Batch by batch, since the lengths take turns in each.
    auto fnLinearity = [](const CSamples& longer, const CSamples& shorter) {
        CSamples perBatch = PerRoundRatios(longer, shorter);
        CSamples perEntry;
        for (size_t i = 0; i < perBatch.Count(); ++i)
            perEntry.Add(perBatch.At(i) / 10.0); // ten times the entries
        return BenchTable::Ratio(perEntry, 2, L"batches");
    };
    const CGrowth& g100 = growth[2];
    const CGrowth& g1000 = growth[3];
    const CGrowth& g10000 = growth[4];
    BenchTable::Row(L"growth: linearity", L"query", L"-", L"-",
                    L"per entry, 10000 vs 1000: " + fnLinearity(g10000.queryUs, g1000.queryUs) +
                        L"; 1000 vs 100: " + fnLinearity(g1000.queryUs, g100.queryUs));
    BenchTable::Row(L"growth: linearity", L"turn", L"-", L"-",
                    L"per entry, 10000 vs 1000: " + fnLinearity(g10000.turnUs, g1000.turnUs) +
                        L"; 1000 vs 100: " + fnLinearity(g1000.turnUs, g100.turnUs));
}

int Run(int cBatches)
{
    const CProgramFolder folder(EStandinMode::Memory);
    folder.SetState(BenchState(kProfile, {}));

    CComApartment apartment(COINIT_APARTMENTTHREADED);
    if (FAILED(apartment.Result()))
        return 1;
    INetFwPolicy2* pSetter = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2,
                                  reinterpret_cast<void**>(&pSetter))))
    {
        BenchTable::Note(L"no policy object: is the stand-in registered?");
        return 1;
    }
    CUniqueBstr bstrName(::SysAllocString(L"Bench LAN"));
    if (!bstrName.Get())
        return 1;
    std::vector<CGrowth> growth;
    for (size_t cEntries : kLengths)
        growth.push_back(CGrowth{cEntries, {}, {}, {}});
    bool fOk = true;
    {
        // The lengths take turns batch by batch, so that a busy moment of the
        // machine falls on all of them alike.
        CFirewall firewall;
        for (int b = 0; fOk && b < cBatches; ++b)
        {
            for (size_t i = 0; fOk && i < growth.size(); ++i)
                fOk = MeasureBatch(&firewall, pSetter, bstrName.Get(), &growth[i]);
        }
    }
    pSetter->Release();
    if (!fOk)
        return 1;
    PrintFigures(growth);
    return 0;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    int cBatches = 0;
    if (!CountArgument(argc, argv, 1, 11, 1, &cBatches))
        return UsageError(L"bench_growth [batches]");
    return Run(cBatches);
}
