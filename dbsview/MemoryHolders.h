#pragma once
// Owners of memory that the platform hands out: LocalAlloc'd (FormatMessage's
// buffer, CommandLineToArgvW's vector) and GlobalAlloc'd (clipboard data).

#include <windows.h>

//! Memory that LocalFree releases, as a T (LPWSTR, LPWSTR*).
template <typename T>
class CUniqueLocal
{
public:
    CUniqueLocal() = default;
    explicit CUniqueLocal(T p) : m_p(p) {}
    ~CUniqueLocal() { Reset(); }
    CUniqueLocal(const CUniqueLocal&) = delete;
    CUniqueLocal& operator=(const CUniqueLocal&) = delete;

    T Get() const { return m_p; }
    //! Releases what is held; the address for an out parameter.
    T* Put()
    {
        Reset();
        return &m_p;
    }
    void Reset()
    {
        if (m_p)
            ::LocalFree(m_p); // returns the handle only on failure: nothing to do then
        m_p = nullptr;
    }

private:
    T m_p = nullptr;
};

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
