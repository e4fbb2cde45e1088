#include "core/time/NDateTime.h"

#include <cmath>

#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "core/text/NString.h"
#include "core/time/NSystemClock.h"
#include "core/text/format/NTextScanner.h"

namespace {

const char* const DateFormat = "{0:04}-{1:02}-{2:02}";
const char* const TimeFormat = "{0:02}:{1:02}:{2:02}";
const char* const TimeFractionFormat = "{0:02}:{1:02}:{2:02}.{3}";

// Days before each month, common and leap years.
constexpr int32_t DaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

bool IsLeapYear(int32_t year) { return year >= 1 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Day number of January 1st of year (divisions round toward zero).
int32_t FirstDayOfYear(int32_t year) {
    return 365 * year + (year - 1) / 4 - (year - 1) / 100 + (year - 1) / 400 + 1 - 366;
}

void FromReading(NDateTime& result, const NClockReading& r) {
    result = NDateTime();
    result.date.year = static_cast<int16_t>(r.year);
    result.date.month = static_cast<uint8_t>(r.month);
    result.date.day = static_cast<uint8_t>(r.day);
    result.time.hour = static_cast<uint8_t>(r.hour);
    result.time.minute = static_cast<uint8_t>(r.minute);
    result.time.second = static_cast<uint8_t>(r.second);
    result.time.microsecond = r.millisecond * 1000;
}

}  // namespace

void NDateTime::Now(NDateTime& result) {
    NClockReading reading;
    NSystemClock::ReadLocal(reading);
    FromReading(result, reading);
}

void NDateTime::NowUTC(NDateTime& result) {
    NClockReading reading;
    NSystemClock::ReadUTC(reading);
    FromReading(result, reading);
}

int32_t NDateTime::ToDayNumber(const NDate& date) {
    const int32_t year = date.year;
    const int32_t month = date.month < 1 ? 1 : date.month > 12 ? 12 : date.month;
    return DaysBeforeMonth[IsLeapYear(year) ? 1 : 0][month - 1] + 365 * year + (year - 1) / 4 - (year - 1) / 100 +
           (year - 1) / 400 + date.day - 366;
}

void NDateTime::FromDayNumber(NDate& result, int32_t dayNumber) {
    // Before 0001-01-01 the day count and the leap-year rule part ways (the
    // count gives the years -3, -7, ... 366 days, the rule none), so years there
    // would end on a 32nd of December, a date that does not exist: day numbers
    // below 0 give 0001-01-01. Those beyond the last 16-bit year end there.
    const int32_t lastDay = FirstDayOfYear(32767) + 364;
    if (dayNumber < 0) dayNumber = 0;
    if (dayNumber > lastDay) dayNumber = lastDay;

    // The year whose first day is the greatest not above the day number:
    // an estimate from the mean year length, then corrected.
    int32_t year = static_cast<int32_t>(static_cast<int64_t>(dayNumber) * 400 / 146097) + 1;
    if (year > 32767) year = 32767;
    while (year > 1 && FirstDayOfYear(year) > dayNumber) --year;
    while (year < 32767 && FirstDayOfYear(year + 1) <= dayNumber) ++year;

    const int32_t dayOfYear = dayNumber - FirstDayOfYear(year);
    const int32_t* table = DaysBeforeMonth[IsLeapYear(year) ? 1 : 0];
    int32_t month = 12;
    while (table[month - 1] > dayOfYear) --month;
    result.year = static_cast<int16_t>(year);
    result.month = static_cast<uint8_t>(month);
    result.day = static_cast<uint8_t>(dayOfYear - table[month - 1] + 1);
}

int64_t NDateTime::ToSeconds(const NDateTime& value) {
    return static_cast<int64_t>(ToDayNumber(value.date)) * 86400 + value.time.hour * 3600 + value.time.minute * 60 +
           value.time.second;
}

int64_t NDateTime::ToMicroseconds(const NDateTime& value) {
    return ToSeconds(value) * 1000000 + value.time.microsecond;
}

NString NDateTime::DateToText(const NDate& date) {
    return NFormatter(DateFormat).AddInteger(date.year).AddInteger(date.month).AddInteger(date.day).GetResult();
}

NString NDateTime::TimeToText(const NDateTime& value, bool withFraction) {
    NFormatter formatter(withFraction ? TimeFractionFormat : TimeFormat);
    formatter.AddInteger(value.time.hour).AddInteger(value.time.minute).AddInteger(value.time.second);
    if (withFraction) formatter.AddInteger(value.time.microsecond);
    return formatter.GetResult();
}

NString NDateTime::ToText(const NDateTime& value) {
    NString text = DateToText(value.date);
    text.Append(u' ');
    text.Append(TimeToText(value, false));
    return text;
}

void NDateTime::ParseDate(NDate& result, const NString& text) {
    result = NDate();
    NTextScanner(DateFormat, text).ReadInt16(result.year).ReadUInt8(result.month).ReadUInt8(result.day);
}

void NDateTime::ParseTime(NTimeOfDay& result, const NString& text) {
    result = NTimeOfDay();
    NTextScanner(TimeFractionFormat, text)
        .ReadUInt8(result.hour)
        .ReadUInt8(result.minute)
        .ReadUInt8(result.second)
        .ReadInt32(result.microsecond);
}

void NDateTime::Parse(NDateTime& result, const NString& text) {
    result = NDateTime();
    NString trimmed(text);
    trimmed.Trim();
    const int32_t length = trimmed.Length();
    int32_t space = 0;
    while (space < length && trimmed[space] != u' ') ++space;
    if (space == length) NThrowGeneral("Invalid datetime format.");
    ParseDate(result.date, trimmed.Mid(0, space));
    ParseTime(result.time, trimmed.Mid(space + 1, length - space - 1));
}

NString FormatTimeText(double seconds) {
    const double magnitude = std::fabs(seconds);
    if (magnitude < 1e-50) return NString("0 ms");
    const double ms = seconds * 1000;
    NString text;
    if (magnitude < 0.0001) {
        text = NString::FormatDouble(ms, 3);
    } else if (magnitude < 0.001) {
        text = NString::FormatDouble(ms, 2);
    } else if (magnitude < 0.01) {
        text = NString::FormatDouble(ms, 1);
    } else {
        // Halves round upward: -12.5 gives -12.
        double rounded = std::floor(ms);
        if (ms - rounded >= 0.5) rounded += 1;
        // Beyond the 64-bit range (and for NaN) the double's own text.
        if (std::fabs(rounded) < 9.0e18)
            text = NString::FormatInteger(static_cast<int64_t>(rounded), 10);
        else
            text = NString::FormatDouble(rounded, 0);
    }
    text.AppendText(" ms");
    return text;
}

NString FormatDurationText(int64_t seconds) {
    const int64_t days = seconds / 86400;
    const int64_t hours = (seconds % 86400) / 3600;
    const char* format;
    int64_t first;
    int64_t second;
    if (days >= 1) {
        format = "{0} days, {1} hours";
        first = days;
        second = hours;
    } else {
        const int64_t rest = seconds % 86400 - hours * 3600;
        if (hours > 0) {
            format = "{0} hours, {1} min";
            first = hours;
            second = rest / 60;
        } else {
            format = "{0} min, {1} sec";
            first = rest / 60;
            second = rest % 60;
        }
    }
    return NFormatter(TranslateText(format, NString())).AddInteger(first).AddInteger(second).GetResult();
}
