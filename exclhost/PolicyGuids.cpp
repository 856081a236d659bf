#include "PolicyGuids.h"

namespace ExclHostImpl
{
// The values of netfw.h. The stand-in registers under the platform's own
// symbols, so every read of the lists in the suite holds these to them.
const CLSID kClsidNetFwPolicy2 = {0xe2b3c97f, 0x6ae1, 0x41ac, {0x81, 0x7a, 0xf6, 0xf9, 0x21, 0x66, 0xd7, 0xdd}};
const IID kIidINetFwPolicy2 = {0x98325047, 0xc671, 0x4174, {0x8d, 0x81, 0xde, 0xfc, 0xd3, 0xf0, 0x31, 0x86}};
} // namespace ExclHostImpl
