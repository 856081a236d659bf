#include "DbsTestSupport.h"

std::wstring WidenAscii(const std::string& str)
{
    return std::wstring(str.begin(), str.end());
}

void DbsFixture::SetUp()
{
    ASSERT_EQ(m_listener.Error(), "");
    // The sink takes the first "Dbs" window of the desktop: one left by anyone
    // else would receive our lines.
    ASSERT_EQ(::FindWindowW(L"Dbs", nullptr), nullptr) << "a foreign trace viewer is open";
}

std::vector<std::string> DbsFixture::TakeDebugOutput()
{
    std::vector<std::string> texts;
    EXPECT_TRUE(m_listener.TakeOwn(&texts)) << "the debug output monitor got nothing back";
    return texts;
}
