#include <windows.h>

#include "core/time/NSystemClock.h"

namespace {

void Fill(NClockReading& reading, const SYSTEMTIME& t) {
    reading.year = t.wYear;
    reading.month = t.wMonth;
    reading.day = t.wDay;
    reading.hour = t.wHour;
    reading.minute = t.wMinute;
    reading.second = t.wSecond;
    reading.millisecond = t.wMilliseconds;
}

}  // namespace

void NSystemClock::ReadLocal(NClockReading& reading) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    Fill(reading, t);
}

void NSystemClock::ReadUTC(NClockReading& reading) {
    SYSTEMTIME t;
    GetSystemTime(&t);
    Fill(reading, t);
}
