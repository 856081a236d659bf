#pragma once
// The process attribute that names the one handle a started program may
// inherit (PROC_THREAD_ATTRIBUTE_HANDLE_LIST), with the list's storage.

#include <windows.h>

#include <vector>

class CHandleListAttribute
{
public:
    CHandleListAttribute() = default;
    ~CHandleListAttribute();
    CHandleListAttribute(const CHandleListAttribute&) = delete;
    CHandleListAttribute& operator=(const CHandleListAttribute&) = delete;

    //! S_OK once the list names hInherited alone; else the Win32 failure, with
    //! *pdwWin32Error set. Once only.
    HRESULT Init(HANDLE hInherited, DWORD* pdwWin32Error);

    //! For STARTUPINFOEXW::lpAttributeList; valid while the holder lives.
    LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return m_pList; }

private:
    std::vector<BYTE> m_storage;
    LPPROC_THREAD_ATTRIBUTE_LIST m_pList = nullptr;
    // The list keeps a pointer to the handle it names, not a copy.
    HANDLE m_hInherited = nullptr;
};
