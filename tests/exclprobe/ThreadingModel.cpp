#include "ThreadingModel.h"

#include <cwchar>

namespace
{
constexpr wchar_t kServerKey[] = L"CLSID\\{E2B3C97F-6AE1-41AC-817A-F6F92166D7DD}\\InprocServer32";

LSTATUS Register(LPCWSTR pszModel)
{
    const DWORD cbModel = static_cast<DWORD>((wcslen(pszModel) + 1) * sizeof(wchar_t));
    return ::RegSetKeyValueW(HKEY_CLASSES_ROOT, kServerKey, L"ThreadingModel", REG_SZ, pszModel, cbModel);
}
} // namespace

CScopedThreadingModel::CScopedThreadingModel(LPCWSTR pszModel) : m_lResult(Register(pszModel)) {}

// Whatever the test did: the other tests of the prefix expect "Both".
CScopedThreadingModel::~CScopedThreadingModel() { Register(L"Both"); }
