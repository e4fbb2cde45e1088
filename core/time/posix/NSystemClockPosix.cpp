#include <ctime>

#include "core/time/NSystemClock.h"

namespace {

void Fill(NClockReading& reading, const std::tm& t, long nanoseconds) {
    reading.year = t.tm_year + 1900;
    reading.month = t.tm_mon + 1;
    reading.day = t.tm_mday;
    reading.hour = t.tm_hour;
    reading.minute = t.tm_min;
    // A leap second (60) is shown as the last second of its minute, as Windows does.
    reading.second = t.tm_sec > 59 ? 59 : t.tm_sec;
    reading.millisecond = static_cast<int32_t>(nanoseconds / 1000000);
}

void Read(NClockReading& reading, bool utc) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    const time_t seconds = now.tv_sec;
    if (utc ? gmtime_r(&seconds, &parts) == nullptr : localtime_r(&seconds, &parts) == nullptr) {
        reading = NClockReading();
        return;
    }
    Fill(reading, parts, now.tv_nsec);
}

}  // namespace

void NSystemClock::ReadLocal(NClockReading& reading) { Read(reading, false); }

void NSystemClock::ReadUTC(NClockReading& reading) { Read(reading, true); }
