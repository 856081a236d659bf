// Thousands of random requests in one connection, each reply checked against
// the record model and the stand-in's lists.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ProbeClient.h"
#include "ProbeModel.h"
#include "ProbeRun.h"

namespace
{
constexpr unsigned kSeed = 20261218;
constexpr int kRequests = 3000;

const std::vector<std::wstring> kListed = {L"A", L"", L"Office LAN", L"office lan 2", L"B\nC",
                                           std::wstring(66, L'W'), L"\u00E9t\u00E9"};

// Requests mix raw random bytes with listed names and near misses, cut at a
// random length, so that short requests keep meeting the previous reply.
std::string RandomRequest(std::mt19937& random)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::string strBytes(sizeof(FirewallPipeMessage), '\0');
    for (char& ch : strBytes)
        ch = static_cast<char>(byte(random));

    const int iShape = std::uniform_int_distribution<int>(0, 3)(random);
    if (iShape != 0)
    {
        std::wstring strName = kListed[std::uniform_int_distribution<size_t>(0, kListed.size() - 1)(random)];
        if (iShape == 2 && !strName.empty())
            strName.back() = static_cast<wchar_t>(strName.back() ^ 0x20); // a near miss
        if (strName.size() < kConnectionChars)
            strName.push_back(L'\0');
        strBytes.replace(4, strName.size() * sizeof(WCHAR),
                         reinterpret_cast<const char*>(strName.data()), strName.size() * sizeof(WCHAR));
    }
    const size_t cb = std::uniform_int_distribution<size_t>(1, sizeof(FirewallPipeMessage))(random);
    strBytes.resize(cb);
    return strBytes;
}

TEST(exclprobe, RandomRequestsInOneConnectionGetTheExpectedReplies)
{
    Standin::CState state;
    state.lMask = 4 | 2;
    state.ListOf(4) = Names({kListed[0], kListed[1], kListed[2]});
    state.ListOf(2) = Names({kListed[3], kListed[4], kListed[5], kListed[6]});
    state.ListOf(1) = Names({L"Domain only"});

    CProbeRun run(true);
    run.SetState(state);
    ASSERT_TRUE(run.Start());
    CProbeClient client;
    ASSERT_EQ(client.Open(), static_cast<DWORD>(ERROR_SUCCESS));

    std::mt19937 random(kSeed);
    CRecordModel record;
    int cOff = 0;
    for (int i = 0; i < kRequests; ++i)
    {
        const std::string strRequest = RandomRequest(random);
        record.Read(strRequest);
        const bool fOn = !IsListedInCurrentProfile(state, record.Name());
        record.Answer(S_OK, fOn);
        cOff += fOn ? 0 : 1;

        const std::string strReply = client.Ask(strRequest);
        ASSERT_EQ(strReply, record.Bytes()) << "request " << i << " of " << strRequest.size()
                                            << " bytes, seed " << kSeed;
    }
    // The mix must have exercised both answers.
    EXPECT_GT(cOff, kRequests / 10);
    EXPECT_LT(cOff, kRequests - kRequests / 10);

    client.Close();
    EXPECT_EQ(run.WaitExit(), 0u);
}
} // namespace
