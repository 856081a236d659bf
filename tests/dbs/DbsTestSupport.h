#pragma once
// What the trace sink tests share: a fixture with a debug output monitor and a
// viewer window, and the pieces of a trace line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DebugOutputListener.h"
#include "ViewerWindow.h"

//! "dd/mm hh:mm:ss": the fixed-width stamp that opens every line.
constexpr size_t kStampChars = 14;

//! Our test texts are ASCII, which every ANSI code page keeps as it is.
std::wstring WidenAscii(const std::string& str);

class DbsFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    //! Lines this process sent to the debugger output since the last call.
    std::vector<std::string> TakeDebugOutput();

    CDebugOutputListener m_listener;
    CViewerWindow m_viewer;
};
