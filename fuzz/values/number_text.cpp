// Number and date texts from outside: integers in every base, decimals, numbers with units, note,
// shape and size texts, dates and times, and format texts (a definition's "format") filled with a
// number. The input is a text, or two texts split at the first zero byte. Numbers read back from
// the texts written for them.

#include <cmath>
#include <cstring>

#include "core/text/format/NNumberText.h"
#include "core/time/NDateTime.h"
#include "shapes/NEnvelope.h"
#include "fuzz/FuzzSupport.h"
#include "streams/NStorage.h"
#include "values/units/NValueTexts.h"

namespace {

bool SameDouble(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return -1;
    const NString text = FuzzSupport::TextOf(data, size);
    NString format;
    NString rest;
    FuzzSupport::SplitAtZero(data, size, format, rest);

    for (uint8_t base = 2; base <= 16; ++base) {
        int32_t used = 0;
        const int64_t v = text.ToInteger(base, &used);
        FuzzSupport::Check(used >= 0 && used <= text.Length(), "integer used count");
        FuzzSupport::Check(NString::FormatInteger(v, base).ToInteger(base) == v, "an integer does not read back");
    }

    const double d = text.ToDouble();
    FuzzSupport::Check(SameDouble(NString::FormatDouble(d, 17).ToDouble(), d), "a double does not read back");
    NNumberText number;
    if (ScanNumberText(text, number) && std::isfinite(number.number)) {
        NNumberText back;
        FuzzSupport::Check(ScanNumberText(DoubleToStorageText(number.number), back) && back.number == number.number &&
                               back.unit.IsEmpty(),
                           "a storage text does not read back");
    }
    int64_t whole = 0;
    NString unit;
    ScanIntegerText(text, whole, unit);
    int64_t note = 0;
    ParseMIDINoteText(text, note);
    double position = 0;
    ParseSignalGeneratorShapeText(text, position);
    int32_t width = 0, height = 0;
    ParseSizeText(text, width, height);
    double x = 0, y = 0;
    ParseVector2D(text, x, y);
    NStorageValues::ReadInteger(text);
    FuzzSupport::Check(std::isfinite(ReadFiniteDouble(text)), "ReadFiniteDouble gave no finite number");
    for (int32_t i = 0; i < text.Length() && i < 4; ++i) FuzzSupport::Refusable([&] { HexDigitValue(text.CharAt(i)); });

    NDateTime when;
    if (FuzzSupport::Refusable([&] { NDateTime::Parse(when, text); })) {
        NDateTime::ToSeconds(when);
        NDate day;
        NDateTime::FromDayNumber(day, NDateTime::ToDayNumber(when.date));
        NDateTime::ToText(when);
        NDateTime::TimeToText(when, true);
    }
    NDate date;
    NDateTime::ParseDate(date, text);
    NTimeOfDay time;
    NDateTime::ParseTime(time, text);

    FuzzSupport::Refusable([&] { FormatNumberText(format, rest.ToDouble()); });
    FuzzSupport::Refusable([&] { FormatNumberText(format, rest.ToInteger(10)); });
    return 0;
}
