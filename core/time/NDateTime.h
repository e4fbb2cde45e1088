#pragma once
// Calendar dates, times of day, day numbers and seconds for arithmetic, the
// fixed text forms used in files ("2024-03-07 09:05:00") and their parser, and
// the two texts shown to users for lengths of time.
//
// Day numbers count the days since 0001-01-01 (day 0) in the proleptic
// Gregorian calendar: a year is a leap year when it is at least 1, divisible
// by 4, and not divisible by 100 unless divisible by 400.

#include <cstdint>

#include "core/text/NString.h"

struct NDate {
    int16_t year = 1980;
    uint8_t month = 1;  // 1 to 12
    uint8_t day = 1;    // 1 to 31
};

struct NTimeOfDay {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    int32_t microsecond = 0;
};

// A time of day followed by a date; defaults 1980-01-01 00:00:00.000000.
struct NDateTime {
    NTimeOfDay time;
    NDate date;

    // The local date and time of the system clock (to the millisecond).
    static void Now(NDateTime& result);
    // The same in coordinated universal time.
    static void NowUTC(NDateTime& result);

    // Day number of a date. A month below 1 counts as 1, above 12 as 12; the
    // day is used as it stands (day 40 runs on into the next month).
    static int32_t ToDayNumber(const NDate& date);
    // The date with that day number. Day numbers beyond the 16-bit years
    // give the first or the last day of the representable range.
    static void FromDayNumber(NDate& result, int32_t dayNumber);
    // Seconds since 0001-01-01 00:00:00 (microseconds not counted).
    static int64_t ToSeconds(const NDateTime& value);
    // Microseconds since 0001-01-01 00:00:00: the order of date-times.
    static int64_t ToMicroseconds(const NDateTime& value);

    // "2024-03-07": year at least 4 digits, month and day 2, zero-filled.
    static NString DateToText(const NDate& date);
    // "09:05:00", or with withFraction "09:05:00.123000" (the microsecond
    // count as a plain integer after the point).
    static NString TimeToText(const NDateTime& value, bool withFraction);
    // The date text, one space, the time text without fraction.
    static NString ToText(const NDateTime& value);

    // Reads "{0:04}-{1:02}-{2:02}" into result, which first gets its default.
    // Fields the text does not give keep the default; the first field that is
    // not a number becomes 0 and the rest keep the default. Never throws.
    static void ParseDate(NDate& result, const NString& text);
    // Reads "{0:02}:{1:02}:{2:02}.{3}" (hour, minute, second, microsecond)
    // in the same way. Never throws.
    static void ParseTime(NTimeOfDay& result, const NString& text);
    // Reads a date, a space and a time, after trimming white space (units 0
    // to 32) from both ends; each half as ParseDate and ParseTime. A text
    // without a space throws NException "Invalid datetime format." (empty
    // context, code 0).
    static void Parse(NDateTime& result, const NString& text);
};

// A length of time for display, in milliseconds: "0 ms" below 1e-50 s; below
// 0.1 ms three decimals ("0.050 ms"), below 1 ms two ("0.50 ms"), below 10 ms
// one ("5.0 ms"); otherwise whole milliseconds rounded half up ("13 ms" for
// 12.5, "-12 ms" for -12.5).
NString FormatTimeText(double seconds);

// A long length of time for display: "1 days, 1 hours" from one day on, else
// "1 hours, 2 min" from one hour on, else "2 min, 5 sec". The format passes
// through TranslateText first.
// Also known as FormatDuration.
NString FormatDurationText(int64_t seconds);
