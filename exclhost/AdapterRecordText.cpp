#include "AdapterRecordText.h"

#include <algorithm>

#include "NameRules.h"
#include "ProfileTypes.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace AdapterRecordText
{
const char kFirstLine[] = "exclfw adapter record 2";

namespace
{
constexpr char kVersionPrefix[] = "exclfw adapter record ";
constexpr char kFirstLineV1[] = "exclfw adapter record 1";
constexpr size_t kFieldCountV1 = 5;
constexpr size_t kFieldCount = 7;
constexpr size_t kGuidLength = 38;

bool IsHighSurrogate(wchar_t ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t ch)
{
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

bool IsControl(wchar_t ch)
{
    return ch < 0x20 || ch == 0x7F;
}

bool IsUnpairedSurrogate(const std::wstring& str, size_t i)
{
    if (IsHighSurrogate(str[i]))
        return i + 1 >= str.size() || !IsLowSurrogate(str[i + 1]);
    if (IsLowSurrogate(str[i]))
        return i == 0 || !IsHighSurrogate(str[i - 1]);
    return false;
}

bool IsHexDigit(wchar_t ch)
{
    return (ch >= L'0' && ch <= L'9') || (ch >= L'a' && ch <= L'f') || (ch >= L'A' && ch <= L'F');
}

// "{8-4-4-4-12}", hex digits in either case, as the platform spells adapter names.
bool IsGuidForm(const std::wstring& str)
{
    if (str.size() != kGuidLength || str.front() != L'{' || str.back() != L'}')
        return false;
    for (size_t i = 1; i + 1 < str.size(); ++i)
    {
        const bool fDash = i == 9 || i == 14 || i == 19 || i == 24;
        if (fDash ? str[i] != L'-' : !IsHexDigit(str[i]))
            return false;
    }
    return true;
}

void AppendUtf8(unsigned long ulCode, std::string* pstr)
{
    if (ulCode < 0x80)
    {
        *pstr += static_cast<char>(ulCode);
    }
    else if (ulCode < 0x800)
    {
        *pstr += static_cast<char>(0xC0 | (ulCode >> 6));
        *pstr += static_cast<char>(0x80 | (ulCode & 0x3F));
    }
    else if (ulCode < 0x10000)
    {
        *pstr += static_cast<char>(0xE0 | (ulCode >> 12));
        *pstr += static_cast<char>(0x80 | ((ulCode >> 6) & 0x3F));
        *pstr += static_cast<char>(0x80 | (ulCode & 0x3F));
    }
    else
    {
        *pstr += static_cast<char>(0xF0 | (ulCode >> 18));
        *pstr += static_cast<char>(0x80 | ((ulCode >> 12) & 0x3F));
        *pstr += static_cast<char>(0x80 | ((ulCode >> 6) & 0x3F));
        *pstr += static_cast<char>(0x80 | (ulCode & 0x3F));
    }
}

void AppendEscaped(const std::wstring& str, std::string* pstr)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < str.size(); ++i)
    {
        const wchar_t ch = str[i];
        if (ch == L'\\')
        {
            *pstr += "\\\\";
        }
        else if (IsControl(ch) || IsUnpairedSurrogate(str, i))
        {
            *pstr += "\\u";
            for (int iShift = 12; iShift >= 0; iShift -= 4)
                *pstr += kHex[(ch >> iShift) & 0xF];
        }
        else if (IsHighSurrogate(ch))
        {
            AppendUtf8(0x10000 + ((static_cast<unsigned long>(ch) - 0xD800) << 10) + (str[i + 1] - 0xDC00), pstr);
            ++i;
        }
        else
        {
            AppendUtf8(ch, pstr);
        }
    }
}

// One code point of strict UTF-8 at *pi: no overlong form, no surrogate, none
// past U+10FFFF. False for anything else.
bool DecodeUtf8(const std::string& str, size_t* pi, unsigned long* pulCode)
{
    const auto b0 = static_cast<unsigned char>(str[*pi]);
    size_t cbMore = 0;
    unsigned long ulCode = 0;
    unsigned long ulMin = 0;
    if (b0 < 0x80)
    {
        ulCode = b0;
    }
    else if ((b0 & 0xE0) == 0xC0)
    {
        cbMore = 1;
        ulCode = b0 & 0x1F;
        ulMin = 0x80;
    }
    else if ((b0 & 0xF0) == 0xE0)
    {
        cbMore = 2;
        ulCode = b0 & 0x0F;
        ulMin = 0x800;
    }
    else if ((b0 & 0xF8) == 0xF0)
    {
        cbMore = 3;
        ulCode = b0 & 0x07;
        ulMin = 0x10000;
    }
    else
    {
        return false;
    }
    if (str.size() - *pi - 1 < cbMore)
        return false;
    for (size_t k = 1; k <= cbMore; ++k)
    {
        const auto b = static_cast<unsigned char>(str[*pi + k]);
        if ((b & 0xC0) != 0x80)
            return false;
        ulCode = (ulCode << 6) | (b & 0x3F);
    }
    if (ulCode < ulMin || ulCode > 0x10FFFF || (ulCode >= 0xD800 && ulCode <= 0xDFFF))
        return false;
    *pi += 1 + cbMore;
    *pulCode = ulCode;
    return true;
}

int HexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1; // lower case is not the writer's, so not a record's
}

// A field as AppendEscaped writes it, and only so: every escape one the
// writer makes, every other unit as UTF-8. Null, or the fault.
const wchar_t* Unescape(const std::string& strField, std::wstring* pstr)
{
    std::wstring str;
    std::vector<bool> escaped;
    size_t i = 0;
    while (i < strField.size())
    {
        if (strField[i] == '\\')
        {
            if (i + 1 < strField.size() && strField[i + 1] == '\\')
            {
                str += L'\\';
                escaped.push_back(false);
                i += 2;
                continue;
            }
            if (i + 6 > strField.size() || strField[i + 1] != 'u')
                return L"a backslash that starts no escape";
            unsigned long ulUnit = 0;
            for (size_t k = 2; k < 6; ++k)
            {
                const int n = HexValue(strField[i + k]);
                if (n < 0)
                    return L"an escape without four upper-case hex digits";
                ulUnit = (ulUnit << 4) | static_cast<unsigned long>(n);
            }
            str += static_cast<wchar_t>(ulUnit);
            escaped.push_back(true);
            i += 6;
            continue;
        }
        unsigned long ulCode = 0;
        if (!DecodeUtf8(strField, &i, &ulCode))
            return L"bytes that are not UTF-8";
        if (ulCode < 0x10000)
        {
            str += static_cast<wchar_t>(ulCode);
            escaped.push_back(false);
        }
        else
        {
            str += static_cast<wchar_t>(0xD800 + ((ulCode - 0x10000) >> 10));
            str += static_cast<wchar_t>(0xDC00 + ((ulCode - 0x10000) & 0x3FF));
            escaped.push_back(false);
            escaped.push_back(false);
        }
    }
    for (size_t k = 0; k < str.size(); ++k)
    {
        const bool fMustEscape = IsControl(str[k]) || IsUnpairedSurrogate(str, k);
        if (escaped[k] && !fMustEscape)
            return L"an escape for a character that is written as it is";
        if (!escaped[k] && IsControl(str[k]))
            return L"a control character that is not escaped";
    }
    *pstr = std::move(str);
    return nullptr;
}

// Decimal digits only, no sign, no leading zero, at most ullMax.
bool ParseNumber(const std::string& str, ULONGLONG ullMax, ULONGLONG* pull)
{
    if (str.empty() || (str.size() > 1 && str[0] == '0'))
        return false;
    ULONGLONG ull = 0;
    for (const char ch : str)
    {
        if (ch < '0' || ch > '9')
            return false;
        const auto nDigit = static_cast<ULONGLONG>(ch - '0');
        if (nDigit > ullMax || ull > (ullMax - nDigit) / 10)
            return false;
        ull = ull * 10 + nDigit;
    }
    *pull = ull;
    return true;
}

std::vector<std::string> SplitFields(const std::string& strLine)
{
    std::vector<std::string> fields;
    size_t iStart = 0;
    for (;;)
    {
        const size_t iTab = strLine.find('\t', iStart);
        fields.push_back(strLine.substr(iStart, iTab == std::string::npos ? std::string::npos : iTab - iStart));
        if (iTab == std::string::npos)
            return fields;
        iStart = iTab + 1;
    }
}

// A name as a set takes it: the writer records only names a set was made
// for. One that the ANSI code page of now cannot hold was set under another
// (a machine whose code page changed): its length is then bound in units,
// each of which is at least a byte, so that the record stays readable.
bool IsSetName(const std::wstring& strName)
{
    if (strName.find(L'\0') != std::wstring::npos)
        return false;
    std::string strAnsi;
    const HRESULT hr = NameRules::ForSet(strName.c_str(), &strAnsi);
    return SUCCEEDED(hr) || (hr == EXCLHOST_E_NAME_NOT_REPRESENTABLE && strName.size() <= NameRules::kMaxSetBytes);
}

bool HasControl(const std::wstring& str)
{
    return std::any_of(str.begin(), str.end(), IsControl);
}

const wchar_t* RecordFault(const CAdapterRecord& record)
{
    if (!IsGuidForm(record.strAdapterGuid))
        return L"an adapter GUID not of the form {8-4-4-4-12}";
    if (record.strName.empty())
        return L"an empty name";
    if (!IsSetName(record.strName))
        return L"a name that no set takes";
    if (HasControl(record.strTool))
        return L"a tool name with a control character";
    const LONG lHeld = record.lProfilesAdded;
    const LONG lAdding = record.lProfilesAdding;
    const LONG lRemoving = record.lProfilesRemoving;
    for (const LONG l : {lHeld, lAdding, lRemoving})
    {
        if (l < 0 || l > kAllProfiles)
            return L"profiles outside 0..7";
    }
    if ((lHeld | lAdding | lRemoving) == 0)
        return L"no profile";
    if ((lRemoving & ~lHeld) != 0 || (lAdding & lHeld) != 0)
        return L"profiles in flight that do not fit those held";
    return nullptr;
}

// The key no two lines share: the adapter (its GUID in one case) and the name.
std::wstring RecordKey(const CAdapterRecord& record)
{
    std::wstring str = record.strAdapterGuid;
    std::transform(str.begin(), str.end(), str.begin(),
                   [](wchar_t ch) { return ch >= L'a' && ch <= L'f' ? static_cast<wchar_t>(ch - 0x20) : ch; });
    return str + L'\t' + record.strName;
}

// The number of the first record that repeats an earlier one's key, or 0.
size_t FirstRepeat(const std::vector<CAdapterRecord>& records)
{
    std::vector<std::pair<std::wstring, size_t>> keys;
    keys.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        keys.emplace_back(RecordKey(records[i]), i + 1);
    std::sort(keys.begin(), keys.end());
    size_t iRepeat = 0;
    for (size_t i = 1; i < keys.size(); ++i)
    {
        if (keys[i].first == keys[i - 1].first && (iRepeat == 0 || keys[i].second < iRepeat))
            iRepeat = keys[i].second;
    }
    return iRepeat;
}

const wchar_t* ParseProfiles(const std::string& strField, LONG* pl)
{
    ULONGLONG ull = 0;
    if (!ParseNumber(strField, kAllProfiles, &ull))
        return L"profiles that are not a number 0..7";
    *pl = static_cast<LONG>(ull);
    return nullptr;
}

// A line of version 1 (five fields) or 2 (seven).
const wchar_t* ParseLine(const std::string& strLine, bool fVersion1, CAdapterRecord* pRecord)
{
    const std::vector<std::string> fields = SplitFields(strLine);
    if (fields.size() != (fVersion1 ? kFieldCountV1 : kFieldCount))
        return fVersion1 ? L"not five tab-separated fields" : L"not seven tab-separated fields";
    CAdapterRecord record;
    size_t iField = 0;
    if (Unescape(fields[iField++], &record.strAdapterGuid) || !IsGuidForm(record.strAdapterGuid))
        return L"an adapter GUID not of the form {8-4-4-4-12}";
    if (const wchar_t* pszFault = ParseProfiles(fields[iField++], &record.lProfilesAdded))
        return pszFault;
    if (!fVersion1)
    {
        if (const wchar_t* pszFault = ParseProfiles(fields[iField++], &record.lProfilesAdding))
            return pszFault;
        if (const wchar_t* pszFault = ParseProfiles(fields[iField++], &record.lProfilesRemoving))
            return pszFault;
    }
    if (!ParseNumber(fields[iField++], ~0ull, &record.ullTimeSet))
        return L"a time that is not a decimal number";
    if (const wchar_t* pszFault = Unescape(fields[iField++], &record.strTool))
        return pszFault;
    if (const wchar_t* pszFault = Unescape(fields[iField++], &record.strName))
        return pszFault;
    if (const wchar_t* pszFault = RecordFault(record))
        return pszFault;
    *pRecord = std::move(record);
    return nullptr;
}
} // namespace

HRESULT Format(const std::vector<CAdapterRecord>& records, std::string* pstrText, std::wstring* pstrWhy)
{
    std::string strText = kFirstLine;
    strText += '\n';
    for (size_t i = 0; i < records.size(); ++i)
    {
        const CAdapterRecord& record = records[i];
        if (const wchar_t* pszFault = RecordFault(record))
        {
            *pstrWhy = L"record " + std::to_wstring(i + 1) + L": " + pszFault;
            return E_INVALIDARG;
        }
        AppendEscaped(record.strAdapterGuid, &strText);
        strText += '\t' + std::to_string(record.lProfilesAdded) + '\t' + std::to_string(record.lProfilesAdding) +
                   '\t' + std::to_string(record.lProfilesRemoving) + '\t' + std::to_string(record.ullTimeSet) + '\t';
        AppendEscaped(record.strTool, &strText);
        strText += '\t';
        AppendEscaped(record.strName, &strText);
        strText += '\n';
    }
    if (const size_t iRepeat = FirstRepeat(records))
    {
        *pstrWhy = L"record " + std::to_wstring(iRepeat) + L": the adapter and name of an earlier record";
        return E_INVALIDARG;
    }
    *pstrText = std::move(strText);
    return S_OK;
}

HRESULT Parse(const std::string& strText, std::vector<CAdapterRecord>* pRecords, std::wstring* pstrWhy)
{
    pRecords->clear();
    std::vector<CAdapterRecord> records;
    size_t iLine = 0;
    size_t iStart = 0;
    bool fVersion1 = false;
    while (iStart < strText.size())
    {
        ++iLine;
        const size_t iEnd = strText.find('\n', iStart);
        if (iEnd == std::string::npos)
        {
            // The writer ends every line: a last line without its LF is cut off.
            *pstrWhy = L"line " + std::to_wstring(iLine) + L": cut off (no line end)";
            return EXCLHOST_E_RECORD_DAMAGED;
        }
        const std::string strLine(strText, iStart, iEnd - iStart);
        iStart = iEnd + 1;
        if (iLine == 1)
        {
            fVersion1 = strLine == kFirstLineV1;
            if (fVersion1 || strLine == kFirstLine)
                continue;
            const bool fOtherVersion = strLine.compare(0, sizeof(kVersionPrefix) - 1, kVersionPrefix) == 0;
            *pstrWhy = fOtherVersion ? L"line 1: a version of the record that this library does not know"
                                     : L"line 1: not an adapter record";
            return EXCLHOST_E_RECORD_DAMAGED;
        }
        CAdapterRecord record;
        if (const wchar_t* pszFault = ParseLine(strLine, fVersion1, &record))
        {
            *pstrWhy = L"line " + std::to_wstring(iLine) + L": " + pszFault;
            return EXCLHOST_E_RECORD_DAMAGED;
        }
        records.push_back(std::move(record));
    }
    if (iLine == 0)
    {
        *pstrWhy = L"line 1: the file is empty";
        return EXCLHOST_E_RECORD_DAMAGED;
    }
    if (const size_t iRepeat = FirstRepeat(records))
    {
        *pstrWhy = L"line " + std::to_wstring(iRepeat + 1) + L": the adapter and name of an earlier line";
        return EXCLHOST_E_RECORD_DAMAGED;
    }
    *pRecords = std::move(records);
    return S_OK;
}
} // namespace AdapterRecordText
} // namespace ExclHostImpl
