#include "core/text/NStringTestSupport.h"
#include "core/time/NDateTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/NException.h"

namespace {

std::string DateText(const NString& s) { return NStringTestSupport::Escaped(s); }

NDate Date(int y, int m, int d) {
    NDate date;
    date.year = static_cast<int16_t>(y);
    date.month = static_cast<uint8_t>(m);
    date.day = static_cast<uint8_t>(d);
    return date;
}

NDateTime At(int y, int mo, int d, int h, int mi, int s, int32_t us = 0) {
    NDateTime t;
    t.date = Date(y, mo, d);
    t.time.hour = static_cast<uint8_t>(h);
    t.time.minute = static_cast<uint8_t>(mi);
    t.time.second = static_cast<uint8_t>(s);
    t.time.microsecond = us;
    return t;
}

void ExpectFields(const NDateTime& t, int y, int mo, int d, int h, int mi, int s, int32_t us, const char* label) {
    EXPECT_EQ(t.date.year, y) << label;
    EXPECT_EQ(t.date.month, mo) << label;
    EXPECT_EQ(t.date.day, d) << label;
    EXPECT_EQ(t.time.hour, h) << label;
    EXPECT_EQ(t.time.minute, mi) << label;
    EXPECT_EQ(t.time.second, s) << label;
    EXPECT_EQ(t.time.microsecond, us) << label;
}

}  // namespace

TEST(NDateTime, DayNumbersMatchPythonOrdinals) {
    // Python: date(y, m, d).toordinal() - 1.
    struct Row {
        int year, month, day;
        int32_t number;
    };
    const Row rows[] = {
        {1, 1, 1, 0},          {1, 1, 2, 1},          {1, 12, 31, 364},
        {4, 2, 29, 1154},      {4, 12, 31, 1460},     {100, 3, 1, 36218},
        {400, 12, 31, 146096}, {1600, 2, 29, 584081}, {1900, 2, 28, 693653},
        {1900, 3, 1, 693654},  {1970, 1, 1, 719162},  {1980, 1, 1, 722814},
        {2000, 1, 1, 730119},  {2000, 2, 29, 730178}, {2024, 3, 7, 738951},
        {2100, 3, 1, 766703},  {3016, 1, 1, 1101205}, {9999, 12, 31, 3652058},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(NDateTime::ToDayNumber(Date(r.year, r.month, r.day)), r.number) << r.year << "-" << r.month;
        NDate back;
        NDateTime::FromDayNumber(back, r.number);
        EXPECT_EQ(back.year, r.year);
        EXPECT_EQ(back.month, r.month);
        EXPECT_EQ(back.day, r.day);
    }
}

TEST(NDateTime, EveryDayFollowsItsPredecessor) {
    // From 0001-01-01 beyond 3016-01-01, day numbers and dates are inverse and
    // each day is the calendar successor of the one before.
    const int8_t monthLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    NDate previous;
    NDateTime::FromDayNumber(previous, 0);
    ASSERT_EQ(previous.year, 1);
    const int32_t last = NDateTime::ToDayNumber(Date(3100, 1, 1));
    for (int32_t n = 1; n <= last; ++n) {
        NDate date;
        NDateTime::FromDayNumber(date, n);
        const int y = previous.year;
        const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
        const int length = previous.month == 2 && leap ? 29 : monthLength[previous.month - 1];
        NDate expected = previous;
        if (previous.day < length) {
            expected.day = static_cast<uint8_t>(previous.day + 1);
        } else if (previous.month < 12) {
            expected.month = static_cast<uint8_t>(previous.month + 1);
            expected.day = 1;
        } else {
            expected = Date(y + 1, 1, 1);
        }
        ASSERT_TRUE(date.year == expected.year && date.month == expected.month && date.day == expected.day)
            << "day " << n;
        ASSERT_EQ(NDateTime::ToDayNumber(date), n);
        previous = date;
    }
}

TEST(NDateTime, DayNumberClampsTheMonthOnly) {
    EXPECT_EQ(NDateTime::ToDayNumber(Date(2024, 0, 5)), NDateTime::ToDayNumber(Date(2024, 1, 5)));
    EXPECT_EQ(NDateTime::ToDayNumber(Date(2024, 13, 5)), NDateTime::ToDayNumber(Date(2024, 12, 5)));
    // Day 40 of January runs on into February.
    EXPECT_EQ(NDateTime::ToDayNumber(Date(2024, 1, 40)), NDateTime::ToDayNumber(Date(2024, 2, 9)));
    // Day numbers outside the calendar stay within it.
    NDate date;
    NDateTime::FromDayNumber(date, -5);
    EXPECT_EQ(NDateTime::ToDayNumber(date), 0);
    NDateTime::FromDayNumber(date, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(date.year, 32767);
    EXPECT_EQ(date.month, 12);
    EXPECT_EQ(date.day, 31);
}

TEST(NDateTime, Seconds) {
    EXPECT_EQ(NDateTime::ToSeconds(At(1, 1, 2, 0, 0, 1)), 86401);
    EXPECT_EQ(NDateTime::ToSeconds(At(1, 1, 1, 23, 59, 59, 999999)), 86399);
    // 1970-01-01 is 719162 days after day 0; the Unix time of 2024-03-07 09:05:00 is 1709802300.
    EXPECT_EQ(NDateTime::ToSeconds(At(2024, 3, 7, 9, 5, 0)) - 719162LL * 86400, 1709802300);
    // The order of date-times counts the microseconds too.
    EXPECT_EQ(NDateTime::ToMicroseconds(At(1, 1, 1, 23, 59, 59, 999999)), 86399999999LL);
    EXPECT_EQ(NDateTime::ToMicroseconds(At(1, 1, 2, 0, 0, 1, 5)), 86401000005LL);
}

TEST(NDateTime, Texts) {
    const NDateTime t = At(2024, 3, 7, 9, 5, 0);
    EXPECT_EQ(DateText(NDateTime::ToText(t)), "2024-03-07 09:05:00");
    EXPECT_EQ(DateText(NDateTime::DateToText(Date(33, 1, 2))), "0033-01-02");
    EXPECT_EQ(DateText(NDateTime::DateToText(Date(12345, 12, 31))), "12345-12-31");
    EXPECT_EQ(DateText(NDateTime::TimeToText(At(2024, 1, 1, 12, 30, 45, 123000), true)), "12:30:45.123000");
    EXPECT_EQ(DateText(NDateTime::TimeToText(At(2024, 1, 1, 0, 0, 0, 5), true)), "00:00:00.5");
    EXPECT_EQ(DateText(NDateTime::TimeToText(At(2024, 1, 1, 23, 59, 7, 5), false)), "23:59:07");
    // The defaults.
    EXPECT_EQ(DateText(NDateTime::ToText(NDateTime())), "1980-01-01 00:00:00");
}

TEST(NDateTime, ParseReadsWhatTheFormsWrite) {
    struct Case {
        const char* text;
        int y, mo, d, h, mi, s;
        int32_t us;
    };
    const Case cases[] = {
        {"  2024-03-07 09:05:00\t\n", 2024, 3, 7, 9, 5, 0, 0},
        {"2024-3-7 9:5:0", 2024, 3, 7, 9, 5, 0, 0},
        {"2024-03-07 12", 2024, 3, 7, 12, 0, 0, 0},
        {"2024-03-07 12:30:45.250000", 2024, 3, 7, 12, 30, 45, 250000},
        {"2024-03-07 12:30", 2024, 3, 7, 12, 30, 0, 0},
        {"2024 10:11:12", 2024, 1, 1, 10, 11, 12, 0},
        // The first field that is no number becomes 0; the rest keep the default.
        {"2024-xx-07 10:00:00", 2024, 0, 1, 10, 0, 0, 0},
        {"abc 10:11:12", 0, 1, 1, 10, 11, 12, 0},
        {"2024-03-07 :30:00", 2024, 3, 7, 0, 0, 0, 0},
        // After the first space the time is read as it stands.
        {"2024-03-07  09:05:00", 2024, 3, 7, 0, 0, 0, 0},
        // Fields wrap in their width; nothing is range-checked.
        {"2024-13-40 25:61:300", 2024, 13, 40, 25, 61, 44, 0},
    };
    for (const Case& c : cases) {
        NDateTime t = At(1, 2, 3, 4, 5, 6, 7);
        NDateTime::Parse(t, c.text);
        ExpectFields(t, c.y, c.mo, c.d, c.h, c.mi, c.s, c.us, c.text);
    }
    // Round trip.
    const NDateTime original = At(1999, 12, 31, 23, 59, 58);
    NDateTime back;
    NDateTime::Parse(back, NDateTime::ToText(original));
    ExpectFields(back, 1999, 12, 31, 23, 59, 58, 0, "round trip");
}

TEST(NDateTime, ATextWithoutASpaceIsRejected) {
    for (const char* text : {"2024-03-07", "", "   ", "\t2024-03-07\n", "2024-03-07\t09:05:00"}) {
        NDateTime t;
        try {
            NDateTime::Parse(t, text);
            ADD_FAILURE() << "no exception for \"" << text << "\"";
        } catch (const NException& e) {
            EXPECT_EQ(DateText(e.Message()), "Invalid datetime format.");
            EXPECT_EQ(e.Code(), 0);
            EXPECT_TRUE(e.Context().IsEmpty());
        }
    }
}

TEST(NDateTime, DateAndTimeParsersStartFromTheDefaults) {
    NDate date = Date(5, 6, 7);
    NDateTime::ParseDate(date, "");
    EXPECT_EQ(date.year, 1980);
    EXPECT_EQ(date.month, 1);
    EXPECT_EQ(date.day, 1);
    NTimeOfDay time;
    time.hour = 9;
    time.microsecond = 9;
    NDateTime::ParseTime(time, "7:08");
    EXPECT_EQ(time.hour, 7);
    EXPECT_EQ(time.minute, 8);
    EXPECT_EQ(time.second, 0);
    EXPECT_EQ(time.microsecond, 0);
}

TEST(NDateTime, ClockReadingsArePlausible) {
    NDateTime utc;
    NDateTime::NowUTC(utc);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int64_t unixDay = std::chrono::duration_cast<std::chrono::seconds>(now).count() / 86400;
    // The day number agrees with the standard clock (one day apart at midnight).
    EXPECT_LE(std::llabs(NDateTime::ToDayNumber(utc.date) - 719162 - unixDay), 1);
    EXPECT_LT(utc.time.hour, 24);
    EXPECT_LT(utc.time.minute, 60);
    EXPECT_LT(utc.time.second, 60);
    EXPECT_EQ(utc.time.microsecond % 1000, 0);
    EXPECT_LT(utc.time.microsecond, 1000000);

    NDateTime local;
    NDateTime::Now(local);
    // Time zones lie within 14 hours of coordinated universal time.
    EXPECT_LE(std::llabs(NDateTime::ToSeconds(local) - NDateTime::ToSeconds(utc)), 14 * 3600 + 60);
    EXPECT_GE(local.date.month, 1);
    EXPECT_LE(local.date.month, 12);
}

TEST(NDateTime, TimeTexts) {
    struct Case {
        double seconds;
        const char* expected;
    };
    const Case cases[] = {
        {0.0, "0 ms"},     {1e-60, "0 ms"},       {-1e-51, "0 ms"},    {0.00005, "0.050 ms"}, {0.0005, "0.50 ms"},
        {0.005, "5.0 ms"}, {-0.005, "-5.0 ms"},   {0.25, "250 ms"},    {-0.0125, "-12 ms"},   {0.0125, "13 ms"},
        {0.01, "10 ms"},   {12.3456, "12346 ms"}, {-0.0124, "-12 ms"}, {1e-5, "0.010 ms"},    {3600.0, "3600000 ms"},
    };
    for (const Case& c : cases) EXPECT_EQ(DateText(FormatTimeText(c.seconds)), c.expected) << c.seconds;
    // Outside the 64-bit range and for non-numbers the double's own text.
    EXPECT_EQ(DateText(FormatTimeText(1e17)), "100000000000000000000 ms");
    EXPECT_EQ(DateText(FormatTimeText(std::numeric_limits<double>::infinity())), "inf ms");
    EXPECT_EQ(DateText(FormatTimeText(std::numeric_limits<double>::quiet_NaN())), "nan ms");
}

TEST(NDateTime, DurationTexts) {
    struct Case {
        int64_t seconds;
        const char* expected;
    };
    const Case cases[] = {
        {90061, "1 days, 1 hours"}, {3725, "1 hours, 2 min"},
        {125, "2 min, 5 sec"},      {0, "0 min, 0 sec"},
        {86400, "1 days, 0 hours"}, {86399, "23 hours, 59 min"},
        {3600, "1 hours, 0 min"},   {59, "0 min, 59 sec"},
        {-125, "-2 min, -5 sec"},   {10LL * 365 * 86400 + 7200, "3650 days, 2 hours"},
    };
    for (const Case& c : cases) EXPECT_EQ(DateText(FormatDurationText(c.seconds)), c.expected) << c.seconds;
}
