// Thousands of random requests in one connection, each reply checked against
// the record model and the stand-in's lists; and random traffic over many
// runs (message sizes from 0 to 4096 bytes, pauses, requests sent ahead of
// their replies, disconnects anywhere), after which every run must end by
// itself with status 0.

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "Contract.h"
#include "ProbeModel.h"
#include "ProbeRun.h"
#include "RawQueryPipe.h"
#include "ServerParameters.h"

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

TEST(ExclprobeFuzzTest, RandomRequestsInOneConnectionGetTheExpectedReplies)
{
    Standin::CState state;
    state.lMask = Contract::kPublic | Contract::kPrivate;
    state.ListOf(Contract::kPublic) = Names({kListed[0], kListed[1], kListed[2]});
    state.ListOf(Contract::kPrivate) = Names({kListed[3], kListed[4], kListed[5], kListed[6]});
    state.ListOf(Contract::kDomain) = Names({L"Domain only"});

    CProbeRun run(EStandinMode::Memory);
    run.SetState(state);
    ASSERT_TRUE(run.Start());
    CRawQueryPipe client;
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

// How a traffic run ends; the run's index picks it, so that every way is
// taken by several runs.
enum class EEnding
{
    Close,                  // between exchanges
    CloseWithRepliesUnread, // requests sent, replies not read: the worker is in its flush
    ZeroByteMessage,
    ZeroByteBehindRequests, // sent before the replies to the requests ahead of it are read
    Oversize,               // 141 bytes up to the pipe's buffer
    OversizeBeyondBuffer,   // past the pipe's buffer, up to 4096 bytes
};

constexpr EEnding kEndings[] = {EEnding::Close,           EEnding::CloseWithRepliesUnread,
                                EEnding::ZeroByteMessage, EEnding::ZeroByteBehindRequests,
                                EEnding::Oversize,        EEnding::OversizeBeyondBuffer};
constexpr int kTrafficRuns = 30;
constexpr unsigned kTrafficSeed = 20261219;
constexpr int kMaxBursts = 20;
constexpr size_t kMaxBurst = 3; // 3 * 140 bytes fit the pipe's buffer: sending never waits for the server
constexpr int kMaxPauseMs = 50;

class CTraffic
{
public:
    CTraffic(unsigned uSeed, const Standin::CState& state) : m_random(uSeed), m_state(state) {}

    //! Now and then, a pause of up to kMaxPauseMs.
    void MaybePause()
    {
        if (std::uniform_int_distribution<int>(0, 3)(m_random) == 0)
            ::Sleep(static_cast<DWORD>(std::uniform_int_distribution<int>(0, kMaxPauseMs)(m_random)));
    }

    int Between(int iLow, int iHigh) { return std::uniform_int_distribution<int>(iLow, iHigh)(m_random); }

    //! Sends 1 to kMaxBurst random requests back to back; their replies are due.
    void SendRequests(CRawQueryPipe* pClient)
    {
        const int cRequests = Between(1, static_cast<int>(kMaxBurst));
        for (int i = 0; i < cRequests; ++i)
        {
            const std::string strRequest = RandomRequest(m_random);
            m_record.Read(strRequest);
            m_record.Answer(S_OK, !IsListedInCurrentProfile(m_state, m_record.Name()));
            m_due.push_back(m_record.Bytes());
            ASSERT_EQ(pClient->Write(strRequest), static_cast<DWORD>(ERROR_SUCCESS))
                << "request of " << strRequest.size() << " bytes";
            ++m_cSent;
            MaybePause();
        }
    }

    //! Reads every reply that is due, byte for byte as the record model has it.
    void ReadReplies(CRawQueryPipe* pClient)
    {
        while (!m_due.empty())
        {
            MaybePause();
            std::string strReply;
            ASSERT_EQ(pClient->Receive(&strReply), static_cast<DWORD>(ERROR_SUCCESS))
                << "reply " << m_cAnswered;
            ASSERT_EQ(strReply, m_due.front()) << "reply " << m_cAnswered;
            m_due.pop_front();
            ++m_cAnswered;
        }
    }

    //! cb random bytes.
    std::string RandomBytes(size_t cb)
    {
        std::string strBytes(cb, '\0');
        for (char& ch : strBytes)
            ch = static_cast<char>(Between(0, 255));
        return strBytes;
    }

    size_t Sent() const { return m_cSent; }
    size_t Answered() const { return m_cAnswered; }

private:
    std::mt19937 m_random;
    Standin::CState m_state;
    CRecordModel m_record;
    std::deque<std::string> m_due;
    size_t m_cSent = 0;
    size_t m_cAnswered = 0;
};

// After a message that is not a request the server sends nothing more and
// lets go of the client, at once rather than after a wait.
void ExpectNoReply(CRawQueryPipe* pClient)
{
    std::string strReply;
    const DWORD dwResult = pClient->Receive(&strReply);
    EXPECT_NE(dwResult, static_cast<DWORD>(ERROR_SUCCESS)) << "a reply of " << strReply.size() << " bytes";
    EXPECT_NE(dwResult, static_cast<DWORD>(WAIT_TIMEOUT)) << "the server still holds the connection";
}

class ExclprobeFuzzTrafficTest : public ::testing::TestWithParam<int>
{
};

TEST_P(ExclprobeFuzzTrafficTest, EveryAnsweredRequestIsRightAndTheRunEndsWithStatusZero)
{
    const unsigned uSeed = kTrafficSeed + static_cast<unsigned>(GetParam());
    const EEnding ending = kEndings[GetParam() % (sizeof(kEndings) / sizeof(kEndings[0]))];
    SCOPED_TRACE(testing::Message() << "seed " << uSeed);

    Standin::CState state;
    state.lMask = static_cast<long>(uSeed % 8);
    state.ListOf(Contract::kPublic) = Names({kListed[0], kListed[1], kListed[2]});
    state.ListOf(Contract::kPrivate) = Names({kListed[3], kListed[4]});
    state.ListOf(Contract::kDomain) = Names({kListed[5], kListed[6]});
    CTraffic traffic(uSeed, state);

    CProbeRun run;
    run.SetState(state);
    ASSERT_TRUE(run.Start());
    traffic.MaybePause();
    CRawQueryPipe client;
    ASSERT_EQ(client.Open(), static_cast<DWORD>(ERROR_SUCCESS));

    const int cBursts = traffic.Between(0, kMaxBursts);
    for (int i = 0; i < cBursts; ++i)
    {
        traffic.MaybePause();
        ASSERT_NO_FATAL_FAILURE(traffic.SendRequests(&client));
        ASSERT_NO_FATAL_FAILURE(traffic.ReadReplies(&client));
    }

    traffic.MaybePause();
    switch (ending)
    {
    case EEnding::Close:
        break;
    case EEnding::CloseWithRepliesUnread:
        ASSERT_NO_FATAL_FAILURE(traffic.SendRequests(&client));
        traffic.MaybePause();
        break;
    case EEnding::ZeroByteMessage:
        ASSERT_EQ(client.Write(std::string()), static_cast<DWORD>(ERROR_SUCCESS));
        ExpectNoReply(&client);
        break;
    case EEnding::ZeroByteBehindRequests:
        ASSERT_NO_FATAL_FAILURE(traffic.SendRequests(&client));
        ASSERT_EQ(client.Write(std::string()), static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_NO_FATAL_FAILURE(traffic.ReadReplies(&client));
        ExpectNoReply(&client);
        break;
    case EEnding::Oversize:
    case EEnding::OversizeBeyondBuffer:
    {
        const bool fBeyond = ending == EEnding::OversizeBeyondBuffer;
        const int cb = fBeyond ? traffic.Between(QueryPipe::kInBufferBytes + 1, 4096)
                               : traffic.Between(sizeof(FirewallPipeMessage) + 1, QueryPipe::kInBufferBytes);
        // The server may let go before the whole message is in: the write
        // may fail then, but must not wait.
        const DWORD dwWrite = client.Write(traffic.RandomBytes(static_cast<size_t>(cb)));
        EXPECT_NE(dwWrite, static_cast<DWORD>(WAIT_TIMEOUT)) << "message of " << cb << " bytes";
        ExpectNoReply(&client);
        break;
    }
    }
    client.Close();

    EXPECT_EQ(run.WaitExit(), 0u) << "after " << traffic.Sent() << " requests, " << traffic.Answered()
                                  << " answered";
    EXPECT_FALSE(PipeExists());
    const std::vector<std::wstring> log = run.Log();
    EXPECT_EQ(CountLines(log, L"create "), 1u);
    // Each request read costs one mask read; none is read twice or made up.
    EXPECT_GE(CountLines(log, L"mask "), traffic.Answered());
    EXPECT_LE(CountLines(log, L"mask "), traffic.Sent());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), L"release apt=MAINSTA");
}

INSTANTIATE_TEST_SUITE_P(Exclprobe, ExclprobeFuzzTrafficTest, ::testing::Range(0, kTrafficRuns));
} // namespace
