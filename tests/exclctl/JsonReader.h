#pragma once
// Enough of a JSON reader to hold a program's output to its promises: one
// value, whole, nothing after it. Strings keep their escapes as written, so
// that a test sees exactly how a name was escaped.

#include <map>
#include <memory>
#include <string>
#include <vector>

struct CJsonValue
{
    enum class EKind { Null, Bool, Number, String, Array, Object };
    EKind kind = EKind::Null;
    bool fValue = false;
    std::string strText;                        //!< a number's or a string's text (escapes kept)
    std::vector<CJsonValue> items;              //!< an array's
    std::map<std::string, CJsonValue> members;  //!< an object's
    std::vector<std::string> keys;              //!< an object's keys, in order

    bool Has(const std::string& strKey) const { return members.count(strKey) != 0; }
    //! The member, or a null value when there is none.
    const CJsonValue& operator[](const std::string& strKey) const;
};

//! true when strText is exactly one JSON value, blanks and one line end around it allowed.
bool ParseJson(const std::string& strText, CJsonValue* pValue, std::string* pstrError);
