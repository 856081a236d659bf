#include "DbsTestSupport.h"

HWND AddListBox(HWND hViewer, int idList)
{
    return ::CreateWindowExW(0, L"LISTBOX", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, hViewer,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(idList)),
                             ::GetModuleHandleW(nullptr), nullptr);
}

void PumpMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

std::wstring WidenAscii(const std::string& str)
{
    return std::wstring(str.begin(), str.end());
}

void CDbsFixture::SetUp()
{
    ASSERT_EQ(m_listener.Error(), "");
    // The sink takes the first "Dbs" window of the desktop: one left by anyone
    // else would receive our lines.
    ASSERT_EQ(::FindWindowW(L"Dbs", nullptr), nullptr) << "a foreign trace viewer is open";
}

std::vector<std::string> CDbsFixture::TakeDebugOutput()
{
    std::vector<std::string> texts;
    EXPECT_TRUE(m_listener.TakeOwn(&texts)) << "the debug output monitor got nothing back";
    return texts;
}

std::vector<std::wstring> CDbsFixture::TakeLines(bool fFromViewer)
{
    if (fFromViewer)
        return m_viewer->Lines();
    std::vector<std::wstring> lines;
    for (const std::string& strLine : TakeDebugOutput())
        lines.push_back(WidenAscii(strLine));
    return lines;
}
