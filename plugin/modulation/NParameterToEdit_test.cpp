#include "plugin/modulation/NParameterToEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "core/NRandom.h"
#include "plugin/modulation/ModulationTestSupport.h"
#include "plugin/modulation/NModulationLocks.h"
#include "plugin/modulation/NModulationLocksTestSupport.h"
#include "plugin/modulation/RangeMode.h"

using namespace ModulationTestSupport;

namespace {

struct MappingCase {
    int32_t mode;
    double value, maxValue, range;
    bool invert;
    double atZero, atOne;
};

// The ends of the swing for a source position 0 and 1, shape off.
TEST(NParameterToEdit, MapsTheEndsOfEveryRangeMode) {
    const MappingCase cases[] = {
        {0, 0.1, 0.5, 1.0, false, 0.0, 0.2},    // Up and down: squeezed to 0.1 each side
        {1, 0.1, 0.5, 0.5, false, 0.0, 0.5},    // Full range: centre moved to 0.25
        {1, 0.5, 0.5, 0.5, false, 0.25, 0.75},  //
        {2, 0.1, 0.5, 0.5, false, 0.1, 0.6},    // Up only
        {2, 0.8, 0.5, 0.5, false, 0.8, 1.0},    // Up only, cut at 1
        {3, 0.1, 0.5, 0.5, false, 0.1, 0.0},    // Down only
        {3, 0.3, 0.5, 0.5, false, 0.3, 0.0},    //
        {4, 0.2, 0.9, 0.0, false, 0.2, 0.9},    // Interval
        {4, 0.2, 0.9, 0.0, true, 0.9, 0.2},     // Interval, inverted
        {5, 0.3, 0.9, 1.0, false, 0.3, 0.3},    // unknown mode: the value
        {0, 0.4, 0.9, 0.0, false, 0.4, 0.4},    // no depth
    };
    for (const MappingCase& c : cases) {
        NParameterToEdit t;
        t.rangeMode = c.mode;
        t.value.v.f.value = c.value;
        t.maxValue.v.f.value = c.maxValue;
        t.range.v.f.value = c.range;
        t.invert = c.invert;
        EXPECT_NEAR(t.Map(0.0, t), c.atZero, 1e-12) << "mode " << c.mode << " value " << c.value;
        EXPECT_NEAR(t.Map(1.0, t), c.atOne, 1e-12) << "mode " << c.mode << " value " << c.value;
    }
    // The source is not clamped: three times the interval's swing.
    const double c = 0.2, m = 0.6, r = 1.0;
    EXPECT_NEAR(ApplyRangeMode(3.0, &c, &m, &r, 4, 0), 0.2 + 2 * 0.4, 1e-12);
    EXPECT_NEAR(ApplyRangeMode(0.0, &c, &m, &r, 4, 0), 0.4, 1e-12);
}

TEST(NParameterToEdit, ShapeCurveRunsBeforeTheRange) {
    NParameterToEdit t;
    t.rangeMode = 4;
    t.value.v.f.value = 0.0;
    t.maxValue.v.f.value = 1.0;
    t.shape.points.Clear();
    t.shape.AddRampPoints(1.0, 0.0);  // a falling line
    t.RebuildShape();
    EXPECT_NEAR(t.Map(0.25, t), 0.25, 1e-12);  // shape off: identity
    t.shapeEnabled = true;
    EXPECT_NEAR(t.Map(0.25, t), t.shape.ValueAt(0.25), 1e-12);
    EXPECT_NEAR(t.Map(0.0, t), 1.0, 1e-9);  // the evaluator seeks back as well
}

class TargetList : public NParameterToEditContainer<NParameterToEdit> {
public:
    TargetList() {
        for (int i = 0; i < 3; ++i) AppendTarget(std::make_unique<NParameterToEdit>());
    }
};

TEST(NParameterToEditContainer, LaterTargetsBorrowTheFirstRangeButKeepTheirInvert) {
    TargetList list;
    NParameterToEdit& first = list.TargetAt(0);
    NParameterToEdit& second = list.TargetAt(1);
    first.rangeMode = 2;
    first.value.v.f.value = 0.1;
    first.range.v.f.value = 0.5;
    second.useFirstRange = true;
    second.invert = true;
    EXPECT_NEAR(list.MapTarget(1, 1.0), 0.1, 1e-12);  // inverted: at the start of the swing
    EXPECT_NEAR(list.MapTarget(1, 0.0), 0.6, 1e-12);
    first.range.v.f.value = 0.2;
    EXPECT_NEAR(list.MapTarget(1, 0.0), 0.3, 1e-12);
    // The first target itself never borrows.
    first.useFirstRange = true;
    EXPECT_NEAR(list.MapTarget(0, 1.0), 0.3, 1e-12);
}

TEST(NParameterToEditContainer, RowChecksEnableTheTargetAtTheirPosition) {
    TargetList list;  // three targets, all enabled
    // Position, check state, then the three enabled flags.
    const struct {
        int32_t position;
        int32_t state;
        bool enabled[3];
    } cases[] = {
        {1, 0, {true, false, true}}, {1, 1, {true, true, true}},     {2, 4, {true, true, false}},
        {2, 2, {true, true, true}},  {0, 8 | 3, {true, true, true}}, {0, 0, {false, true, true}},
        {3, 0, {false, true, true}}, {-1, 1, {false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.state);
        list.ApplyTargetCheck(c.position, c.state);
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(list.TargetAt(i).enabled, c.enabled[i]) << i;
    }
}

TEST(NParameterToEdit, StoredFormRoundTripsAndMissingKeysTakeTheStorageDefaults) {
    FakeHost host({"Gain", "Freq", "Mix"});
    NLFOParameter t;
    t.parameterID = NString("Freq");
    t.value.v.f.value = 0.25;
    t.maxValue.v.f.value = 0.75;
    t.range.v.f.value = 0.4;
    t.rangeMode = 3;
    t.invert = true;
    t.useFirstRange = true;
    t.enabled = false;
    t.shapeEnabled = true;
    t.shape.points[1].y = 0.5;
    t.RebuildShape();
    t.restoreValue = 0.125;
    NXMLItem item(NString("Parameter"));
    t.Store(NStorage{true, &item}, &host);
    EXPECT_EQ(Attr(item, "ParameterEnabled"), "0");
    EXPECT_EQ(Attr(item, "FullRange"), "3");
    EXPECT_EQ(Attr(item, "Value"), "0.25");

    NLFOParameter back;
    back.Store(NStorage{false, &item}, &host);
    EXPECT_EQ(back.parameterIndex, 1);
    EXPECT_EQ(ToStd(back.parameterID), "Freq");
    EXPECT_DOUBLE_EQ(back.value.v.f.value, 0.25);
    EXPECT_DOUBLE_EQ(back.maxValue.v.f.value, 0.75);
    EXPECT_DOUBLE_EQ(back.range.v.f.value, 0.4);
    EXPECT_EQ(back.rangeMode, 3);
    EXPECT_TRUE(back.invert && back.useFirstRange && back.shapeEnabled);
    EXPECT_FALSE(back.enabled);
    EXPECT_DOUBLE_EQ(back.restoreValue, 0.125);
    EXPECT_NEAR(back.Map(1.0, back), t.Map(1.0, t), 1e-12);

    // A fresh entry writes MaxValue (0.5), which storage would read as 1; no
    // restore value means no "ValueBackup".
    NLFOParameter fresh;
    NXMLItem freshItem(NString("Parameter"));
    fresh.Store(NStorage{true, &freshItem}, &host);
    EXPECT_EQ(Attr(freshItem, "MaxValue"), "0.5");
    EXPECT_EQ(Attr(freshItem, "Value"), "<missing>");
    EXPECT_EQ(Attr(freshItem, "ValueBackup"), "<missing>");
    EXPECT_EQ(Attr(freshItem, "ParameterEnabled"), "<missing>");

    // Missing keys: MaxValue 1 (not the constructor's 0.5), the rest as constructed.
    auto empty = ParseXML("<Parameter ParameterName=\"Mi\"/>");
    NLFOParameter read;
    read.shapeEnabled = true;
    read.Store(NStorage{false, empty.get()}, &host);
    EXPECT_DOUBLE_EQ(read.value.v.f.value, 0.5);
    EXPECT_DOUBLE_EQ(read.maxValue.v.f.value, 1.0);
    EXPECT_DOUBLE_EQ(read.range.v.f.value, 1.0);
    EXPECT_EQ(read.rangeMode, 0);
    EXPECT_TRUE(read.enabled);
    EXPECT_DOUBLE_EQ(read.restoreValue, -1.0);
    EXPECT_EQ(read.parameterIndex, 2);  // the most similar ID
    // Without a "Shape" sub-item the shape and its switch stay as they were.
    EXPECT_TRUE(read.shapeEnabled);
}

TEST(NParameterToEdit, HostileStoredValuesAreClamped) {
    FakeHost host({"A"});
    auto item = ParseXML(
        "<Parameter ParameterName=\"nothing\" Value=\"1e999\" MaxValue=\"-7\" Range=\"nan\" FullRange=\"99\""
        " ValueBackup=\"5\" Invert=\"banana\"><Shape><Point x=\"-3\" y=\"9\" Type=\"Unknown\"/></Shape></Parameter>");
    NLFOParameter t;
    t.Store(NStorage{false, item.get()}, &host);
    EXPECT_DOUBLE_EQ(t.value.v.f.value, 0.5);  // not finite: the default
    EXPECT_DOUBLE_EQ(t.maxValue.v.f.value, 0.0);
    EXPECT_DOUBLE_EQ(t.range.v.f.value, 1.0);
    EXPECT_EQ(t.rangeMode, 99);  // as read: maps every position to Value
    EXPECT_DOUBLE_EQ(t.restoreValue, -1.0);
    EXPECT_FALSE(t.invert);
    EXPECT_EQ(t.parameterIndex, 0);
    const double y = t.Map(0.5, t);
    EXPECT_TRUE(std::isfinite(y));
    EXPECT_DOUBLE_EQ(t.Map(0.9, t), t.value.v.f.value);
}

TEST(NParameterToEditContainer, ResolveTargetsRepairsMissingParameters) {
    FakeHost host({"A", "B", "C"});
    {
        TargetList list;
        list.owner = &host;
        list.RemoveAllButFirst();
        list.TargetAt(0).parameterID = NString("gone");
        list.TargetAt(0).parameterIndex = 2;
        list.ResolveTargets();
        ASSERT_EQ(list.TargetCount(), 1);
        EXPECT_FALSE(list.TargetAt(0).enabled);
        EXPECT_EQ(list.TargetAt(0).parameterIndex, 0);
        EXPECT_EQ(ToStd(list.TargetAt(0).parameterID), "A");
    }
    {
        TargetList list;
        list.owner = &host;
        NParameterToEdit* firstObject = &list.TargetAt(0);
        const char* ids[] = {"gone", "B", "C"};
        for (int i = 0; i < 3; ++i) list.TargetAt(i).parameterID = NString(ids[i]);
        list.TargetAt(1).value.v.f.value = 0.125;
        list.ResolveTargets();
        ASSERT_EQ(list.TargetCount(), 2);
        EXPECT_EQ(&list.TargetAt(0), firstObject);  // host parameters point into it
        EXPECT_EQ(list.TargetAt(0).parameterIndex, 1);
        EXPECT_DOUBLE_EQ(list.TargetAt(0).value.v.f.value, 0.125);
        EXPECT_EQ(list.TargetAt(1).parameterIndex, 2);
    }
    {
        // A parameter that exists but is not available now goes the same way.
        host.parameters[2].hidden = true;
        TargetList list;
        list.owner = &host;
        const char* ids[] = {"A", "C", "B"};
        for (int i = 0; i < 3; ++i) list.TargetAt(i).parameterID = NString(ids[i]);
        list.ResolveTargets();
        ASSERT_EQ(list.TargetCount(), 2);
        EXPECT_EQ(list.TargetAt(1).parameterIndex, 1);
    }
}

TEST(NParameterToEditContainer, RandomTargetsAreDistinctAndNeverTheLayersOwn) {
    FakeHost host({"Gain", "LFO 1 Frequency", "MultiParameter 1", "Shape", "Synchronization", "Band 1 Freq",
                   "Controller 1 Value MIDI controllers", "Mix", "Note MIDI note controllers", "Pan"});
    std::set<int32_t> seen;
    std::set<int32_t> counts;
    for (uint32_t seed = 1; seed < 400; ++seed) {
        SetRandomState(seed * 2654435761u);
        NParameterToEditContainer<NLFOParameter> list;
        list.owner = &host;
        list.AppendTarget(std::make_unique<NLFOParameter>()).enabled = false;
        list.RandomizeTargets();
        ASSERT_GE(list.TargetCount(), 1);
        ASSERT_LE(list.TargetCount(), 3);
        counts.insert(list.TargetCount());
        std::set<int32_t> distinct;
        for (int32_t i = 0; i < list.TargetCount(); ++i) {
            const NLFOParameter& t = list.TargetAt(i);
            EXPECT_TRUE(distinct.insert(t.parameterIndex).second);
            EXPECT_TRUE(t.parameterIndex == 0 || t.parameterIndex == 5 || t.parameterIndex == 7 ||
                        t.parameterIndex == 9)
                << ToStd(t.parameterID);
            seen.insert(t.parameterIndex);
        }
        EXPECT_TRUE(list.TargetAt(0).enabled);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(counts.size(), 3u);
}

TEST(NParameterToEditContainer, RecordingStartsAndEnds) {
    FakeHost host({"A", "B", "C"});
    TargetList list;
    list.owner = &host;
    NParameterToEdit* firstObject = &list.TargetAt(0);
    for (int i = 0; i < 3; ++i) list.TargetAt(i).recordedMinimum = 0.3;

    list.ExecuteLearnCommand(0);  // "Learn": targets kept, ranges reset
    EXPECT_TRUE(list.recording);
    EXPECT_FALSE(list.replaceOnRecord);
    ASSERT_EQ(list.TargetCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(list.TargetAt(i).recordedMinimum, -1.0);

    list.ExecuteLearnCommand(1);  // "Clear & Learn": the first stays as placeholder
    ASSERT_EQ(list.TargetCount(), 1);
    EXPECT_EQ(&list.TargetAt(0), firstObject);
    EXPECT_TRUE(list.TargetAt(0).placeholder);
    EXPECT_DOUBLE_EQ(list.TargetAt(0).recordedMaximum, -1.0);
    EXPECT_GT(host.titleUpdates, 0);

    // A placeholder that recorded nothing goes; being alone it is disabled.
    list.StopRecording();
    EXPECT_FALSE(list.recording);
    ASSERT_EQ(list.TargetCount(), 1);
    EXPECT_FALSE(list.TargetAt(0).enabled);
}

TEST(NParameterToEditContainer, StopRecordingKeepsWhatMoved) {
    TargetList list;
    list.AppendTarget(std::make_unique<NParameterToEdit>());
    struct Recorded {
        double minimum, maximum, value, maxValue;
        bool stays;
    };
    // one value seen, Value == MaxValue: goes; a range: stays; nothing seen: stays;
    // Value and MaxValue apart: stays.
    const Recorded r[] = {{0.4, 0.4, 0.5, 0.5, false},
                          {0.2, 0.6, 0.2, 0.6, true},
                          {-1.0, -1.0, 0.5, 0.5, true},
                          {0.4, 0.4, 0.1, 0.9, true}};
    for (int i = 0; i < 4; ++i) {
        NParameterToEdit& t = list.TargetAt(i);
        t.recordedMinimum = r[i].minimum;
        t.recordedMaximum = r[i].maximum;
        t.value.v.f.value = r[i].value;
        t.maxValue.v.f.value = r[i].maxValue;
        t.parameterIndex = i;
        t.enabled = false;
    }
    list.StopRecording();
    ASSERT_EQ(list.TargetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.TargetAt(i).parameterIndex, i + 1);
        EXPECT_TRUE(list.TargetAt(i).enabled);
    }

    // All recorded one value each: exactly one, disabled, remains.
    TargetList still;
    for (int i = 0; i < 3; ++i) {
        still.TargetAt(i).recordedMinimum = 0.5;
        still.TargetAt(i).recordedMaximum = 0.5;
    }
    still.StopRecording();
    ASSERT_EQ(still.TargetCount(), 1);
    EXPECT_FALSE(still.TargetAt(0).enabled);
}

// A host whose parameter texts come from a value parameter of a target list: the first target leads
// back to the list itself.
class NestingHost : public FakeHost {
public:
    using FakeHost::FakeHost;
    NString GetParameterValueNameFrom01(int32_t index, double value) override {
        if (nested == nullptr) return FakeHost::GetParameterValueNameFrom01(index, value);
        return nested->formatter(*nested, NString());
    }
    NParameterInfo* nested = nullptr;
};

TEST(NParameterToEditContainer, ValueTextsSpeakTheFirstTargetsUnits) {
    NestingHost host({"A", "B"});
    TargetList list;
    list.owner = &host;
    NParameterInfo& v = list.TargetAt(1).value;
    v.v.f.value = 0.25;
    EXPECT_EQ(ToStd(v.formatter(v, NString())), "250");
    v.formatter(v, NString("600"));
    EXPECT_DOUBLE_EQ(v.v.f.value, 0.6);
    v.formatter(v, NString("5000"));  // beyond the parameter: clamped
    EXPECT_DOUBLE_EQ(v.v.f.value, 1.0);
    // A conversion of this list nested in one of its own falls back to percent.
    host.nested = &v;
    EXPECT_EQ(ToStd(v.formatter(v, NString())), "100.0%");
    host.nested = nullptr;
    EXPECT_EQ(ToStd(v.formatter(v, NString())), "1000");
    // The Range keeps percent.
    NParameterInfo& r = list.TargetAt(1).range;
    r.formatter(r, NString("50"));
    EXPECT_DOUBLE_EQ(r.v.f.value, 0.5);
}

TEST(NParameterToEditContainer, AssigningKeepsTheEntryObjectsAndRepointsTexts) {
    TargetList a;
    NParameterToEditContainer<NParameterToEdit> b;
    for (int i = 0; i < 2; ++i) b.AppendTarget(std::make_unique<NParameterToEdit>()).parameterIndex = 10 + i;
    b.recording = true;
    NParameterToEdit* firstObject = &a.TargetAt(0);
    a.AssignTargets(b);
    ASSERT_EQ(a.TargetCount(), 2);
    EXPECT_EQ(&a.TargetAt(0), firstObject);
    EXPECT_EQ(a.TargetAt(1).parameterIndex, 11);
    EXPECT_EQ(a.TargetAt(0).value.formatterContext, static_cast<NParameterToEditListBase*>(&a));
    EXPECT_TRUE(a.recording);

    // Fewer source entries: the surplus goes, the first entry object stays even for an empty source.
    for (int32_t sourceCount : {1, 0}) {
        NParameterToEditContainer<NParameterToEdit> c;
        for (int i = 0; i < sourceCount; ++i) c.AppendTarget(std::make_unique<NParameterToEdit>()).parameterIndex = 20;
        a.AppendTarget(std::make_unique<NParameterToEdit>());
        a.AssignTargets(c);
        EXPECT_EQ(a.TargetCount(), 1) << sourceCount;
        EXPECT_EQ(&a.TargetAt(0), firstObject) << sourceCount;
    }
}

TEST(NParameterToEditContainer, RemovingOutsideTheListThrows) {
    TargetList list;
    EXPECT_THROW(list.RemoveTarget(3), NException);
    EXPECT_THROW(list.RemoveTarget(-1), NException);
}

}  // namespace

namespace {

// A list holding a parameter twice: its first entry learns the interval, the second stays as it is.
TEST(NParameterToEditContainer, RecordingTeachesTheFirstEntryOfAParameter) {
    FakeHost host({"A", "B", "C"});
    NParameterToEditContainer<NLFOParameter> list;
    list.owner = &host;
    for (int32_t k = 0; k < 2; ++k) {
        NLFOParameter& t = list.AppendTarget(std::make_unique<NLFOParameter>());
        t.parameterIndex = 2;
        t.parameterID = NString("C");
        t.enabled = true;
        t.rangeMode = 0;
    }
    list.StartRecording(false);
    list.RecordParameterChange(2, 0.2);
    list.RecordParameterChange(2, 0.6);
    ASSERT_GE(list.TargetCount(), 2);
    const NLFOParameter& first = list.TargetAt(0);
    EXPECT_DOUBLE_EQ(first.value.v.f.value, 0.2);
    EXPECT_DOUBLE_EQ(first.maxValue.v.f.value, 0.6);
    EXPECT_EQ(first.rangeMode, 4);
    const NLFOParameter& second = list.TargetAt(1);
    EXPECT_LT(second.recordedMinimum, -0.5);
    EXPECT_EQ(second.rangeMode, 0);
}

TEST(NParameterToEditContainer, RecordingLearnsMovedParametersAndTheirRanges) {
    FakeHost host({"A", "B", "C"});
    host.parameters[2].value = 0.4;
    NParameterToEditContainer<NLFOParameter> list;
    list.owner = &host;
    list.AppendTarget(std::make_unique<NLFOParameter>()).enabled = false;
    list.RecordParameterChange(2, 0.3);  // not recording: ignored
    EXPECT_EQ(list.TargetCount(), 1);

    list.StartRecording(true);
    list.RecordParameterChange(2, 0.3);
    list.RecordParameterChange(2, 0.7);
    list.RecordParameterChange(2, 0.5);
    list.RecordParameterChange(1, 0.6);  // one value only: dropped at the end
    ASSERT_EQ(list.TargetCount(), 3);
    const NLFOParameter& learned = list.TargetAt(1);
    EXPECT_EQ(ToStd(learned.parameterID), "C");
    EXPECT_DOUBLE_EQ(learned.restoreValue, 0.4);
    EXPECT_DOUBLE_EQ(learned.value.v.f.value, 0.3);
    EXPECT_DOUBLE_EQ(learned.maxValue.v.f.value, 0.7);
    EXPECT_NEAR(learned.range.v.f.value, 0.4, 1e-15);
    EXPECT_EQ(learned.rangeMode, 4);

    list.StopRecording();  // the placeholder recorded nothing: "C" takes its place
    ASSERT_EQ(list.TargetCount(), 1);
    EXPECT_EQ(list.TargetAt(0).parameterIndex, 2);
    EXPECT_TRUE(list.TargetAt(0).enabled);
}

}  // namespace

namespace {

TEST(NParameterToEditContainer, TheFirstEntryStaysPublishedWhenAnotherTakesItsPlace) {
    TargetList list;
    NParameterToEdit& first = list.TargetAt(0);
    int hostParameter = 0;
    first.range.hostParameter = &hostParameter;
    first.range.flags &= ~NParameterInfo::FlagRandomizable;
    first.range.userValue = 3;
    list.TargetAt(1).range.v.f.value = 0.25;
    list.TargetAt(1).parameterIndex = 7;
    list.RemoveTarget(0);
    EXPECT_EQ(&list.TargetAt(0), &first);
    EXPECT_EQ(first.parameterIndex, 7);
    EXPECT_DOUBLE_EQ(first.range.v.f.value, 0.25);
    EXPECT_EQ(first.range.hostParameter, &hostParameter);
    EXPECT_EQ(first.range.flags & NParameterInfo::FlagRandomizable, 0u);
    EXPECT_EQ(first.range.userValue, 3);
    // A copy is a new, unpublished entry.
    NParameterToEdit copy(first);
    EXPECT_EQ(copy.range.hostParameter, nullptr);
}

}  // namespace

// An editor's rows: each target's ID, parameter and switch; a target without an ID gets its parameter's,
// which it keeps; rows left from an earlier copy go.
TEST(NParameterToEditContainer, TargetRowsCopyTheListAndNameUnnamedTargets) {
    FakeHost host({"A", "B", "C"});
    TargetList list;  // three targets
    list.owner = &host;
    const struct {
        const char* id;
        int32_t index;
        bool enabled;
        const char* shown;
    } targets[] = {{"A", 0, true, "A"}, {"", 2, false, "C"}, {"B", 1, true, "B"}};
    for (int32_t i = 0; i < 3; ++i) {
        list.TargetAt(i).parameterID = NString(targets[i].id);
        list.TargetAt(i).parameterIndex = targets[i].index;
        list.TargetAt(i).enabled = targets[i].enabled;
    }
    std::vector<NParameterToEditListBase::TargetRow> rows(5);
    list.CopyTargetRows(rows);
    ASSERT_EQ(rows.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ToStd(rows[i].parameterID), targets[i].shown);
        EXPECT_EQ(rows[i].parameterIndex, targets[i].index);
        EXPECT_EQ(rows[i].enabled, targets[i].enabled);
        EXPECT_EQ(ToStd(list.TargetAt(i).parameterID), targets[i].shown);
    }
}

namespace {

// The list's lock is taken by the blocks: recording, writing and reading the list allocate nothing while it
// is held, and the list comes out as before.
TEST(NParameterToEditContainer, ListWorkAllocatesNothingWhileTheListsLockIsHeld) {
    FakeHost host({"A", "B", "C"});
    host.parameters[2].value = 0.4;
    NParameterToEditContainer<NLFOParameter> list;
    list.owner = &host;
    list.AppendTarget(std::make_unique<NLFOParameter>()).parameterID = NString("A");
    NLFOParameter* const first = &list.TargetAt(0);
    NXMLItem saved(NString("Modulator"));
    struct Case {
        const char* name;
        std::function<void()> work;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"record a new parameter",
         [&] {
             list.StartRecording(false);
             list.RecordParameterChange(2, 0.3);
             list.RecordParameterChange(2, 0.7);
         },
         [&] {
             ASSERT_EQ(list.TargetCount(), 2);
             EXPECT_EQ(ToStd(list.TargetAt(1).parameterID), "C");
             EXPECT_DOUBLE_EQ(list.TargetAt(1).restoreValue, 0.4);
             EXPECT_DOUBLE_EQ(list.TargetAt(1).maxValue.v.f.value, 0.7);
             list.recording = false;
         }},
        {"write",
         [&] {
             list.StoreTargetList(NStorage{true, &saved}, false);
         },
         [&] { EXPECT_EQ(saved.SubItemCount(), 2); }},
        {"read",
         [&] {
             list.RemoveAllButFirst();
             list.LoadTargetsReplacing(NStorage{false, &saved});
         },
         [&] {
             ASSERT_EQ(list.TargetCount(), 2);
             EXPECT_EQ(&list.TargetAt(0), first);  // host parameters point into the first entry
             EXPECT_EQ(ToStd(list.TargetAt(1).parameterID), "C");
             EXPECT_EQ(list.TargetAt(1).parameterIndex, 2);
             EXPECT_DOUBLE_EQ(list.TargetAt(1).maxValue.v.f.value, 0.7);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NModulationLocksTestSupport::HeldLockAllocations held;
        c.work();
        EXPECT_GT(held.TakesOf(GetModulatorLock()), 0);
        EXPECT_EQ(held.Count(), 0);
        c.check();
    }
}

// A stored list read into a list: without clear the stored targets are appended; with clear they replace
// the old ones, and a document that stores none leaves one fresh, disabled entry. The first entry object
// stays whatever happens (host parameters point into it).
TEST(NParameterToEditContainer, ATargetListReadsAppendedOrReplacing) {
    struct Case {
        const char* name;
        std::vector<const char*> before, stored;
        bool clear;
        std::vector<const char*> after;  // the IDs read back, in order
        bool firstEnabled;
    };
    const Case cases[] = {
        {"clear, two stored", {"A"}, {"B", "C"}, true, {"B", "C"}, true},
        {"clear, one stored over two", {"A", "B"}, {"C"}, true, {"C"}, true},
        {"clear, none stored", {"A"}, {}, true, {""}, false},
        {"clear, none stored over two", {"A", "B"}, {}, true, {""}, false},
        {"append", {"A"}, {"C"}, false, {"A", "C"}, true},
        {"append none", {"A", "B"}, {}, false, {"A", "B"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host({"A", "B", "C"});
        NParameterToEditContainer<NLFOParameter> stored;
        stored.owner = &host;
        for (const char* id : c.stored)
            stored.AppendTarget(std::make_unique<NLFOParameter>()).parameterID = NString(id);
        NXMLItem saved(NString("Modulator"));
        saved.AddSubItem(NString("Envelope"));  // not a target
        stored.StoreTargetList(NStorage{true, &saved}, false);

        NParameterToEditContainer<NLFOParameter> list;
        list.owner = &host;
        for (const char* id : c.before) {
            NLFOParameter& entry = list.AppendTarget(std::make_unique<NLFOParameter>());
            entry.parameterID = NString(id);
            entry.value.v.f.value = 0.25;
        }
        NLFOParameter* const first = &list.TargetAt(0);
        list.StoreTargetList(NStorage{false, &saved}, c.clear);
        ASSERT_EQ(list.TargetCount(), static_cast<int32_t>(c.after.size()));
        EXPECT_EQ(&list.TargetAt(0), first);
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(ToStd(list.TargetAt(static_cast<int32_t>(i)).parameterID), c.after[i]) << i;
        EXPECT_EQ(list.TargetAt(0).enabled, c.firstEnabled);
        // The old first target's settings are gone whenever it was replaced.
        const bool oldFirstKept = !c.clear;
        EXPECT_DOUBLE_EQ(list.TargetAt(0).value.v.f.value, oldFirstKept ? 0.25 : 0.5);
    }
}

// The older single-target form reads onto the first entry: what it does not store (the shape, when it has
// none, and the recording state) stays as it was; the other entries go.
TEST(NParameterToEditContainer, TheSingleTargetFormReadsOntoTheFirstEntry) {
    FakeHost host({"A", "B", "C"});
    NParameterToEditContainer<NParameterToEdit> list;
    list.owner = &host;
    for (int i = 0; i < 3; ++i) list.AppendTarget(std::make_unique<NParameterToEdit>());
    NParameterToEdit& first = list.TargetAt(0);
    first.shapeEnabled = true;
    first.shape.points[1].y = 0.5;
    first.RebuildShape();
    first.recordedMinimum = 0.25;
    first.restoreValue = 0.75;
    NXMLItem item(NString("MultiParameter"));
    item.SetAttribute(NString("ParameterName"), NString("B"));
    item.SetAttribute(NString("Value"), NString("0.125"));
    list.LoadTargetsReplacing(NStorage{false, &item});
    ASSERT_EQ(list.TargetCount(), 1);
    EXPECT_EQ(&list.TargetAt(0), &first);
    EXPECT_EQ(first.parameterIndex, 1);
    EXPECT_DOUBLE_EQ(first.value.v.f.value, 0.125);
    EXPECT_DOUBLE_EQ(first.maxValue.v.f.value, 1.0);
    EXPECT_TRUE(first.shapeEnabled);
    EXPECT_DOUBLE_EQ(first.shape.points[1].y, 0.5);
    // The evaluator follows the shape the entry holds.
    auto evaluatesItsShape = [](NParameterToEdit& entry) {
        NParameterToEdit rebuilt(entry);
        rebuilt.RebuildShape();
        for (double x : {0.0, 0.25, 0.75, 1.0}) EXPECT_DOUBLE_EQ(entry.Map(x, entry), rebuilt.Map(x, rebuilt)) << x;
    };
    evaluatesItsShape(first);
    EXPECT_DOUBLE_EQ(first.recordedMinimum, 0.25);
    EXPECT_DOUBLE_EQ(first.restoreValue, 0.75);

    // With a shape the entry takes it.
    NXMLItem* shape = item.AddSubItem(NString("Shape"));
    NEnvelope ramp(0.0, 1.0, 0.0, 1.0);
    ramp.AddRampPoints(1.0, 0.0);
    NEnvelopeGraphBase::LoadFromXML(ramp, NStorage{true, shape});
    item.SetAttribute(NString("ShapeEnabled"), NString("1"));
    list.LoadTargetsReplacing(NStorage{false, &item});
    EXPECT_TRUE(first.shapeEnabled);
    EXPECT_DOUBLE_EQ(first.shape.points[1].y, 0.0);
    evaluatesItsShape(first);
}

}  // namespace

namespace {

// A random target is drawn among the randomizable parameters in use whose identifiers hold none of the
// layer's words, case significant; the draw is the generator's new state, high half, modulo the
// candidates, so a generator state always picks the same parameter.
TEST(NParameterToEdit, RandomTargetsFollowTheCandidateRulesAndTheDraw) {
    FakeHost host({"Gain", "LFO 1 Speed", "lfo depth", "Band gain 1", "Hidden", "Mix", "Shape width"});
    host.parameters[3].fixed = true;
    host.parameters[4].hidden = true;
    const std::vector<int32_t> candidates = {0, 2, 5};  // "lfo depth" differs in case from "LFO"
    for (uint32_t state : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
        SetRandomState(state);
        const uint32_t next = state * 214013u + 2531011u;
        NParameterToEdit target;
        target.ChooseRandomTarget(host);
        EXPECT_EQ(target.parameterIndex, candidates[(next >> 16) % candidates.size()]) << state;
        EXPECT_EQ(GetRandomState(), next) << "one draw";
    }
    FakeHost none({"LFO 1", "Shape"});
    SetRandomState(7);
    NParameterToEdit target;
    target.ChooseRandomTarget(none);
    EXPECT_EQ(GetRandomState(), 7u) << "nothing drawn without a candidate";
}

}  // namespace
