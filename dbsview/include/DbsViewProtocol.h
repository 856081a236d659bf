#pragma once
// What the trace viewer shows to other programs: the window the trace sink
// looks for, the commands its menu and keys give (posted as WM_COMMAND, e.g.
// by a test), and the single-instance names.

#include <windows.h>

#include "DbsViewerContract.h"

namespace DbsView
{
//! The trace sink finds the viewer by this class and its list box by this id.
using DbsViewer::kListId;
using DbsViewer::kWindowClass;

//! Menu and key commands (WM_COMMAND, low word of wParam).
constexpr WORD kCmdSave = 1001;      // Ctrl+S
constexpr WORD kCmdCopy = 1002;      // Ctrl+C: the selected lines, CRLF between them
constexpr WORD kCmdSelectAll = 1003; // Ctrl+A
constexpr WORD kCmdClear = 1004;     // Ctrl+L
constexpr WORD kCmdExit = 1005;

//! Held by the running viewer for its lifetime: one viewer per session.
constexpr wchar_t kInstanceMutex[] = L"Local\\DbsView.Instance";
//! Registered message that asks a running viewer to come forward. Posted,
//! never sent: a window of that class may belong to anyone.
constexpr wchar_t kBringForwardMessage[] = L"DbsView.BringForward";
} // namespace DbsView
