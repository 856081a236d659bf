#include "JsonWriter.h"

#include "Escaping.h"

CJsonObject& CJsonObject::Raw(const wchar_t* pszKey, const std::wstring& strJson)
{
    if (!m_strMembers.empty())
        m_strMembers += L",";
    m_strMembers += Quoted(pszKey) + L":" + strJson;
    return *this;
}

CJsonObject& CJsonObject::String(const wchar_t* pszKey, const std::wstring& strValue)
{
    return Raw(pszKey, Quoted(strValue));
}

CJsonObject& CJsonObject::Bool(const wchar_t* pszKey, bool fValue)
{
    return Raw(pszKey, fValue ? L"true" : L"false");
}

CJsonObject& CJsonObject::Number(const wchar_t* pszKey, long long llValue)
{
    return Raw(pszKey, std::to_wstring(llValue));
}

CJsonObject& CJsonObject::Null(const wchar_t* pszKey)
{
    return Raw(pszKey, L"null");
}

CJsonArray& CJsonArray::Raw(const std::wstring& strJson)
{
    if (!m_strItems.empty())
        m_strItems += L",";
    m_strItems += strJson;
    return *this;
}
