#pragma once
// The stand-in's registered threading model, which every process of the Wine
// prefix reads at each object creation. Tests that change it run alone (ctest
// RUN_SERIAL), and a cleanup test registers the stand-in afresh after them.

#include <windows.h>

//! Registers the stand-in with pszModel ("Apartment", "Both", "Free",
//! "Neutral") for the holder's lifetime and puts "Both" back when it goes.
class CScopedThreadingModel
{
public:
    explicit CScopedThreadingModel(LPCWSTR pszModel);
    ~CScopedThreadingModel();
    CScopedThreadingModel(const CScopedThreadingModel&) = delete;
    CScopedThreadingModel& operator=(const CScopedThreadingModel&) = delete;

    //! ERROR_SUCCESS once the model is registered.
    LSTATUS Result() const { return m_lResult; }

private:
    LSTATUS m_lResult;
};
