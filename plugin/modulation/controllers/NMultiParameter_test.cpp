#include "plugin/modulation/controllers/NMultiParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "plugin/modulation/ModulationTestSupport.h"
#include "plugin/modulation/ModulationValues.h"

using namespace ModulationTestSupport;

namespace {

// A multiparameter driving parameter 1 linearly from 0 to 1 (range mode "Interval").
std::unique_ptr<NMultiParameter> MakeDriver(FakeHost& host) {
    auto m = std::make_unique<NMultiParameter>();
    m->owner = &host;
    NParameterToEdit& t = m->TargetAt(0);
    t.enabled = true;
    t.parameterIndex = 1;
    t.rangeMode = 4;
    t.value.v.f.value = 0.0;
    t.maxValue.v.f.value = 1.0;
    m->sampleRate = 48000.0;
    return m;
}

// The plug-in's step for one block: a press when the knob and the switch
// disagree, then the glide.
void Step(NMultiParameter& m, int32_t count) {
    if (m.mode != 0 && m.SwitchState() == (m.KnobValue() < 0.5)) m.UpdateSweepDirection();
    m.AdvanceSwitch(NHostTimeInfo{120.0, -1.0, -1.0, -1, -1}, count);
}

TEST(NMultiParameter, TriggerGlidesUpAndDownByOneHundredthPerBlock) {
    FakeHost host({"A", "B"});
    auto m = MakeDriver(host);
    m->mode = 2;
    m->value.v.f.value = 1.0;  // the host presses
    std::vector<double> outputs;
    for (int block = 0; block < 260 && (block == 0 || m->moving); ++block) {
        Step(*m, 480);
        outputs.push_back(m->output);
        EXPECT_DOUBLE_EQ(m->value.v.f.value, 0.0);  // a trigger always reads 0
    }
    EXPECT_FALSE(m->moving);
    // Up by 0.01 per block to 1, then down by 0.01 to 0.
    ASSERT_GE(outputs.size(), 199u);
    EXPECT_NEAR(outputs[0], 0.01, 1e-12);
    EXPECT_NEAR(outputs[49], 0.5, 1e-9);
    const size_t top = static_cast<size_t>(std::max_element(outputs.begin(), outputs.end()) - outputs.begin());
    EXPECT_DOUBLE_EQ(outputs[top], 1.0);
    EXPECT_NEAR(static_cast<double>(top), 99.0, 1.0);
    for (size_t i = 1; i < outputs.size(); ++i)
        EXPECT_NEAR(std::fabs(outputs[i] - outputs[i - 1]), 0.01, 0.01 + 1e-9) << i;
    EXPECT_NEAR(static_cast<double>(outputs.size()), 200.0, 2.0);
    EXPECT_DOUBLE_EQ(outputs.back(), 0.0);
    // The target was written on every block with the output.
    ASSERT_EQ(host.writes.size(), outputs.size());
    for (size_t i = 0; i < outputs.size(); ++i) EXPECT_NEAR(host.writes[i].value, outputs[i], 1e-12);
}

TEST(NMultiParameter, SwitchReversesFromWhereItIs) {
    FakeHost host({"A", "B"});
    auto m = MakeDriver(host);
    m->mode = 1;
    m->UpdateSweepDirection();
    EXPECT_DOUBLE_EQ(m->value.v.f.value, 1.0);
    for (int i = 0; i < 30; ++i) Step(*m, 480);
    EXPECT_NEAR(m->output, 0.3, 1e-9);
    m->UpdateSweepDirection();  // reverses
    EXPECT_DOUBLE_EQ(m->value.v.f.value, 0.0);
    for (int i = 0; i < 10; ++i) Step(*m, 480);
    EXPECT_NEAR(m->output, 0.2, 1e-9);
    for (int i = 0; i < 40; ++i) Step(*m, 480);
    EXPECT_DOUBLE_EQ(m->output, 0.0);
    EXPECT_FALSE(m->moving);

    // While recording the glide stands still and nothing is written.
    m->UpdateSweepDirection();
    m->recording = true;
    host.writes.clear();
    Step(*m, 480);
    EXPECT_DOUBLE_EQ(m->output, 0.0);
    EXPECT_TRUE(host.writes.empty());
}

TEST(NMultiParameter, NoSwitchTimeOrSampleRateArrivesAtOnce) {
    FakeHost host({"A", "B"});
    for (int which = 0; which < 2; ++which) {
        auto m = MakeDriver(host);
        m->mode = 1;
        if (which == 0)
            m->switchTime.v.f.value = 0.0;
        else
            m->sampleRate = 0.0;
        m->UpdateSweepDirection();
        Step(*m, 480);
        EXPECT_DOUBLE_EQ(m->output, 1.0);
        EXPECT_FALSE(m->moving);
        EXPECT_TRUE(std::isfinite(host.parameters[1].value));
        EXPECT_DOUBLE_EQ(host.parameters[1].value, 1.0);
    }
}

TEST(NMultiParameter, ApplyWritesEnabledTargetsOnlyAndOnce) {
    FakeHost host({"A", "B", "C"});
    auto m = MakeDriver(host);
    m->TargetAt(0).enabled = false;
    m->ApplyValue(false);
    EXPECT_TRUE(host.writes.empty());

    m->TargetAt(0).enabled = true;
    NParameterToEdit& second = m->AppendTarget(std::make_unique<NParameterToEdit>());
    second.parameterIndex = 2;
    second.useFirstRange = true;
    second.invert = true;
    m->value.v.f.value = 0.25;
    int marker = 0;
    m->hostParameter = &marker;
    m->ApplyValue(true);
    ASSERT_EQ(host.writes.size(), 2u);
    EXPECT_DOUBLE_EQ(host.writes[0].value, 0.25);
    EXPECT_DOUBLE_EQ(host.writes[1].value, 0.75);
    ASSERT_EQ(host.automationSent.size(), 1u);
    EXPECT_EQ(host.automationSent[0], &marker);
    EXPECT_FALSE(m->applying);

    // A host description of target 2 reaches the target at the next application.
    m->depths[0].v.f.value = 0.2;
    m->intervalEnds[0].v.f.value = 0.9;
    m->ApplyValue(false);
    EXPECT_DOUBLE_EQ(second.range.v.f.value, 0.2);
    EXPECT_DOUBLE_EQ(second.maxValue.v.f.value, 0.9);

    // Applying again from inside an application does nothing.
    host.writes.clear();
    m->applying = true;
    m->ApplyValue(false);
    EXPECT_TRUE(host.writes.empty());
}

// A host change of target 2's descriptions reaches the target when an editor syncs, without applying
// anything to the plug-in; a description that did not move leaves an edit of the target alone.
TEST(NMultiParameter, SyncValuesCopiesMovedDescriptionsOnly) {
    FakeHost host({"A", "B", "C"});
    auto m = MakeDriver(host);
    NParameterToEdit& second = m->AppendTarget(std::make_unique<NParameterToEdit>());
    second.parameterIndex = 2;
    m->SyncValues();               // takes the descriptions as seen
    second.value.v.f.value = 0.3;  // an edit of the target itself
    m->depths[0].v.f.value = 0.2;
    m->SyncValues();
    EXPECT_DOUBLE_EQ(second.range.v.f.value, 0.2);
    EXPECT_DOUBLE_EQ(second.value.v.f.value, 0.3) << "the centre's description did not move";
    EXPECT_TRUE(host.writes.empty());
}

// While the host ramps a description, its writes land in the ramp value, so that is the value a target takes;
// otherwise the plain value.
TEST(NMultiParameter, SyncValuesTakesTheRampValueWhileRamping) {
    struct Case {
        bool ramping;
        double expected;
    };
    for (const Case c : {Case{true, 0.7}, Case{false, 0.4}}) {
        FakeHost host({"A", "B", "C"});
        auto m = MakeDriver(host);
        NParameterToEdit& second = m->AppendTarget(std::make_unique<NParameterToEdit>());
        second.parameterIndex = 2;
        m->SyncValues();
        NParameterInfo& centre = m->centres[0];
        centre.v.f.value = 0.4;
        centre.v.f.rampValue = 0.7;
        if (c.ramping) centre.flags |= NParameterInfo::FlagRamping;
        m->SyncValues();
        EXPECT_DOUBLE_EQ(second.value.v.f.value, c.expected) << "ramping " << c.ramping;
    }
}

TEST(NMultiParameter, TypedValues) {
    FakeHost host({"A", "B"});
    auto m = MakeDriver(host);
    m->TargetAt(0).rangeMode = 2;  // "Up only" from 0.2 by at most 0.5
    m->TargetAt(0).value.v.f.value = 0.2;
    m->TargetAt(0).range.v.f.value = 0.5;
    m->SetValueFromText(NString("50"));
    EXPECT_DOUBLE_EQ(m->value.v.f.value, 0.5);
    ASSERT_EQ(host.writes.size(), 1u);
    EXPECT_DOUBLE_EQ(host.writes[0].value, 0.45);
    EXPECT_EQ(ToStd(m->FormatKnobValue()), "50.0%");

    // By first parameter: the position at which the first target reaches the typed value.
    m->valueMode = 1;
    m->SetValueFromText(NString("600"));  // the fake plug-in reads thousandths
    EXPECT_NEAR(m->value.v.f.value, 0.8, 1e-8);
    EXPECT_EQ(ToStd(m->FormatValue(0.8)), "600");
    const double before = m->value.v.f.value;
    m->SetValueFromText(NString("900"));  // beyond 0.7: unreachable, ignored
    EXPECT_DOUBLE_EQ(m->value.v.f.value, before);
    // The description's conversion goes through the multiparameter.
    EXPECT_EQ(ToStd(m->value.formatter(m->value, NString())), "600");
}

TEST(NMultiParameter, ValueTextFollowsTheValueMode) {
    FakeHost host({"A", "B"});
    auto m = MakeDriver(host);
    m->TargetAt(0).rangeMode = 2;  // 0.8 reaches 0.2 + 0.5 x 0.8 = 0.6 of the first target
    m->TargetAt(0).value.v.f.value = 0.2;
    m->TargetAt(0).range.v.f.value = 0.5;
    // Value mode, whether a text is already being made (a target whose text leads back here), the text.
    const struct {
        int32_t valueMode;
        bool formatting;
        const char* text;
    } cases[] = {{0, false, "80.0%"}, {1, false, "600"}, {1, true, "80.0%"}, {2, false, ""}, {-1, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.valueMode << (c.formatting ? " again" : ""));
        m->valueMode = c.valueMode;
        m->formatting = c.formatting;
        EXPECT_EQ(ToStd(m->FormatValue(0.8)), c.text);
        EXPECT_EQ(m->formatting, c.formatting);
    }
}

TEST(NMultiParameter, StoredFormAndItsDefaults) {
    FakeHost host({"A", "B"});
    auto m = MakeDriver(host);
    NXMLItem item(NString("MultiParameter0"));
    m->Store(NStorage{true, &item});
    // Besides these, the nine host parameters of targets 2 to 4 ("Parameter2Value" ..), always.
    ASSERT_EQ(item.AttributeCount(), 3 + 9);
    EXPECT_EQ(Attr(item, "Parameter4Range"), "1");
    EXPECT_EQ(Attr(item, "Mode"), "Normal");
    EXPECT_EQ(Attr(item, "ValueMode"), "Percents");
    EXPECT_EQ(Attr(item, "Value"), "0.5");
    EXPECT_NE(item.FindSubItem(NString("Parameter")), nullptr);

    m->name = NString("Sweep");
    m->mode = 1;
    m->valueMode = 1;
    m->switchTime.v.f.value = 2.5;
    m->value.v.f.value = 0.75;
    m->value.v.f.defaultValue = 0.1;
    SetSwitch(m->enabled, true);
    m->AppendTarget(std::make_unique<NParameterToEdit>()).parameterID = NString("A");
    m->centres[2].v.f.value = 0.125;
    m->depths[0].v.f.value = 0.25;
    NXMLItem full(NString("MultiParameter1"));
    m->Store(NStorage{true, &full});
    auto back = MakeDriver(host);
    back->Store(NStorage{false, &full});
    EXPECT_EQ(ToStd(back->name), "Sweep");
    EXPECT_EQ(back->mode, 1);
    EXPECT_EQ(back->valueMode, 1);
    EXPECT_DOUBLE_EQ(back->switchTime.v.f.value, 2.5);
    EXPECT_DOUBLE_EQ(back->value.v.f.value, 0.75);
    EXPECT_DOUBLE_EQ(back->value.v.f.defaultValue, 0.1);
    EXPECT_TRUE(SwitchOn(back->enabled));
    EXPECT_EQ(back->TargetCount(), 2);
    EXPECT_DOUBLE_EQ(back->output, 1.0);  // resting at the end the value is on
    EXPECT_DOUBLE_EQ(back->centres[2].v.f.value, 0.125) << "a host parameter of a target that does not exist";
    EXPECT_DOUBLE_EQ(back->depths[0].v.f.value, 0.25);

    // Missing "Value" keeps the value; missing "DefaultValue" gives 0.5.
    auto bare = ParseXML("<MultiParameter Mode=\"Trigger\" SwitchTime=\"-4\"/>");
    back->value.v.f.value = 0.3;
    back->Store(NStorage{false, bare.get()});
    EXPECT_DOUBLE_EQ(back->value.v.f.value, 0.3);
    EXPECT_DOUBLE_EQ(back->value.v.f.defaultValue, 0.5);
    EXPECT_EQ(back->mode, 2);
    EXPECT_DOUBLE_EQ(back->switchTime.v.f.value, 0.0);
    EXPECT_DOUBLE_EQ(back->output, 0.0);
    EXPECT_EQ(back->TargetCount(), 1);  // older form: the first target from the item
    EXPECT_TRUE(back->name.IsEmpty());
    EXPECT_DOUBLE_EQ(back->centres[2].v.f.value, 0.125) << "missing: kept, as older documents had none";

    auto hostile = ParseXML(
        "<MultiParameter Mode=\"Sideways\" ValueMode=\"9\" Value=\"1e999\" DefaultValue=\"-3\""
        " SwitchTime=\"1e300\"/>");
    back->Store(NStorage{false, hostile.get()});
    EXPECT_EQ(back->mode, 0);
    EXPECT_EQ(back->valueMode, 0);
    EXPECT_DOUBLE_EQ(back->value.v.f.value, 0.3);
    EXPECT_DOUBLE_EQ(back->value.v.f.defaultValue, 0.0);
    EXPECT_DOUBLE_EQ(back->switchTime.v.f.value, 60.0);
}

TEST(NMultiParameter, ReorderMovesTheWholeMultiparameter) {
    FakeHost host({"A", "B"});
    std::unique_ptr<NMultiParameter[]> four(new NMultiParameter[4]);
    for (int i = 0; i < 4; ++i) {
        four[i].owner = &host;
        four[i].index = i;
        four[i].siblings = four.get();
        four[i].name = NString::FormatInteger(i + 1, 10);
    }
    NParameterToEdit* firstObject = &four[0].TargetAt(0);
    four[2].ExecuteMenuCommand(9);  // not a reorder command
    EXPECT_EQ(ToStd(four[2].name), "3");
    four[2].ExecuteMenuCommand(10);  // multiparameter 3 to position 1
    const char* expected[] = {"3", "1", "2", "4"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ToStd(four[i].name), expected[i]);
    EXPECT_EQ(&four[0].TargetAt(0), firstObject);
    four[0].ExecuteMenuCommand(99);  // beyond 3: the last position
    const char* last[] = {"1", "2", "4", "3"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ToStd(four[i].name), last[i]);
}

TEST(NMultiParameter, FourteenHostParametersEach) {
    std::unique_ptr<NMultiParameter[]> four(new NMultiParameter[4]);
    std::vector<NHostParameterPlan> plan;
    NMultiParameters::PlanHostParameters(four.get(), 4, plan);
    ASSERT_EQ(plan.size(), 56u);
    struct Row {
        const char* name;
        const char* prefix;
        int32_t userValue, number;
    };
    const Row second[14] = {
        {"MultiParameter 2", "", 0, 1},
        {"Value", "MultiParameter 2", 3, 1},
        {"MaxValue", "MultiParameter 2", 3, 1},
        {"Range", "MultiParameter 2", 3, 1},
        {"Switch time", "MultiParameter 2", 3, 1},
        {"Parameter 2 Value", "MultiParameter 2", 71, 0},
        {"Parameter 2 MaxValue", "MultiParameter 2", 71, 0},
        {"Parameter 2 Range", "MultiParameter 2", 71, 0},
        {"Parameter 3 Value", "MultiParameter 2", 71, 1},
        {"Parameter 3 MaxValue", "MultiParameter 2", 71, 1},
        {"Parameter 3 Range", "MultiParameter 2", 71, 1},
        {"Parameter 4 Value", "MultiParameter 2", 71, 2},
        {"Parameter 4 MaxValue", "MultiParameter 2", 71, 2},
        {"Parameter 4 Range", "MultiParameter 2", 71, 2},
    };
    for (int i = 0; i < 14; ++i) {
        const NHostParameterPlan& p = plan[14 + i];
        EXPECT_EQ(ToStd(p.description->name), second[i].name) << i;
        EXPECT_EQ(ToStd(p.prefix), second[i].prefix) << i;
        EXPECT_EQ(p.userValue, second[i].userValue) << i;
        EXPECT_EQ(p.callbackNumber, second[i].number) << i;
    }
    EXPECT_EQ(plan[14].handler, NHostParameterPlan::MultiParameterValueChanged);
    EXPECT_EQ(plan[15].description, &four[1].TargetAt(0).value);
    EXPECT_EQ(plan[15].description->flags & NParameterInfo::FlagRandomizable, 0u);
    EXPECT_NE(plan[19].description->flags & NParameterInfo::FlagRandomizable, 0u);
    // A reset (a state without this multiparameter) keeps the names the host parameters were given.
    four[1].ResetToDefaults();
    EXPECT_EQ(ToStd(four[1].value.name), "MultiParameter 2");
    EXPECT_EQ(four[1].value.flags & NParameterInfo::FlagRandomizable, 0u);
}

}  // namespace

namespace {

TEST(NMultiParameter, HostAndKnobChangesApplyUnderTheProcessingLock) {
    FakeHost host({"A", "B"});
    auto m = MakeDriver(host);
    m->value.v.f.value = 0.3;
    m->OnHostValueChanged();
    EXPECT_DOUBLE_EQ(host.parameters[1].value, 0.3);
    EXPECT_TRUE(host.automationSent.empty());
    EXPECT_EQ(host.lock.acquisitions, 1);
    m->OnKnobChanged();
    EXPECT_EQ(host.automationSent.size(), 1u);
    EXPECT_EQ(host.lock.depth, 0);

    // A typed value in either value mode, as the block and a host change would see it.
    for (const int32_t valueMode : {0, 1}) {
        SCOPED_TRACE(valueMode);
        m->valueMode = valueMode;
        host.lock.acquisitions = 0;
        host.writes.clear();
        m->SetValueFromText(NString(valueMode == 0 ? "40" : "400"));
        EXPECT_NEAR(m->value.v.f.value, 0.4, 1e-8);
        EXPECT_FALSE(host.writes.empty());
        EXPECT_EQ(host.lock.acquisitions, 1);
        EXPECT_EQ(host.lock.depth, 0);
    }
}

}  // namespace
