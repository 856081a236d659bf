#pragma once
// What the trace sink tests share: a fixture with a debug output monitor and a
// viewer window, and the pieces of a trace line.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DebugOutputListener.h"
#include "TraceViewer.h"

//! "dd/mm hh:mm:ss": the fixed-width stamp that opens every line.
constexpr size_t kStampChars = 14;

constexpr int kViewerListId = 120;

//! A list box child of hViewer with control id idList, for viewers that the
//! sink must not take (another id, or added after the sink looked).
HWND AddListBox(HWND hViewer, int idList);
//! Handles whatever is queued for this thread's windows.
void PumpMessages();

//! Our test texts are ASCII, which every ANSI code page keeps as it is.
std::wstring WidenAscii(const std::string& str);

class CDbsFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    //! Lines this process sent to the debugger output since the last call.
    std::vector<std::string> TakeDebugOutput();
    //! The lines that reached the viewer's list box, or else the debugger
    //! output, as wide text.
    std::vector<std::wstring> TakeLines(bool fFromViewer);

    CDebugOutputListener m_listener;
    //! Made by each test when, and as, it needs one.
    std::optional<CTraceViewer> m_viewer;
};
