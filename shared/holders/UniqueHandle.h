#pragma once
// Owners of kernel handles: one holder, one CloseHandle.

#include <windows.h>

//! Traits for handles whose "none" value is null (events, threads, mutexes).
struct CNullHandleTraits
{
    static HANDLE Invalid() { return nullptr; }
};

//! Traits for handles whose "none" value is INVALID_HANDLE_VALUE (files, pipes).
struct CFileHandleTraits
{
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
};

template <typename TTraits>
class CUniqueHandleT
{
public:
    CUniqueHandleT() = default;
    explicit CUniqueHandleT(HANDLE h) : m_h(h) {}
    ~CUniqueHandleT() { Reset(); }

    CUniqueHandleT(const CUniqueHandleT&) = delete;
    CUniqueHandleT& operator=(const CUniqueHandleT&) = delete;
    CUniqueHandleT(CUniqueHandleT&& other) noexcept : m_h(other.Release()) {}
    CUniqueHandleT& operator=(CUniqueHandleT&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    HANDLE Get() const { return m_h; }
    bool IsValid() const { return m_h != TTraits::Invalid(); }
    explicit operator bool() const { return IsValid(); }

    //! Gives up ownership without closing.
    HANDLE Release()
    {
        HANDLE h = m_h;
        m_h = TTraits::Invalid();
        return h;
    }

    void Reset(HANDLE h = TTraits::Invalid())
    {
        if (IsValid())
            ::CloseHandle(m_h); // nothing useful can be done if a close fails
        m_h = h;
    }

private:
    HANDLE m_h = TTraits::Invalid();
};

using CUniqueHandle = CUniqueHandleT<CNullHandleTraits>;
using CUniqueFileHandle = CUniqueHandleT<CFileHandleTraits>;
