#pragma once
// The policy object's class and interface as the library names them: copies of
// its own, so that a host that instantiates the platform's GUIDs (or links
// another library that does) links with this one too.

#include <windows.h>

namespace ExclHostImpl
{
extern const CLSID kClsidNetFwPolicy2; //!< CLSID_NetFwPolicy2
extern const IID kIidINetFwPolicy2;    //!< IID_INetFwPolicy2
} // namespace ExclHostImpl
