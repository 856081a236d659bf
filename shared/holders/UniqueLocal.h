#pragma once
// Owners of memory that the platform hands out: allocated with LocalAlloc,
// which the caller must LocalFree (security descriptors from SDDL,
// FormatMessage's buffer, CommandLineToArgvW's vector), and GlobalAlloc'd
// blocks until the clipboard takes them.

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

//! A GlobalAlloc'd block until someone (the clipboard) takes it.
class CUniqueGlobal
{
public:
    explicit CUniqueGlobal(HGLOBAL h) : m_h(h) {}
    ~CUniqueGlobal()
    {
        if (m_h)
            ::GlobalFree(m_h); // returns the handle only on failure: nothing to do then
    }
    CUniqueGlobal(const CUniqueGlobal&) = delete;
    CUniqueGlobal& operator=(const CUniqueGlobal&) = delete;

    HGLOBAL Get() const { return m_h; }
    //! Gives up ownership to whoever took the block.
    HGLOBAL Release()
    {
        HGLOBAL h = m_h;
        m_h = nullptr;
        return h;
    }

private:
    HGLOBAL m_h;
};
