#pragma once
// A JSON object built member by member, in the order given.

#include <string>

class CJsonObject
{
public:
    CJsonObject& String(const wchar_t* pszKey, const std::wstring& strValue);
    CJsonObject& Bool(const wchar_t* pszKey, bool fValue);
    CJsonObject& Number(const wchar_t* pszKey, long long llValue);
    CJsonObject& Null(const wchar_t* pszKey);
    //! strJson: a JSON value already written (an object, an array).
    CJsonObject& Raw(const wchar_t* pszKey, const std::wstring& strJson);
    std::wstring Text() const { return L"{" + m_strMembers + L"}"; }

private:
    std::wstring m_strMembers;
};

//! "[a,b]" from values already written as JSON.
class CJsonArray
{
public:
    CJsonArray& Raw(const std::wstring& strJson);
    std::wstring Text() const { return L"[" + m_strItems + L"]"; }

private:
    std::wstring m_strItems;
};
