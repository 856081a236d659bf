#include "StandinList.h"

namespace Standin
{
CEntry StringEntry(std::wstring str)
{
    CEntry entry;
    entry.strValue = std::move(str);
    return entry;
}

CEntry I4Entry(LONG lValue)
{
    CEntry entry;
    entry.vt = VT_I4;
    entry.lValue = lValue;
    return entry;
}

CList Names(const std::vector<std::wstring>& names, LONG lLowerBound)
{
    CList list;
    list.fEmpty = false;
    list.lLowerBound = lLowerBound;
    list.entries.reserve(names.size());
    for (const std::wstring& strName : names)
        list.entries.push_back(StringEntry(strName));
    return list;
}
} // namespace Standin
