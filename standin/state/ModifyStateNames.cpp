#include "ModifyStateNames.h"

#include <windows.h>
#include <netfw.h>

namespace Standin
{
namespace
{
struct CModifyStateWord
{
    NET_FW_MODIFY_STATE state;
    const wchar_t* pszWord;
};

constexpr CModifyStateWord kWords[] = {
    {NET_FW_MODIFY_STATE_OK, L"ok"},
    {NET_FW_MODIFY_STATE_GP_OVERRIDE, L"gp-override"},
    {NET_FW_MODIFY_STATE_INBOUND_BLOCKED, L"inbound-blocked"},
};
} // namespace

std::wstring RenderModifyState(long lModifyState)
{
    for (const CModifyStateWord& word : kWords)
        if (word.state == lModifyState)
            return word.pszWord;
    return std::to_wstring(lModifyState);
}

bool ParseModifyStateWord(const std::wstring& strWord, long* plModifyState)
{
    for (const CModifyStateWord& word : kWords)
    {
        if (strWord == word.pszWord)
        {
            *plModifyState = word.state;
            return true;
        }
    }
    return false;
}
} // namespace Standin
