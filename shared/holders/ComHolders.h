#pragma once
// Owners of COM values and of the thread's COM apartment. Each holder pairs
// one acquisition with its one release, so that every exit path frees it.
//
// Every value holder has the same two accessors for a call that takes the
// address of the value:
//   Put()       releases what is held and hands out the address, for an out
//               parameter that the call fills (nothing held is leaked);
//   AddressOf() hands out the address of what is held, unchanged, for a call
//               that reads it or for filling in its fields.

#include <windows.h>
#include <oleauto.h>

//! Joins a COM apartment for the holder's lifetime; uninitialises only what it
//! initialised (a failed CoInitializeEx must not be balanced).
class CComApartment
{
public:
    explicit CComApartment(DWORD dwCoInit) : m_hr(::CoInitializeEx(nullptr, dwCoInit)) {}
    ~CComApartment()
    {
        if (SUCCEEDED(m_hr))
            ::CoUninitialize();
    }
    CComApartment(const CComApartment&) = delete;
    CComApartment& operator=(const CComApartment&) = delete;

    HRESULT Result() const { return m_hr; }

private:
    HRESULT m_hr;
};

//! Owner of one reference to a COM interface.
template <typename TInterface>
class CComPtrT
{
public:
    CComPtrT() = default;
    //! Takes over a reference the caller already holds.
    explicit CComPtrT(TInterface* p) : m_p(p) {}
    ~CComPtrT() { Reset(); }
    CComPtrT(const CComPtrT&) = delete;
    CComPtrT& operator=(const CComPtrT&) = delete;
    CComPtrT(CComPtrT&& other) noexcept : m_p(other.Release()) {}
    CComPtrT& operator=(CComPtrT&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    TInterface* Get() const { return m_p; }
    TInterface* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    TInterface** Put()
    {
        Reset();
        return &m_p;
    }
    TInterface** AddressOf() { return &m_p; }
    //! For calls that take a void** out parameter (CoCreateInstance, QueryInterface).
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    //! A new reference for a caller's out parameter.
    TInterface* CopyOut() const
    {
        if (m_p)
            m_p->AddRef();
        return m_p;
    }
    TInterface* Release()
    {
        TInterface* p = m_p;
        m_p = nullptr;
        return p;
    }
    void Reset(TInterface* p = nullptr)
    {
        if (m_p)
            m_p->Release();
        m_p = p;
    }

private:
    TInterface* m_p = nullptr;
};

class CUniqueBstr
{
public:
    CUniqueBstr() = default;
    explicit CUniqueBstr(BSTR bstr) : m_bstr(bstr) {}
    ~CUniqueBstr() { ::SysFreeString(m_bstr); }
    CUniqueBstr(const CUniqueBstr&) = delete;
    CUniqueBstr& operator=(const CUniqueBstr&) = delete;

    BSTR Get() const { return m_bstr; }
    BSTR* Put()
    {
        Reset();
        return &m_bstr;
    }
    BSTR* AddressOf() { return &m_bstr; }
    BSTR Release()
    {
        BSTR bstr = m_bstr;
        m_bstr = nullptr;
        return bstr;
    }
    void Reset(BSTR bstr = nullptr)
    {
        ::SysFreeString(m_bstr);
        m_bstr = bstr;
    }

private:
    BSTR m_bstr = nullptr;
};

class CUniqueVariant
{
public:
    CUniqueVariant() { ::VariantInit(&m_var); }
    ~CUniqueVariant() { Reset(); }
    CUniqueVariant(const CUniqueVariant&) = delete;
    CUniqueVariant& operator=(const CUniqueVariant&) = delete;

    VARIANT* Put()
    {
        Reset();
        return &m_var;
    }
    VARIANT* AddressOf() { return &m_var; }
    const VARIANT& Get() const { return m_var; }
    VARTYPE Type() const { return V_VT(&m_var); }

    //! Takes ownership of an array as a VT_ARRAY | VT_VARIANT value.
    void SetArray(SAFEARRAY* psa)
    {
        Reset();
        V_VT(&m_var) = VT_ARRAY | VT_VARIANT;
        V_ARRAY(&m_var) = psa;
    }

    void Reset()
    {
        ::VariantClear(&m_var); // fails only for types we never hold
        ::VariantInit(&m_var);
    }

private:
    VARIANT m_var;
};

class CUniqueSafeArray
{
public:
    CUniqueSafeArray() = default;
    explicit CUniqueSafeArray(SAFEARRAY* psa) : m_psa(psa) {}
    ~CUniqueSafeArray() { Reset(); }
    CUniqueSafeArray(const CUniqueSafeArray&) = delete;
    CUniqueSafeArray& operator=(const CUniqueSafeArray&) = delete;

    SAFEARRAY* Get() const { return m_psa; }
    SAFEARRAY** Put()
    {
        Reset();
        return &m_psa;
    }
    SAFEARRAY** AddressOf() { return &m_psa; }
    SAFEARRAY* Release()
    {
        SAFEARRAY* psa = m_psa;
        m_psa = nullptr;
        return psa;
    }
    void Reset(SAFEARRAY* psa = nullptr)
    {
        if (m_psa)
            ::SafeArrayDestroy(m_psa); // fails only for a locked array, which we never leave
        m_psa = psa;
    }

private:
    SAFEARRAY* m_psa = nullptr;
};
