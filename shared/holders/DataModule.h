#pragma once
// A program file mapped as data, for its resources: nothing of it runs, and
// it is freed once.

#include <windows.h>

namespace ExclFw
{
class CDataModule
{
public:
    //! LoadLibraryExW(pszPath) as data and image resource; Get() is null on
    //! failure, with the loader's error as the thread's last error.
    explicit CDataModule(const wchar_t* pszPath)
        : m_hModule(::LoadLibraryExW(pszPath, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }
    ~CDataModule()
    {
        if (m_hModule)
            ::FreeLibrary(m_hModule); // nothing to do about a failed free
    }
    CDataModule(const CDataModule&) = delete;
    CDataModule& operator=(const CDataModule&) = delete;
    HMODULE Get() const { return m_hModule; }

private:
    HMODULE m_hModule;
};
} // namespace ExclFw
