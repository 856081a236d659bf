#include "HandleListAttribute.h"

#include "LastErrorResult.h"

CHandleListAttribute::~CHandleListAttribute()
{
    if (m_pList)
        ::DeleteProcThreadAttributeList(m_pList);
}

HRESULT CHandleListAttribute::Init(HANDLE hInherited, DWORD* pdwWin32Error)
{
    if (m_pList)
        return E_UNEXPECTED;
    SIZE_T cb = 0;
    // Asks only for the size: fails with ERROR_INSUFFICIENT_BUFFER by design.
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &cb);
    m_storage.resize(cb);
    auto* pList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.data());
    if (cb == 0 || !::InitializeProcThreadAttributeList(pList, 1, 0, &cb))
    {
        if (cb != 0)
            return LastErrorResult(pdwWin32Error);
        *pdwWin32Error = ERROR_INVALID_PARAMETER;
        return HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER);
    }
    m_pList = pList;
    m_hInherited = hInherited;
    if (!::UpdateProcThreadAttribute(m_pList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &m_hInherited,
                                     sizeof(m_hInherited), nullptr, nullptr))
        return LastErrorResult(pdwWin32Error);
    return S_OK;
}
