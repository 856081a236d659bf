#pragma once
// Owners of kernel handles and mapped views: one holder, one CloseHandle
// (or UnmapViewOfFile).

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

    //! Closes what is held and hands out the address for the call that opens
    //! (OpenProcessToken, CreatePipe): the holder owns whatever it writes.
    HANDLE* Put()
    {
        Reset();
        return &m_h;
    }

private:
    HANDLE m_h = TTraits::Invalid();
};

using CUniqueHandle = CUniqueHandleT<CNullHandleTraits>;
using CUniqueFileHandle = CUniqueHandleT<CFileHandleTraits>;

//! A view from MapViewOfFile, unmapped once. Declare it after the holder of
//! its mapping, so that the view goes first.
class CUniqueMappedView
{
public:
    CUniqueMappedView() = default;
    explicit CUniqueMappedView(void* pView) : m_pView(pView) {}
    ~CUniqueMappedView() { Reset(); }
    CUniqueMappedView(const CUniqueMappedView&) = delete;
    CUniqueMappedView& operator=(const CUniqueMappedView&) = delete;

    const void* Get() const { return m_pView; }
    explicit operator bool() const { return m_pView != nullptr; }

    void Reset(void* pView = nullptr)
    {
        if (m_pView)
            ::UnmapViewOfFile(m_pView); // fails only for an address that is no view: nothing to do then
        m_pView = pView;
    }

private:
    void* m_pView = nullptr;
};
