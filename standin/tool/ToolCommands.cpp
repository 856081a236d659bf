/*
 * Carries out the subcommands: each checks its arguments, then reads or changes the state file or
 * its log. Those that edit part of the state hand ChangeState a small function, which it runs
 * between a load and a save under one lock; reset, show and log call the state's own operations
 * directly. Arguments are parsed in full before the file is touched, so bad usage returns
 * kExitUsage and leaves the file as it was. Failures are reported on stderr, results on stdout.
 */
#include "ToolCommands.h"

#include <cstdio>
#include <functional>

#include "ModifyStateNames.h"
#include "StandinFaults.h"
#include "StandinLock.h"
#include "StandinRender.h"
#include "StandinState.h"
#include "ToolArgs.h"

namespace
{
// Everything the tool prints is ASCII by construction (Render escapes the rest).
void PrintLine(const std::wstring& strLine)
{
    std::string strOut;
    for (wchar_t ch : strLine)
        strOut += ch < 0x80 ? static_cast<char>(ch) : '?';
    strOut += '\n';
    std::fputs(strOut.c_str(), stdout);
}

// Returns the exit code so that callers can report and leave in one statement. The plain narrowing
// of pszWhat holds for ASCII only, which the literals passed here are.
int ReportFailure(const wchar_t* pszWhat, HRESULT hr)
{
    std::string strWhat;
    for (const wchar_t* pch = pszWhat; *pch; ++pch)
        strWhat += static_cast<char>(*pch);
    std::fprintf(stderr, "fwstate: %s failed: 0x%08lX\n", strWhat.c_str(), static_cast<unsigned long>(hr));
    return kExitIoFailure;
}

//! Loads, lets fnChange edit, saves; the lock keeps other processes out between.
int ChangeState(const std::wstring& strPath, const std::function<void(Standin::CState&)>& fnChange)
{
    // The same lock object goes to both Load and Save. The overloads that take a path would each
    // lock for themselves, and another process could write between them and have its change
    // overwritten.
    const Standin::CStatePath path(strPath);
    Standin::CStateLock lock(path);
    HRESULT hr = lock.Acquire();
    if (FAILED(hr))
        return ReportFailure(L"lock", hr);
    Standin::CState state;
    hr = Standin::Load(lock, &state);
    // Leaving here means that a state that could not be loaded is not replaced by a default one. A
    // missing file is no failure: it loads as the reset state, and the edit starts from that.
    if (FAILED(hr))
        return ReportFailure(L"load", hr);
    // The edit has no way to report an error, so callers must have checked their values
    // beforehand.
    fnChange(state);
    hr = Standin::Save(lock, state);
    if (FAILED(hr))
        return ReportFailure(L"save", hr);
    return kExitOk;
}

// The reverse of what CommandFail does with the word any, which it stores as 0.
std::wstring ProfileText(long lProfile) { return lProfile ? std::to_wstring(lProfile) : L"any"; }
} // namespace

int CommandReset(const std::wstring& strPath, const CArgs& args)
{
    if (!args.empty())
        return kExitUsage;
    const HRESULT hr = Standin::Reset(strPath);
    return FAILED(hr) ? ReportFailure(L"reset", hr) : kExitOk;
}

// Takes any 32-bit number without checking it against the profile bits: 6 sets private and public
// together, 0 sets none.
int CommandMask(const std::wstring& strPath, const CArgs& args)
{
    LONG lMask = 0;
    if (args.size() != 1 || !ParseInt32(args[0], &lMask))
        return kExitUsage;
    return ChangeState(strPath, [&](Standin::CState& state) { state.lMask = lMask; });
}

int CommandModifyState(const std::wstring& strPath, const CArgs& args)
{
    long lModifyState = 0;
    if (args.size() != 1 || !ParseModifyState(args[0], &lModifyState))
        return kExitUsage;
    return ChangeState(strPath, [&](Standin::CState& state) { state.lModifyState = lModifyState; });
}

// list <profile> empty | list <profile> [--lbound <n>] [--] [<entry>...]
int CommandList(const std::wstring& strPath, const CArgs& args)
{
    long lProfile = 0;
    if (args.empty() || !ParseProfile(args[0], &lProfile))
        return kExitUsage;

    Standin::CList list;
    // Stores the list as constructed. Only the exact form with two arguments means this; an entry
    // that is itself named empty is written "list 2 -- empty".
    if (args.size() == 2 && args[1] == L"empty")
        return ChangeState(strPath, [&](Standin::CState& state) { state.ListOf(lProfile) = list; });

    // From here on the list is an array, even with no entries: "list 2" delivers an array of no
    // elements, not VT_EMPTY.
    list.fEmpty = false;
    size_t i = 1;
    if (i < args.size() && args[i] == L"--lbound")
    {
        // The first test keeps args[i + 1] in range when --lbound comes last. The bound may be
        // negative.
        if (i + 1 == args.size() || !ParseInt32(args[i + 1], &list.lLowerBound))
            return kExitUsage;
        i += 2;
    }
    // Skips one -- only, so that "list 1 -- --lbound" stores an entry named --lbound.
    if (i < args.size() && args[i] == L"--")
        ++i;
    for (; i < args.size(); ++i)
    {
        Standin::CEntry entry;
        if (!ParseEntry(args[i], &entry))
            return kExitUsage;
        list.entries.push_back(std::move(entry));
    }
    // Replaces the whole list of this profile; earlier entries are not merged in.
    return ChangeState(strPath, [&](Standin::CState& state) { state.ListOf(lProfile) = list; });
}

// fail <create|mask|get|put|modify-state> <profile|any> <hr> [<skip> [<times>]]
int CommandFail(const std::wstring& strPath, const CArgs& args)
{
    Standin::CFault fault;
    // The count is tested first, so that args[0] to args[2] exist for the checks that follow.
    if (args.size() < 3 || args.size() > 5 || !Standin::ParseCallName(args[0], &fault.call))
        return kExitUsage;
    if (args[1] == L"any")
        fault.lProfile = 0;
    else if (!ParseProfile(args[1], &fault.lProfile))
        return kExitUsage;
    // Skip and times are read only if given, else they keep the 0 of CFault. "fail get 2 E_FAIL 1
    // 2" lets the first matching call pass and fails the next two.
    if (!ParseHresult(args[2], &fault.hr) || (args.size() > 3 && !ParseCount(args[3], &fault.cSkip)) ||
        (args.size() > 4 && !ParseCount(args[4], &fault.cTimes)))
        return kExitUsage;
    // Added behind the faults already set, none of which is replaced, even one for the same call
    // and profile.
    return ChangeState(strPath, [&](Standin::CState& state) { state.faults.push_back(fault); });
}

// The word clear is required, so a bare "faults" is bad usage and removes nothing.
int CommandFaults(const std::wstring& strPath, const CArgs& args)
{
    if (args.size() != 1 || args[0] != L"clear")
        return kExitUsage;
    return ChangeState(strPath, [](Standin::CState& state) { state.faults.clear(); });
}

int CommandShow(const std::wstring& strPath, const CArgs& args)
{
    if (!args.empty())
        return kExitUsage;
    Standin::CState state;
    // One load supplies everything printed below, so the lines belong to the same moment even if
    // another process writes meanwhile.
    const HRESULT hr = Standin::Load(strPath, &state);
    if (FAILED(hr))
        return ReportFailure(L"load", hr);

    PrintLine(L"mask=" + std::to_wstring(state.lMask));
    PrintLine(L"modify-state=" + Standin::RenderModifyState(state.lModifyState));
    for (long lProfile : Standin::kStateFileOrder)
        PrintLine(L"list profile=" + std::to_wstring(lProfile) + L" " + Standin::Render(state.ListOf(lProfile)));
    for (const Standin::CFault& fault : state.faults)
        PrintLine(std::wstring(L"fault call=") + Standin::CallName(fault.call) + L" profile=" +
                  ProfileText(fault.lProfile) + L" hr=" + Standin::RenderHr(fault.hr) +
                  L" skip=" + std::to_wstring(fault.cSkip) + L" times=" + std::to_wstring(fault.cTimes));
    return kExitOk;
}

// Works on the log alone: clearing it leaves the mask, lists and faults in place, unlike reset.
int CommandLog(const std::wstring& strPath, const CArgs& args)
{
    if (args.size() == 1 && args[0] == L"clear")
    {
        const HRESULT hr = Standin::ClearLog(strPath);
        return FAILED(hr) ? ReportFailure(L"log clear", hr) : kExitOk;
    }
    if (!args.empty())
        return kExitUsage;
    std::vector<std::wstring> lines;
    // The lines are read completely before the first is printed, so a failed read puts nothing on
    // stdout.
    const HRESULT hr = Standin::ReadLog(strPath, &lines);
    if (FAILED(hr))
        return ReportFailure(L"log", hr);
    for (const std::wstring& strLine : lines)
        PrintLine(strLine);
    return kExitOk;
}
