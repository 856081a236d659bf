#pragma once
// The one clock of the bench: the performance counter, read as seconds.

#include <windows.h>

//! Seconds since some fixed moment; only differences mean anything.
inline double BenchNow()
{
    static const double s_dTicksPerSecond = [] {
        LARGE_INTEGER li;
        ::QueryPerformanceFrequency(&li); // cannot fail since Windows XP
        return static_cast<double>(li.QuadPart);
    }();
    LARGE_INTEGER li;
    ::QueryPerformanceCounter(&li);
    return static_cast<double>(li.QuadPart) / s_dTicksPerSecond;
}
