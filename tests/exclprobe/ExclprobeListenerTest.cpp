// The listener and its worker in this process, on pipes the tests prepare,
// for orderings that a separate server process cannot be made to meet on
// demand: a client that is there before the first connect call, and clients
// that try their luck while a run ends. The clients open these pipes by
// hand (CRawQueryPipe): the host library opens only the fixed pipe name.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ComHolders.h"
#include "Contract.h"
#include "Listener.h"
#include "ProbeModel.h"
#include "QueryPipe.h"
#include "ProgramFolder.h"
#include "RawQueryPipe.h"
#include "Scratch.h"
#include "ServerGlobals.h"
#include "StandinScratch.h"
#include "StandinState.h"

namespace
{
std::wstring UniquePipeName()
{
    static std::atomic<unsigned> s_cPipes{0};
    return L"\\\\.\\pipe\\exclprobe-listener-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(s_cPipes++);
}

//! One listener run: the pipe it is given, its result once it has ended.
struct CListenerRun
{
    HANDLE hPipe;
    HRESULT hrResult;
    CUniqueHandle hEnded; //!< set when the run is over
};

//! The main thread of the runs, as a run's main thread is: a single-threaded
//! apartment in which each run makes g_pFirewall, listens, and releases the
//! object once the listener has ended. One thread for all runs of the
//! process, alive until the process ends: Wine keeps the call endpoint of
//! every apartment that served calls from another until the process ends,
//! and with 63 of them the next run's worker can no longer reach its
//! apartment; a test here makes hundreds of runs.
class CMainThread
{
public:
    //! Runs pRun on the main thread, after the runs posted before it.
    static bool Post(CListenerRun* pRun)
    {
        static const DWORD s_dwThreadId = Start();
        return s_dwThreadId && ::PostThreadMessageW(s_dwThreadId, kRunMessage, 0, reinterpret_cast<LPARAM>(pRun));
    }

private:
    static constexpr UINT kRunMessage = WM_APP;

    // Returns once the thread has its message queue, 0 if it has none.
    static DWORD Start()
    {
        CUniqueHandle hReady(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        DWORD dwThreadId = 0;
        CUniqueHandle hThread(::CreateThread(nullptr, 0, &CMainThread::Main, hReady.Get(), 0, &dwThreadId));
        if (!hReady || !hThread || ::WaitForSingleObject(hReady.Get(), 10000) != WAIT_OBJECT_0)
            return 0;
        return dwThreadId;
    }

    static DWORD WINAPI Main(LPVOID pvReady)
    {
        CComApartment apartment(COINIT_APARTMENTTHREADED);
        MSG msg;
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // makes the queue
        ::SetEvent(static_cast<HANDLE>(pvReady));
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        {
            if (msg.message != kRunMessage || msg.hwnd)
            {
                ::DispatchMessageW(&msg);
                continue;
            }
            auto* pRun = reinterpret_cast<CListenerRun*>(msg.lParam);
            if (FAILED(apartment.Result()))
            {
                pRun->hrResult = apartment.Result();
            }
            else
            {
                g_pFirewall = new CFirewall;
                pRun->hrResult = RunListener(pRun->hPipe);
                // The listener has ended: no worker uses the object any more.
                delete g_pFirewall;
                g_pFirewall = nullptr;
            }
            ::SetEvent(pRun->hEnded.Get());
        }
        return 0;
    }
};

//! RunListener on the main thread, as in a run of the server.
class CListenerThread
{
public:
    explicit CListenerThread(HANDLE hPipe)
        : m_pRun(new CListenerRun{hPipe, E_PENDING, CUniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr))})
    {
        m_fStarted = m_pRun->hEnded && CMainThread::Post(m_pRun.get());
    }
    ~CListenerThread()
    {
        if (m_fStarted && ::WaitForSingleObject(m_pRun->hEnded.Get(), 0) != WAIT_OBJECT_0)
        {
            // A listener that did not end still writes its result into the
            // run and may still serve a worker: the run may not go while it
            // might. Kept until the process ends.
            ADD_FAILURE() << "listener left running";
            static std::vector<std::unique_ptr<CListenerRun>> s_runsLeftRunning;
            s_runsLeftRunning.push_back(std::move(m_pRun));
        }
    }
    CListenerThread(const CListenerThread&) = delete;
    CListenerThread& operator=(const CListenerThread&) = delete;

    bool Started() const { return m_fStarted; }
    //! The listener's result, kNotEnded when it has not ended in time.
    HRESULT Wait(DWORD dwTimeoutMs = 10000)
    {
        if (::WaitForSingleObject(m_pRun->hEnded.Get(), dwTimeoutMs) != WAIT_OBJECT_0)
            return kNotEnded;
        return m_pRun->hrResult;
    }

    static constexpr HRESULT kNotEnded = HRESULT_FROM_WIN32(WAIT_TIMEOUT);

private:
    std::unique_ptr<CListenerRun> m_pRun;
    bool m_fStarted = false;
};

class CListenerFixture : public ::testing::Test
{
protected:
    CListenerFixture() : m_strPipeName(UniquePipeName())
    {
        Standin::CState state;
        state.lMask = Contract::kPublic;
        state.ListOf(Contract::kPublic) = Names({L"Office LAN"});
        m_folder.SetState(state);
    }

    HANDLE CreatePipe()
    {
        const HANDLE hPipe = CreateQueryPipe(m_strPipeName.c_str());
        EXPECT_NE(hPipe, INVALID_HANDLE_VALUE) << ::GetLastError();
        return hPipe;
    }

    HRESULT WaitListener(CListenerThread& listener)
    {
        const HRESULT hr = listener.Wait();
        m_fListenerLeftRunning = hr == CListenerThread::kNotEnded;
        return hr;
    }

    bool PipeExists() const { return ::PipeExists(m_strPipeName.c_str()); }

    CProgramFolder m_folder; // the stand-in's state alone: the server runs in this process
    std::wstring m_strPipeName;
    bool m_fListenerLeftRunning = false;
};

using ExclprobeListenerTest = CListenerFixture;

TEST_F(ExclprobeListenerTest, ClientConnectedBeforeTheFirstConnectCallIsServedOnce)
{
    const HANDLE hPipe = CreatePipe();
    CRawQueryPipe client;
    ASSERT_EQ(client.Open(m_strPipeName.c_str()), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(client.Send(Bytes(Request(L"Office LAN"))));

    CListenerThread listener(hPipe);
    ASSERT_TRUE(listener.Started());
    FirewallPipeMessage reply;
    std::string strReply;
    ASSERT_EQ(client.Receive(&strReply), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(ParseReply(strReply, &reply));
    EXPECT_EQ(reply.bFirewallOn, 0);
    EXPECT_EQ(reply.hrResult, S_OK);

    CRawQueryPipe second;
    EXPECT_EQ(second.Open(m_strPipeName.c_str()), static_cast<DWORD>(ERROR_PIPE_BUSY));
    ASSERT_TRUE(ParseReply(client.Ask(Bytes(Request(L"Home"))), &reply));
    EXPECT_EQ(reply.bFirewallOn, 1);

    client.Close();
    EXPECT_EQ(WaitListener(listener), S_OK);
    EXPECT_EQ(g_hStopEvent, nullptr);
    EXPECT_FALSE(PipeExists());
}

TEST_F(ExclprobeListenerTest, ClientGoneBeforeTheFirstConnectCallEndsTheRun)
{
    const HANDLE hPipe = CreatePipe();
    CRawQueryPipe client;
    ASSERT_EQ(client.Open(m_strPipeName.c_str()), static_cast<DWORD>(ERROR_SUCCESS));
    client.Close();

    CListenerThread listener(hPipe);
    ASSERT_TRUE(listener.Started());
    EXPECT_EQ(WaitListener(listener), S_OK);
    EXPECT_FALSE(PipeExists());
}

//! From its own thread, keeps opening a pipe name once armed, until
//! destroyed; counts the opens that succeeded. Armed without a thread switch,
//! so that it is at work at once.
class CIntruder
{
public:
    explicit CIntruder(const std::wstring& strPipeName) : m_strPipeName(strPipeName)
    {
        m_hThread.Reset(::CreateThread(nullptr, 0, &CIntruder::Main, this, 0, nullptr));
    }
    ~CIntruder()
    {
        m_fArmed = true;
        m_fStop = true;
        if (m_hThread)
            ::WaitForSingleObject(m_hThread.Get(), INFINITE);
    }
    CIntruder(const CIntruder&) = delete;
    CIntruder& operator=(const CIntruder&) = delete;

    bool Started() const { return m_hThread.IsValid(); }
    void Arm() { m_fArmed = true; }
    int Successes() const { return m_cSuccesses; }

private:
    static DWORD WINAPI Main(LPVOID pv)
    {
        auto* pThis = static_cast<CIntruder*>(pv);
        while (!pThis->m_fArmed)
            ::YieldProcessor();
        while (!pThis->m_fStop)
        {
            CRawQueryPipe intruder;
            if (intruder.Open(pThis->m_strPipeName.c_str()) == ERROR_SUCCESS)
                ++pThis->m_cSuccesses;
        }
        return 0;
    }

    std::wstring m_strPipeName;
    std::atomic<bool> m_fArmed{false};
    std::atomic<bool> m_fStop{false};
    std::atomic<int> m_cSuccesses{0};
    CUniqueHandle m_hThread;
};

// A client that leaves at once ends the run while the listener may still be
// on its way from the accept; meanwhile another client keeps trying to open
// the pipe. It must never get in: the instance never listens again. Whether
// a faulty listener is caught depends on the timing, hence the many runs.
TEST_F(ExclprobeListenerTest, NoClientGetsInWhileARunEnds)
{
    constexpr int kRuns = 300;
    int cIntruders = 0;
    for (int iRun = 0; iRun < kRuns && !m_fListenerLeftRunning; ++iRun)
    {
        SCOPED_TRACE("run " + std::to_string(iRun));
        CIntruder intruder(m_strPipeName);
        ASSERT_TRUE(intruder.Started());
        CListenerThread listener(CreatePipe());
        ASSERT_TRUE(listener.Started());
        ASSERT_TRUE(::WaitNamedPipeW(m_strPipeName.c_str(), 10000));
        // Let the listener reach its wait for the connect, as it will.
        ::Sleep(1);

        CRawQueryPipe client;
        ASSERT_EQ(client.Open(m_strPipeName.c_str()), static_cast<DWORD>(ERROR_SUCCESS));
        intruder.Arm();
        client.Close();

        EXPECT_EQ(WaitListener(listener), S_OK);
        cIntruders += intruder.Successes();
    }
    EXPECT_EQ(cIntruders, 0);
}

TEST_F(ExclprobeListenerTest, StopEventEndsAListenerThatHasNoClient)
{
    CListenerThread listener(CreatePipe());
    ASSERT_TRUE(listener.Started());
    // The listener makes the event before it first waits.
    const ULONGLONG ullDeadline = ::GetTickCount64() + 10000;
    HANDLE hStop = nullptr;
    while (!(hStop = *static_cast<HANDLE volatile*>(&g_hStopEvent)) && ::GetTickCount64() < ullDeadline)
        ::Sleep(1);
    ASSERT_NE(hStop, nullptr);
    ASSERT_TRUE(::SetEvent(hStop));

    EXPECT_EQ(WaitListener(listener), E_ABORT);
    EXPECT_EQ(g_hStopEvent, nullptr);
    EXPECT_FALSE(PipeExists());
}

TEST_F(ExclprobeListenerTest, NoPipeEndsTheRunWithFailure)
{
    EXPECT_EQ(RunListener(INVALID_HANDLE_VALUE), E_HANDLE);
    EXPECT_EQ(g_hStopEvent, nullptr);
}
} // namespace
