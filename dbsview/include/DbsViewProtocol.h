#pragma once
// What the trace viewer shows to other programs: the window the trace sink
// looks for, the commands its menu and keys give (posted as WM_COMMAND, e.g.
// by a test), the single-instance names and the exit statuses.

#include <windows.h>

#include "DbsViewCommands.h"
#include "DbsViewerContract.h"

namespace DbsView
{
//! The trace sink finds the viewer by this class and its list box by this id.
using DbsViewer::kListId;
using DbsViewer::kWindowClass;

constexpr WORD kCmdSave = IDM_DBSVIEW_SAVE;
constexpr WORD kCmdCopy = IDM_DBSVIEW_COPY;
constexpr WORD kCmdSelectAll = IDM_DBSVIEW_SELECT_ALL;
constexpr WORD kCmdClear = IDM_DBSVIEW_CLEAR;
constexpr WORD kCmdExit = IDM_DBSVIEW_EXIT;
constexpr WORD kCmdDebugOutput = IDM_DBSVIEW_DEBUG_OUTPUT;

//! Held by the running viewer for its lifetime: one viewer per session.
constexpr wchar_t kInstanceMutex[] = L"Local\\DbsView.Instance";
//! Registered message that asks a running viewer to come forward. Sent with
//! a time bound (a window of that class may belong to anyone); a viewer of
//! ours answers kBringForwardAnswer, anything else is no viewer of ours.
constexpr wchar_t kBringForwardMessage[] = L"DbsView.BringForward";
constexpr LRESULT kBringForwardAnswer = 0x44627356; // "DbsV"

//! Exit statuses.
constexpr DWORD kExitOk = 0;           // ran, or brought the running viewer forward
constexpr DWORD kExitFailed = 1;       // could not start: log, window, platform
constexpr DWORD kExitUsage = 2;        // a command line it does not know
constexpr DWORD kExitNoViewer = 4;     // another start holds the instance but no viewer answers
} // namespace DbsView
