#pragma once
// Owner of memory that a platform call allocated with LocalAlloc and that the
// caller must LocalFree (security descriptors from SDDL, FormatMessage's
// buffer, CommandLineToArgvW's vector).

#include <windows.h>

template <typename T>
class CUniqueLocalT
{
public:
    CUniqueLocalT() = default;
    explicit CUniqueLocalT(T p) : m_p(p) {}
    ~CUniqueLocalT() { Reset(); }
    CUniqueLocalT(const CUniqueLocalT&) = delete;
    CUniqueLocalT& operator=(const CUniqueLocalT&) = delete;

    T Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    //! Frees what is held and hands out the address for the call that allocates.
    T* Put()
    {
        Reset();
        return &m_p;
    }
    T* AddressOf() { return &m_p; }
    void Reset(T p = nullptr)
    {
        if (m_p)
            ::LocalFree(m_p); // returns the memory's handle on failure; nothing else to do with it
        m_p = p;
    }

private:
    T m_p = nullptr;
};

using CUniqueLocalSecurityDescriptor = CUniqueLocalT<PSECURITY_DESCRIPTOR>;
