#pragma once
// The owner of an open registry key: one holder, one RegCloseKey.

#include <windows.h>

class CUniqueRegKey
{
public:
    CUniqueRegKey() = default;
    ~CUniqueRegKey() { Reset(); }
    CUniqueRegKey(const CUniqueRegKey&) = delete;
    CUniqueRegKey& operator=(const CUniqueRegKey&) = delete;

    HKEY Get() const { return m_hKey; }
    explicit operator bool() const { return m_hKey != nullptr; }

    //! Closes the key held and hands out the address for RegOpenKeyExW and
    //! its kind: a second open through one holder never leaks the first key.
    HKEY* Put()
    {
        Reset();
        return &m_hKey;
    }

    void Reset(HKEY hKey = nullptr)
    {
        if (m_hKey)
            ::RegCloseKey(m_hKey); // nothing to do about a failed close
        m_hKey = hKey;
    }

private:
    HKEY m_hKey = nullptr;
};
