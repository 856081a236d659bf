#pragma once
// The calling thread's COM apartment, as the log names it.

//! STA, MTA, NA, MAINSTA, or none when the thread never initialised COM
//! (a thread that only borrows the process's implicit MTA counts as none).
const wchar_t* CurrentApartmentName();
