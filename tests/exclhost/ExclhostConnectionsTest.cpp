// The machine's connections as the library lists them, against the
// platform's interface table read another way.

// In this order: iphlpapi.h declares the interface table only after ws2ipdef.h.
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Connections.h"

using namespace ExclHostImpl; // the library's internals, under test

namespace
{
struct CFreeMibTable
{
    void operator()(PMIB_IF_TABLE2 pTable) const { ::FreeMibTable(pTable); }
};

struct CInterfaceRow
{
    std::wstring strAlias;
    std::wstring strDescription;
    ULONG ulType = 0;
    bool fUp = false;
};

// The interface table by LUID, without the filter interfaces: those are
// layers a driver stacks on an adapter, not connections of their own.
HRESULT ReadInterfaceTable(std::map<ULONG64, CInterfaceRow>* pRows)
{
    PMIB_IF_TABLE2 pRaw = nullptr;
    const DWORD dwError = ::GetIfTable2(&pRaw);
    if (dwError != NO_ERROR)
        return HRESULT_FROM_WIN32(dwError);
    const std::unique_ptr<MIB_IF_TABLE2, CFreeMibTable> table(pRaw);
    for (ULONG i = 0; i < table->NumEntries; ++i)
    {
        const MIB_IF_ROW2& row = table->Table[i];
        if (row.InterfaceAndOperStatusFlags.FilterInterface)
            continue;
        (*pRows)[row.InterfaceLuid.Value] = {row.Alias, row.Description, row.Type, row.OperStatus == IfOperStatusUp};
    }
    return S_OK;
}

std::wstring AliasOf(ULONG64 ullLuid)
{
    NET_LUID luid;
    luid.Value = ullLuid;
    wchar_t szAlias[NDIS_IF_MAX_STRING_SIZE + 1] = L"";
    const DWORD dwError = ::ConvertInterfaceLuidToAlias(&luid, szAlias, sizeof szAlias / sizeof szAlias[0]);
    EXPECT_EQ(dwError, static_cast<DWORD>(NO_ERROR)) << "LUID " << ullLuid;
    return szAlias;
}

std::string Shown(const std::vector<CConnection>& connections)
{
    std::string str;
    for (const CConnection& connection : connections)
        str += "\n  " + testing::PrintToString(connection.strName) + " " +
               testing::PrintToString(connection.strDescription) + " " +
               "type " + std::to_string(connection.ulIfType) +
               (connection.fUp ? " up" : " down");
    return str;
}

std::vector<CConnection> ListOrFail(ULONG cbFirstTry = Connections::kFirstBufferBytes)
{
    std::vector<CConnection> connections;
    EXPECT_EQ(Connections::List(&connections, cbFirstTry), S_OK) << "first try " << cbFirstTry << " bytes";
    return connections;
}
} // namespace

// Every interface the platform's table holds is listed once, with the alias,
// description, type and state the table gives it, and the name is the alias
// the platform converts its LUID to.
TEST(ExclhostConnectionsTest, ListIsThePlatformsInterfaceTable)
{
    std::map<ULONG64, CInterfaceRow> rows;
    ASSERT_EQ(ReadInterfaceTable(&rows), S_OK);
    const std::vector<CConnection> connections = ListOrFail();
    if (rows.empty())
        GTEST_SKIP() << "the platform lists no interface here";
    SCOPED_TRACE("listed:" + Shown(connections));

    std::map<ULONG64, int> seen;
    for (const CConnection& connection : connections)
    {
        ++seen[connection.ullLuid];
        const auto it = rows.find(connection.ullLuid);
        ASSERT_NE(it, rows.end()) << "not in the interface table: " << testing::PrintToString(connection.strName);
        const CInterfaceRow& row = it->second;
        EXPECT_EQ(connection.strName, row.strAlias);
        EXPECT_EQ(connection.strName, AliasOf(connection.ullLuid));
        EXPECT_EQ(connection.strDescription, row.strDescription) << testing::PrintToString(connection.strName);
        EXPECT_EQ(connection.ulIfType, row.ulType) << testing::PrintToString(connection.strName);
        EXPECT_EQ(connection.fUp, row.fUp) << testing::PrintToString(connection.strName);
        EXPECT_FALSE(connection.strName.empty());
    }
    for (const auto& entry : rows)
        EXPECT_EQ(seen[entry.first], 1) << "listed other than once: " << testing::PrintToString(entry.second.strAlias);
}

// A first buffer too small for even one entry grows to what the platform asks
// for, and the list comes out the same.
TEST(ExclhostConnectionsTest, BufferGrowsToTheWholeList)
{
    const std::vector<CConnection> expected = ListOrFail();
    for (ULONG cbFirstTry : {0UL, 1UL, 64UL})
    {
        const std::vector<CConnection> connections = ListOrFail(cbFirstTry);
        ASSERT_EQ(connections.size(), expected.size()) << "first try " << cbFirstTry << " bytes";
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(connections[i].ullLuid, expected[i].ullLuid) << "first try " << cbFirstTry << ", entry " << i;
            EXPECT_EQ(connections[i].strName, expected[i].strName) << "first try " << cbFirstTry << ", entry " << i;
        }
    }
}
