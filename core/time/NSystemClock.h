#pragma once
// The operating system's calendar clock, behind one small interface so that the
// date code stays free of system headers.

#include <cstdint>

// One reading of the calendar clock, every field as the system gives it
// (month 1 to 12, day 1 to 31, hour 0 to 23, millisecond 0 to 999).
struct NClockReading {
    int32_t year = 1980;
    int32_t month = 1;
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;
};

class NSystemClock {
public:
    // The wall-clock time of the user's time zone. Never fails.
    static void ReadLocal(NClockReading& reading);
    // Coordinated universal time. Never fails.
    static void ReadUTC(NClockReading& reading);
};
