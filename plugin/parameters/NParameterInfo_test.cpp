#include "plugin/parameters/NParameterInfo.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/NRandom.h"

namespace {

// A state whose next draw is the largest uniform number, 1.0.
constexpr uint32_t StateBeforeOne = 0xf01bf641u;

NParameterInfo FloatRecord(double lo, double hi, double value, int32_t curve) {
    NParameterInfo p;
    p.type = NParameterInfo::TypeFloat;
    p.v.f.minimum = lo;
    p.v.f.maximum = hi;
    p.v.f.defaultValue = value;
    p.v.f.value = value;
    p.v.f.syncedValue = value;
    p.v.f.curve = curve;
    return p;
}

TEST(NParameterInfo, NewRecordDefaults) {
    NParameterInfo p;
    EXPECT_EQ(p.flags, 0x0561u);
    EXPECT_EQ(p.type, 0);
    EXPECT_TRUE(p.name.IsEmpty());
    EXPECT_EQ(p.hostParameter, nullptr);
    EXPECT_EQ(p.formatter, nullptr);
    NBoundParameterInfo b;
    EXPECT_EQ(b.flags, 0x0561u);
    EXPECT_EQ(b.boundParameter, nullptr);
}

TEST(NParameterInfo, NormalizedMappingByCurve) {
    struct Case {
        int32_t curve;
        double value, normalized;
    } cases[] = {{0, 0.25, 0.25}, {1, 0.25, 0.5}, {2, 0.0625, 0.5}, {7, 0.25, 0.25}};
    for (const Case& c : cases) {
        const NParameterInfo p = FloatRecord(0, 1, c.value, c.curve);
        EXPECT_DOUBLE_EQ(p.ValueToNormalized(c.value), c.normalized) << c.curve;
        EXPECT_DOUBLE_EQ(p.NormalizedToValue(c.normalized), c.value) << c.curve;
    }
    // An empty range has a finite position.
    EXPECT_EQ(FloatRecord(3, 3, 3, 1).ValueToNormalized(3), 0.0);
}

TEST(NParameterInfo, SharedGeneratorFromSeedOne) {
    SetRandomState(1);
    const uint32_t expected[] = {41, 18467, 6334, 26500, 19169};
    for (uint32_t e : expected) EXPECT_DOUBLE_EQ(DrawUniform(), e / 32767.0);
}

TEST(NParameterInfo, FullFloatRandomisationFollowsCurveAndSyncs) {
    NParameterInfo p = FloatRecord(20, 20000, 1000, 2);
    SetRandomState(1);
    p.Randomize(1.0, false);
    const double u = 41 / 32767.0;
    EXPECT_DOUBLE_EQ(p.v.f.value, 20 + 19980 * u * u * u * u);
    EXPECT_EQ(p.v.f.syncedValue, p.v.f.value);
}

TEST(NParameterInfo, PartialRandomisationAtTopOnlyMovesDown) {
    SetRandomState(7);
    for (int k = 0; k < 50; ++k) {
        NParameterInfo p = FloatRecord(0, 10, 10, 1);
        p.Randomize(0.2, false);
        EXPECT_LE(p.v.f.value, 10.0);
        EXPECT_GE(p.v.f.value, 10.0 * 0.8 * 0.8 - 1e-12);
    }
    // Reproducible: the same seed gives the same value.
    NParameterInfo a = FloatRecord(0, 10, 5, 0), b = FloatRecord(0, 10, 5, 0);
    SetRandomState(99);
    a.Randomize(0.3, false);
    SetRandomState(99);
    b.Randomize(0.3, false);
    EXPECT_EQ(a.v.f.value, b.v.f.value);
}

TEST(NParameterInfo, WholeNumberFloatsRound) {
    NParameterInfo p = FloatRecord(0, 100, 0, 0);
    p.flags |= NParameterInfo::FlagWholeNumber;
    SetRandomState(1);
    p.Randomize(1.0, false);  // 100 * 41/32767 = 0.125 -> 0
    EXPECT_EQ(p.v.f.value, 0.0);
    p.Randomize(1.0, false);  // 100 * 18467/32767 = 56.36 -> 56
    EXPECT_EQ(p.v.f.value, 56.0);
}

TEST(NParameterInfo, EnumerationNeverReachesCount) {
    static const char* const names[] = {"a", "b", "c"};
    NParameterInfo p;
    p.type = NParameterInfo::TypeEnum;
    p.v.e.itemNames = names;
    p.v.e.itemCount = 3;
    SetRandomState(StateBeforeOne);
    p.Randomize(1.0, false);
    EXPECT_EQ(p.v.e.index, 2);
}

TEST(NParameterInfo, SkippedRecordsDrawNothing) {
    uint8_t enable = 0;
    NParameterInfo sw, group, locked = FloatRecord(0, 1, 0.5, 0);
    sw.type = NParameterInfo::TypeSwitch;
    group.InitSwitch("G", "", false, "g", &enable);
    locked.flags &= ~NParameterInfo::FlagRandomizable;
    SetRandomState(1);
    sw.Randomize(0.3, false);
    group.Randomize(0.3, false);
    locked.Randomize(1.0, false);
    EXPECT_EQ(GetRandomState(), 1u);
    EXPECT_EQ(locked.v.f.value, 0.5);
    locked.Randomize(1.0, true);  // force overrides the flag
    EXPECT_NE(GetRandomState(), 1u);
    // At 0.5 a switch takes bit 16 of the new state: seed 1 gives 41, odd.
    SetRandomState(1);
    sw.Randomize(0.5, false);
    EXPECT_EQ(sw.v.s.value, 1);
}

TEST(NParameterInfo, IntegerRandomisationStaysInRange) {
    NParameterInfo p;
    p.type = NParameterInfo::TypeInteger;
    p.v.i.minimum = -5;
    p.v.i.maximum = 5;
    SetRandomState(3);
    for (int k = 0; k < 100; ++k) {
        p.Randomize(k % 2 ? 1.0 : 0.7, false);
        EXPECT_GE(p.v.i.value, -5);
        EXPECT_LE(p.v.i.value, 5);
    }
}

TEST(NParameterInfo, ClampValue) {
    NParameterInfo f = FloatRecord(0, 1, 5, 0);
    f.ClampValue();
    EXPECT_EQ(f.v.f.value, 1.0);
    NParameterInfo e;
    e.type = NParameterInfo::TypeEnum;
    e.v.e.index = 4;
    e.ClampValue();  // no items
    EXPECT_EQ(e.v.e.index, 0);
}

TEST(NParameterInfo, CopySharesTextsAndPointers) {
    NParameterInfo p = FloatRecord(0, 1, 0.5, 0);
    p.name = NString(u"Depth");
    int host = 0;
    p.hostParameter = &host;
    for (int64_t k = 0; k < 3; ++k) p.auxiliary.Add(k);
    {
        NParameterInfo copy(p);
        EXPECT_EQ(copy.name.RawText(), p.name.RawText());
        EXPECT_EQ(copy.hostParameter, &host);
        EXPECT_EQ(copy.auxiliary.Count(), 3);
        EXPECT_EQ(copy.auxiliary.Capacity(), 4);
        EXPECT_NE(copy.auxiliary.Items(), p.auxiliary.Items());
    }
    EXPECT_TRUE(p.name == NString(u"Depth"));
}

TEST(NParameterInfo, TextWrappers) {
    NParameterInfo n;
    n.SetNumber("Phase", "syncphase", "", 0, 1, 0.25, "{0.2}", nullptr);
    EXPECT_EQ(n.type, NParameterInfo::TypeFloat);
    EXPECT_EQ(n.v.f.value, 0.25);
    EXPECT_EQ(n.v.f.syncedValue, 0.25);

    uint8_t a = 1, b = 0;
    NParameterInfo g, h;
    g.InitSwitch("On", "help", true, "on", &a);
    EXPECT_EQ(g.type, NParameterInfo::TypeGroup);
    EXPECT_EQ(g.v.g.defaultValue, 1);
    EXPECT_EQ(g.flags & 0x18080u, 0x18080u);
    EXPECT_EQ(g.columns[1], 2);
    h.InitSwitch("Off", "", false, "off", &b);
    NParameterInfo::CopyValue(h, g);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(h.id == NString("on"));
    NParameterInfo unbound;
    NParameterInfo::CopyValue(unbound, g);  // no outside byte: nothing written
    EXPECT_EQ(unbound.v.g.enable, nullptr);

    NSpecialParameterInfo s;
    EXPECT_TRUE(GetParameterFullName(s).IsEmpty());
    s.subSection = "Shape";
    EXPECT_TRUE(GetParameterFullName(s) == NString("Shape"));
    s.section = "Oscillator 1";
    EXPECT_TRUE(GetParameterFullName(s) == NString("Oscillator 1 - Shape"));
}

TEST(NParameterInfo, HostScaleOfEveryType) {
    NParameterInfo integer;
    integer.type = NParameterInfo::TypeInteger;
    integer.v.i.minimum = -2;
    integer.v.i.maximum = 6;
    integer.v.i.value = 4;
    integer.v.i.defaultValue = 0;
    EXPECT_DOUBLE_EQ(integer.GetNormalizedValue(), 0.75);
    EXPECT_DOUBLE_EQ(integer.GetNormalizedDefault(), 0.25);
    integer.SetNormalizedValue(0.3);  // -2 + 8 x 0.3 = 0.4, truncated
    EXPECT_EQ(integer.v.i.value, 0);
    integer.flags |= NParameterInfo::FlagRamping;
    integer.SetNormalizedValue(1.0);
    EXPECT_EQ(integer.v.i.rampValue, 6);
    EXPECT_EQ(integer.v.i.value, 0);

    NParameterInfo square = FloatRecord(0.0, 100.0, 25.0, NParameterInfo::CurveSquare);
    EXPECT_DOUBLE_EQ(square.GetNormalizedValue(), 0.5);
    square.SetNormalizedValue(0.1);
    EXPECT_DOUBLE_EQ(square.v.f.value, 1.0);

    const char* const items[] = {"a", "b", "c", "d"};
    NParameterInfo e;
    e.type = NParameterInfo::TypeEnum;
    e.v.e.itemNames = items;
    e.v.e.itemCount = 4;
    e.v.e.index = 2;
    EXPECT_DOUBLE_EQ(e.GetNormalizedValue(), 2.0 / 3.0);
    // floor(4 v) for v in 0..1, limited to the last item.
    const struct {
        double v;
        int32_t index;
    } picks[] = {{0.0, 0}, {0.2499, 0}, {0.25, 1}, {0.74, 2}, {0.75, 3}, {1.0, 3}, {-1.0, 0}, {7.0, 3}};
    for (const auto& p : picks) {
        e.SetNormalizedValue(p.v);
        EXPECT_EQ(e.v.e.index, p.index) << p.v;
    }

    NParameterInfo sw;
    sw.type = NParameterInfo::TypeSwitch;
    sw.SetNormalizedValue(0.5);
    EXPECT_EQ(sw.v.s.value, 1);
    EXPECT_DOUBLE_EQ(sw.GetNormalizedValue(), 1.0);
    EXPECT_DOUBLE_EQ(sw.GetNormalizedDefault(), 0.5);
}

TEST(NParameterInfo, DegenerateRangesNeverDivideByZero) {
    // An empty range and one-item (or empty) enumerations sit at 0 and take
    // any value back to their only choice.
    NParameterInfo flat = FloatRecord(3.0, 3.0, 3.0, NParameterInfo::CurveLinear);
    NParameterInfo integer;
    integer.type = NParameterInfo::TypeInteger;
    integer.v.i.minimum = integer.v.i.maximum = integer.v.i.value = 5;
    const char* const one[] = {"only"};
    NParameterInfo single;
    single.type = NParameterInfo::TypeEnum;
    single.v.e.itemNames = one;
    single.v.e.itemCount = 1;
    NParameterInfo empty;
    empty.type = NParameterInfo::TypeEnum;
    for (NParameterInfo* p : {&flat, &integer, &single, &empty}) {
        EXPECT_EQ(p->GetNormalizedValue(), 0.0) << p->type;
        EXPECT_EQ(p->GetNormalizedDefault(), 0.0) << p->type;
        p->SetNormalizedValue(0.8);
        EXPECT_EQ(p->GetNormalizedValue(), 0.0) << p->type;
    }
    EXPECT_EQ(flat.v.f.value, 3.0);
    EXPECT_EQ(integer.v.i.value, 5);
    EXPECT_EQ(single.v.e.index, 0);
    EXPECT_EQ(NParameterInfo::EnumIndexFromNormalized(std::nan(""), 4), 0);
}

}  // namespace

namespace {

NString FormatNothing(NParameterInfo&, const NString&) { return NString(); }

// An enumeration set up over a record that held a float: the enumeration
// fields, texts and formatter are written, the name-matched byte is cleared,
// and every field outside them keeps its value.
TEST(NParameterInfo, SetupEnumWritesOnlyTheEnumerationFields) {
    static const char* const items[] = {"Straight", "Triplets", "Dotted"};
    NParameterInfo p = FloatRecord(0, 1, 0.5, NParameterInfo::CurveSquare);
    p.SetNumber("Old", "old", "old help", 0, 1, 0.5, "{0.2}", &FormatNothing);
    p.flags = 0x1234;
    p.section = NString("Section");
    p.subSection = NString("Sub");
    p.userValue = 77;
    p.columns[1] = 3;
    p.v.e.matchedByName = 1;

    p.SetupEnum("Type", "synctype", "Help text", items, 3, 2, nullptr);

    EXPECT_EQ(p.type, NParameterInfo::TypeEnum);
    EXPECT_TRUE(p.name == NString("Type"));
    EXPECT_TRUE(p.id == NString("synctype"));
    EXPECT_TRUE(p.help == NString("Help text"));
    EXPECT_EQ(p.formatter, nullptr);
    EXPECT_EQ(p.v.e.itemNames, items);
    EXPECT_EQ(p.v.e.itemCount, 3);
    EXPECT_EQ(p.v.e.defaultIndex, 2);
    EXPECT_EQ(p.v.e.index, 2);
    EXPECT_EQ(p.v.e.matchedByName, 0);
    EXPECT_EQ(p.GetNormalizedValue(), 1.0);

    EXPECT_EQ(p.flags, 0x1234u);
    EXPECT_TRUE(p.format == NString("{0.2}"));
    EXPECT_TRUE(p.section == NString("Section"));
    EXPECT_TRUE(p.subSection == NString("Sub"));
    EXPECT_EQ(p.userValue, 77);
    EXPECT_EQ(p.columns[1], 3);

    p.SetupEnum("Type", "synctype", "", items, 3, 0, &FormatNothing);
    EXPECT_EQ(p.formatter, &FormatNothing);
}

}  // namespace
