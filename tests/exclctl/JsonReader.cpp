#include "JsonReader.h"

namespace
{
class CReader
{
public:
    explicit CReader(const std::string& str) : m_str(str) {}

    bool Document(CJsonValue* pValue)
    {
        Blanks();
        if (!Value(pValue))
            return false;
        Blanks();
        return m_i == m_str.size() || Fail("text after the value");
    }

    std::string m_strError;

private:
    bool Fail(const char* pszWhy)
    {
        if (m_strError.empty())
            m_strError = std::string(pszWhy) + " at " + std::to_string(m_i);
        return false;
    }

    void Blanks()
    {
        while (m_i < m_str.size() && std::string(" \n\r\t").find(m_str[m_i]) != std::string::npos)
            ++m_i;
    }

    bool Take(char ch)
    {
        if (m_i >= m_str.size() || m_str[m_i] != ch)
            return false;
        ++m_i;
        return true;
    }

    bool Literal(const char* psz)
    {
        const std::string str(psz);
        if (m_str.compare(m_i, str.size(), str) != 0)
            return false;
        m_i += str.size();
        return true;
    }

    bool Value(CJsonValue* pValue)
    {
        if (m_i >= m_str.size())
            return Fail("end of text");
        const char ch = m_str[m_i];
        if (ch == '{')
            return Object(pValue);
        if (ch == '[')
            return Array(pValue);
        if (ch == '"')
        {
            pValue->kind = CJsonValue::EKind::String;
            return String(&pValue->strText);
        }
        if (Literal("true") || Literal("false"))
        {
            pValue->kind = CJsonValue::EKind::Bool;
            pValue->fValue = ch == 't';
            return true;
        }
        if (Literal("null"))
            return true;
        const size_t iStart = m_i;
        if (m_i < m_str.size() && m_str[m_i] == '-')
            ++m_i;
        while (m_i < m_str.size() && m_str[m_i] >= '0' && m_str[m_i] <= '9')
            ++m_i;
        if (m_i == iStart)
            return Fail("no value");
        pValue->kind = CJsonValue::EKind::Number;
        pValue->strText = m_str.substr(iStart, m_i - iStart);
        return true;
    }

    bool String(std::string* pstr)
    {
        ++m_i; // the opening quote
        while (m_i < m_str.size() && m_str[m_i] != '"')
        {
            const unsigned char ch = static_cast<unsigned char>(m_str[m_i]);
            if (ch < 0x20)
                return Fail("control character in a string");
            if (ch == '\\')
            {
                if (m_i + 1 >= m_str.size())
                    return Fail("escape at the end");
                const char chEscape = m_str[m_i + 1];
                const size_t cch = chEscape == 'u' ? 6 : 2;
                if (std::string("\"\\/bfnrtu").find(chEscape) == std::string::npos || m_i + cch > m_str.size())
                    return Fail("bad escape");
                pstr->append(m_str, m_i, cch);
                m_i += cch;
                continue;
            }
            *pstr += m_str[m_i++];
        }
        if (m_i >= m_str.size())
            return Fail("unterminated string");
        ++m_i;
        return true;
    }

    bool Array(CJsonValue* pValue)
    {
        pValue->kind = CJsonValue::EKind::Array;
        ++m_i;
        Blanks();
        if (Take(']'))
            return true;
        for (;;)
        {
            CJsonValue item;
            Blanks();
            if (!Value(&item))
                return false;
            pValue->items.push_back(item);
            Blanks();
            if (Take(']'))
                return true;
            if (!Take(','))
                return Fail("expected , or ]");
        }
    }

    bool Object(CJsonValue* pValue)
    {
        pValue->kind = CJsonValue::EKind::Object;
        ++m_i;
        Blanks();
        if (Take('}'))
            return true;
        for (;;)
        {
            Blanks();
            std::string strKey;
            if (m_i >= m_str.size() || m_str[m_i] != '"' || !String(&strKey))
                return Fail("expected a key");
            if (pValue->members.count(strKey))
                return Fail("key given twice");
            Blanks();
            if (!Take(':'))
                return Fail("expected :");
            Blanks();
            CJsonValue member;
            if (!Value(&member))
                return false;
            pValue->members[strKey] = member;
            pValue->keys.push_back(strKey);
            Blanks();
            if (Take('}'))
                return true;
            if (!Take(','))
                return Fail("expected , or }");
        }
    }

    const std::string& m_str;
    size_t m_i = 0;
};
} // namespace

const CJsonValue& CJsonValue::operator[](const std::string& strKey) const
{
    static const CJsonValue s_null;
    const auto it = members.find(strKey);
    return it == members.end() ? s_null : it->second;
}

bool ParseJson(const std::string& strText, CJsonValue* pValue, std::string* pstrError)
{
    CReader reader(strText);
    *pValue = CJsonValue();
    const bool fOk = reader.Document(pValue);
    *pstrError = reader.m_strError;
    return fOk;
}
