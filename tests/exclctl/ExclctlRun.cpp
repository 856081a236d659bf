#include "ExclctlRun.h"

#include <gtest/gtest.h>

#include "ExitStatus.h"

namespace
{
std::string Utf8Of(const wchar_t* psz)
{
    return Utf8(psz);
}
} // namespace

CJsonValue CheckJsonRun(const CCaptured& run, DWORD dwExit)
{
    EXPECT_EQ(run.dwExit, dwExit) << run.strOut;
    EXPECT_EQ(run.strErr, "");
    CJsonValue json;
    std::string strError;
    EXPECT_TRUE(ParseJson(run.strOut, &json, &strError)) << strError << ": " << run.strOut;
    EXPECT_EQ(run.strOut.find('\n'), run.strOut.size() - 1) << "one line: " << run.strOut;
    EXPECT_TRUE(run.fCrLf) << "the line ends in CR LF";
    EXPECT_EQ(json.kind, CJsonValue::EKind::Object) << run.strOut;
    EXPECT_EQ(json["schema"].strText, "1") << run.strOut;
    EXPECT_EQ(json["ok"].kind, CJsonValue::EKind::Bool) << run.strOut;
    EXPECT_EQ(json["ok"].fValue, dwExit == 0) << run.strOut;
    EXPECT_EQ(json["exitStatus"].strText, std::to_string(dwExit)) << run.strOut;
    const CJsonValue& error = json["error"];
    if (dwExit == 0)
    {
        EXPECT_TRUE(json.Has("error") && error.kind == CJsonValue::EKind::Null) << run.strOut;
    }
    else
    {
        EXPECT_EQ(error["reason"].strText, Utf8Of(ExitStatusRow(static_cast<EExitStatus>(dwExit)).pszReason))
            << run.strOut;
        EXPECT_FALSE(error["message"].strText.empty()) << run.strOut;
    }
    return json;
}
