#pragma once
// What a run is asked to do, from its command line.
//
// The host's form is one token, the whole command line, read as a decimal
// integer: non-zero asks for the firewall on for the connection, zero for off,
// in every current profile.
//
// A host that must leave some profiles alone (a reconcile taking a name out of
// only the profiles where it was put) adds a profile mask: "<mode> <mask>",
// the mode exactly "0" or "1" and the mask one digit 1 to 7 (the
// NET_FW_PROFILE2 bits), acting on the current profiles inside the mask. The
// second form is strict, so that no other two-word command line ("exclset.exe
// 1", a program path before the token) can be read as a set.

#include <windows.h>

struct CRequest
{
    bool fFirewallOn = false;
    long lWithin = 0; //!< the profiles the run may touch, of those current
};

namespace Request
{
//! False for any command line of neither form: the run must touch nothing.
bool Parse(int argc, wchar_t** argv, CRequest* pRequest);
} // namespace Request
