// State file layout, version 2: binary, little-endian, nothing before or after.
//
//   char[8]  "EXFWSTD2"
//   int32    current-profile mask
//   int32    local policy modify state (version 2 added it; a version 1 file
//            is refused like any other unknown one)
//   3 lists, in the order of kStateFileOrder (domain, private, public):
//     uint8    1 = delivered as VT_EMPTY, 0 = as an array
//     int32    lower bound of the array
//     uint32   number of entries, then each entry:
//       uint16   VARTYPE: VT_BSTR or VT_I4
//       VT_BSTR: uint32 length in UTF-16 units, then that many uint16 units
//                (kept exactly: NULs, line ends, unpaired surrogates)
//       VT_I4:   int32 value
//   uint32   number of faults, then each fault:
//     uint32 call (ECall: 0 create, 1 mask, 2 get, 3 put, 4 modify state), int32 profile
//     (0 = any), int32 HRESULT, uint32 calls still to pass, uint32 failures
//     still to give (0 = for ever)
//
// A file that is short, long or holds an unknown value is refused with
// HRESULT_FROM_WIN32(ERROR_INVALID_DATA) rather than half read.

#include "StandinState.h"

#include <cstring>
#include <stdexcept>

#include "StandinFileIo.h"
#include "StandinLock.h"
#include "StandinLog.h"

namespace Standin
{
namespace
{
constexpr char kMagic[8] = {'E', 'X', 'F', 'W', 'S', 'T', 'D', '2'};
constexpr unsigned kLastCall = static_cast<unsigned>(ECall::ModifyState);

const HRESULT kBadData = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

size_t IndexOf(long lProfile)
{
    for (size_t i = 0; i < kProfileCount; ++i)
        if (kStateFileOrder[i] == lProfile)
            return i;
    throw std::out_of_range("not a single profile bit");
}

class CWriter
{
public:
    void Bytes(const void* pv, size_t cb)
    {
        const BYTE* pb = static_cast<const BYTE*>(pv);
        m_bytes.insert(m_bytes.end(), pb, pb + cb);
    }
    template <typename T> void Value(T value) { Bytes(&value, sizeof value); }

    std::vector<BYTE>& Result() { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
};

class CReader
{
public:
    explicit CReader(const std::vector<BYTE>& bytes) : m_bytes(bytes) {}

    bool Bytes(void* pv, size_t cb)
    {
        if (cb > m_bytes.size() - m_offset)
            return false;
        std::memcpy(pv, m_bytes.data() + m_offset, cb);
        m_offset += cb;
        return true;
    }
    template <typename T> bool Value(T* pValue) { return Bytes(pValue, sizeof *pValue); }

    size_t Remaining() const { return m_bytes.size() - m_offset; }

private:
    const std::vector<BYTE>& m_bytes;
    size_t m_offset = 0;
};

bool IsStorableType(VARTYPE vt) { return vt == VT_BSTR || vt == VT_I4; }

HRESULT WriteState(const CState& state, CWriter* pWriter)
{
    pWriter->Bytes(kMagic, sizeof kMagic);
    pWriter->Value<INT32>(state.lMask);
    pWriter->Value<INT32>(state.lModifyState);
    for (const CList& list : state.lists)
    {
        pWriter->Value<UINT8>(list.fEmpty ? 1 : 0);
        pWriter->Value<INT32>(list.lLowerBound);
        pWriter->Value<UINT32>(static_cast<UINT32>(list.entries.size()));
        for (const CEntry& entry : list.entries)
        {
            if (!IsStorableType(entry.vt))
                return E_INVALIDARG;
            pWriter->Value<UINT16>(entry.vt);
            if (entry.vt == VT_BSTR)
            {
                pWriter->Value<UINT32>(static_cast<UINT32>(entry.strValue.size()));
                pWriter->Bytes(entry.strValue.data(), entry.strValue.size() * sizeof(wchar_t));
            }
            else
            {
                pWriter->Value<INT32>(entry.lValue);
            }
        }
    }
    pWriter->Value<UINT32>(static_cast<UINT32>(state.faults.size()));
    for (const CFault& fault : state.faults)
    {
        pWriter->Value<UINT32>(static_cast<UINT32>(fault.call));
        pWriter->Value<INT32>(fault.lProfile);
        pWriter->Value<INT32>(fault.hr);
        pWriter->Value<UINT32>(fault.cSkip);
        pWriter->Value<UINT32>(fault.cTimes);
    }
    return S_OK;
}

bool ReadEntry(CReader* pReader, CEntry* pEntry)
{
    UINT16 vt = 0;
    if (!pReader->Value(&vt) || !IsStorableType(vt))
        return false;
    pEntry->vt = vt;
    if (vt == VT_I4)
    {
        INT32 lValue = 0;
        if (!pReader->Value(&lValue))
            return false;
        pEntry->lValue = lValue;
        return true;
    }
    UINT32 cch = 0;
    if (!pReader->Value(&cch) || cch > pReader->Remaining() / sizeof(wchar_t))
        return false;
    pEntry->strValue.resize(cch);
    return pReader->Bytes(&pEntry->strValue[0], cch * sizeof(wchar_t));
}

bool ReadList(CReader* pReader, CList* pList)
{
    UINT8 bEmpty = 0;
    INT32 lLowerBound = 0;
    UINT32 cEntries = 0;
    if (!pReader->Value(&bEmpty) || bEmpty > 1 || !pReader->Value(&lLowerBound) ||
        !pReader->Value(&cEntries) || cEntries > pReader->Remaining() / 6) // smallest entry: 6 bytes
        return false;
    pList->fEmpty = bEmpty == 1;
    pList->lLowerBound = lLowerBound;
    pList->entries.resize(cEntries);
    for (CEntry& entry : pList->entries)
        if (!ReadEntry(pReader, &entry))
            return false;
    return true;
}

bool ReadFault(CReader* pReader, CFault* pFault)
{
    UINT32 uCall = 0;
    INT32 lProfile = 0;
    INT32 hr = 0;
    UINT32 cSkip = 0;
    UINT32 cTimes = 0;
    if (!pReader->Value(&uCall) || uCall > kLastCall || !pReader->Value(&lProfile) ||
        !pReader->Value(&hr) || !pReader->Value(&cSkip) || !pReader->Value(&cTimes))
        return false;
    pFault->call = static_cast<ECall>(uCall);
    pFault->lProfile = lProfile;
    pFault->hr = hr;
    pFault->cSkip = cSkip;
    pFault->cTimes = cTimes;
    return true;
}

bool ReadState(const std::vector<BYTE>& bytes, CState* pState)
{
    CReader reader(bytes);
    char magic[sizeof kMagic];
    INT32 lMask = 0;
    INT32 lModifyState = 0;
    if (!reader.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0 ||
        !reader.Value(&lMask) || !reader.Value(&lModifyState))
        return false;
    pState->lMask = lMask;
    pState->lModifyState = lModifyState;
    for (CList& list : pState->lists)
        if (!ReadList(&reader, &list))
            return false;
    UINT32 cFaults = 0;
    if (!reader.Value(&cFaults) || cFaults > reader.Remaining() / 20) // one fault: 20 bytes
        return false;
    pState->faults.resize(cFaults);
    for (CFault& fault : pState->faults)
        if (!ReadFault(&reader, &fault))
            return false;
    return reader.Remaining() == 0;
}
} // namespace

CList& CState::ListOf(long lProfile) { return lists[IndexOf(lProfile)]; }

const CList& CState::ListOf(long lProfile) const { return lists[IndexOf(lProfile)]; }

HRESULT Load(const CStateLock& lock, CState* pState)
{
    if (!lock.IsHeld())
        return E_UNEXPECTED;
    std::vector<BYTE> bytes;
    const HRESULT hr = ReadWholeFile(lock.Path(), &bytes);
    if (FAILED(hr))
        return hr;
    CState state;
    if (hr == S_OK && !ReadState(bytes, &state))
        return kBadData;
    *pState = std::move(state);
    return S_OK;
}

HRESULT Save(const CStateLock& lock, const CState& state)
{
    if (!lock.IsHeld())
        return E_UNEXPECTED;
    CWriter writer;
    const HRESULT hr = WriteState(state, &writer);
    if (FAILED(hr))
        return hr;
    return WriteWholeFile(lock.Path(), writer.Result());
}

HRESULT Load(const std::wstring& strPath, CState* pState)
{
    return UnderLock(strPath, [&](const CStateLock& lock) { return Load(lock, pState); });
}

HRESULT Save(const std::wstring& strPath, const CState& state)
{
    return UnderLock(strPath, [&](const CStateLock& lock) { return Save(lock, state); });
}

HRESULT Reset(const std::wstring& strPath)
{
    return UnderLock(strPath, [](const CStateLock& lock) {
        const HRESULT hr = Save(lock, CState());
        return FAILED(hr) ? hr : ClearLog(lock);
    });
}
} // namespace Standin
