#include "plugin/NSpecialHostParameters.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "core/NRandom.h"
#include "editors/NADSR.h"
#include "editors/NEnvelope.h"
#include "editors/NSignalGenerator.h"
#include "plugin/NAudioPluginTestSupport.h"
#include "plugin/NPlugin.h"

namespace {

using NAudioPluginTestSupport::PassThroughPlugin;

// An independent replay of the shared generator: x = x * 214013 + 2531011.
struct Replay {
    uint32_t state;
    uint32_t Next() {
        state = state * 214013u + 2531011u;
        return state;
    }
    double Uniform() { return static_cast<double>((Next() >> 16) & 0x7FFF) / 32767.0; }
    bool Bit() { return ((Next() >> 16) & 1) != 0; }
};

struct Editor : NParameterEditorView {
    void Actualise() override { ++actualised; }
    NEvent<NOnNotifyParams>& ChangeEvent() override { return event; }
    int32_t actualised = 0;
    NEvent<NOnNotifyParams> event;
};

class EffectStub : public NPlugin {
public:
    void OnParameterChange(int32_t index) override {
        ++changes;
        last = index;
    }
    int32_t changes = 0;
    int32_t last = 0;
};

class SpecialParameters : public ::testing::Test {
protected:
    void SetUp() override {
        shapeInfo.kind = 0;
        shapeInfo.name = "Osc";
        shapeInfo.model = &shape;
        shapeInfo.slot = &editorSlot;
        adsrInfo.kind = 1;
        adsrInfo.name = "Env";
        adsrInfo.model = &adsr;
        adsrInfo.slot = &editorSlot;
        shapeParameter = CreateSpecialParameter(plugin, effect, shapeInfo);
        adsrParameter = CreateSpecialParameter(plugin, effect, adsrInfo);
        plugin.AddAutomationAdapter(shapeParameter);
        plugin.AddAutomationAdapter(adsrParameter);
        plugin.UpdateParameterIndices();
    }
    PassThroughPlugin plugin;
    EffectStub effect;
    NSignalGenerator shape;
    NADSR adsr;
    Editor editor;
    NParameterEditorView* editorSlot = nullptr;
    NSpecialParameterInfo shapeInfo, adsrInfo;
    NAudioPlugin::AutomationAdapter* shapeParameter = nullptr;
    NAudioPlugin::AutomationAdapter* adsrParameter = nullptr;
};

TEST_F(SpecialParameters, ShapeValuesAndNames) {
    EXPECT_EQ(plugin.parameterCount, 15);
    shapeParameter->SetValue(0, 1.0, false);
    EXPECT_EQ(shape.value, 15.0);
    EXPECT_DOUBLE_EQ(shapeParameter->GetValue(0), 1.0);
    shapeParameter->SetValue(2, 0.25, true);
    EXPECT_EQ(shape.StepDepth, 0.25);
    EXPECT_EQ(effect.changes, 2);
    EXPECT_EQ(effect.last, -1);
    const char* names[] = {"Osc", "Osc custom morph", "Osc step sequencer", "Osc smoothness"};
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(plugin.GetParameterName(k), NString(names[k]));
    EXPECT_DOUBLE_EQ(shapeParameter->ParseValueName(0, NString("7.5")), 0.5);
    EXPECT_DOUBLE_EQ(shapeParameter->ParseValueName(3, NString("40")), 0.4);
    EXPECT_TRUE(shapeParameter->IsInterpolated(0));
    EXPECT_FALSE(adsrParameter->IsInterpolated(0));
    EXPECT_EQ(plugin.InterpolatedIndices().size(), 4u);
}

TEST_F(SpecialParameters, ADSRValuesNamesAndTexts) {
    EXPECT_NEAR(adsrParameter->GetValue(1), std::pow(0.001, 0.25), 1e-12);  // attack 0.01 s
    adsrParameter->SetValue(1, 0.5, false);
    EXPECT_DOUBLE_EQ(adsr.attack, 0.625);
    adsrParameter->SetValue(8, 0.25, false);
    EXPECT_DOUBLE_EQ(adsr.decayShape, -0.5);
    EXPECT_DOUBLE_EQ(adsrParameter->ParseValueName(1, NString("250")), std::pow(0.025, 0.25));
    EXPECT_DOUBLE_EQ(adsrParameter->ParseValueName(5, NString("50")), 0.5);
    EXPECT_DOUBLE_EQ(adsrParameter->ParseValueName(9, NString("-100")), 0.0);
    EXPECT_EQ(plugin.GetParameterName(4 + 7), NString("Env attack shape"));
    EXPECT_EQ(plugin.GetParameterName(4 + 10), NString("Env reserved"));
    EXPECT_EQ(adsrParameter->GetValueNameFrom01(7, 0.0), adsrParameter->GetValueNameFrom01(8, 0.0));
}

TEST_F(SpecialParameters, ReservedValueTouchesNothingElse) {
    editorSlot = &editor;
    const int32_t before = effect.changes;
    const double release = adsr.release;
    adsrParameter->SetValue(10, 0.8, false);
    EXPECT_EQ(adsrParameter->GetValue(10), 0.8);
    EXPECT_EQ(effect.changes, before);
    EXPECT_EQ(adsr.release, release);
    plugin.RunEditorUpdates();
    EXPECT_EQ(editor.actualised, 0);
    // An ordinary change with an editor open refreshes it, silent or not.
    adsrParameter->SetValue(5, 0.3, true);
    plugin.RunEditorUpdates();
    EXPECT_EQ(editor.actualised, 1);
}

TEST_F(SpecialParameters, EditorChangesGoToTheHost) {
    struct Adapter : NAudioPluginAdapter {
        int64_t SendAutomation(int32_t index, double) override {
            sent.push_back(index);
            return 0;
        }
        void SendBypassAutomation() override {}
        void GenerateMIDIEvent(int32_t, const uint8_t[4]) override {}
        void LatencyChanged(int32_t) override {}
        bool ChangeEditorSize(int32_t, int32_t) override { return false; }
        std::vector<int32_t> sent;
    } adapter;
    plugin.SetAdapter(&adapter);
    editorSlot = &editor;
    adsrParameter->ConnectEditor();
    adsrParameter->ConnectEditor();  // reconnecting does not double the handler
    NOnNotifyParams params;
    NEventProcessor gui;
    ASSERT_TRUE(editor.event.Post(&gui, params));
    ExecuteQueuedEvents(&gui);
    ASSERT_EQ(adapter.sent.size(), 11u);
    EXPECT_EQ(adapter.sent.front(), 4);
    EXPECT_EQ(adapter.sent.back(), 14);
}

// Randomisation draws in a fixed order from the shared generator; the
// expected values come from a replay of the generator.
TEST_F(SpecialParameters, ShapeRandomisationDrawOrderAndStepClamp) {
    const uint32_t seeds[] = {1u, 77u, 123456789u, 0xDEADBEEFu, 42u, 9001u, 31337u, 2718281u};
    const double amounts[] = {0.1, 0.5, 0.99, 1.0};
    for (uint32_t seed : seeds) {
        for (double amount : amounts) {
            shape.value = 7.0;
            shape.EnvelopeDepth = 0.0;
            shape.StepDepth = 0.97;
            shape.Smoothness = 0.3;
            SetRandomState(seed);
            shapeParameter->Randomize(amount);

            Replay r{seed};
            const double d = 2.0 * amount;
            const double position = std::clamp(7.0 / 15.0 + (r.Uniform() - 0.5) * d, 0.0, 1.0) * 15.0;
            r.Next();
            const double morph = r.Uniform();
            const double u = r.Uniform();
            const double step = d < 2.0 ? std::clamp(0.97 + (u - 0.5) * d * 0.25, 0.0, 1.0) : std::pow(u, 20.0);
            SCOPED_TRACE(testing::Message() << seed << " " << amount);
            EXPECT_DOUBLE_EQ(shape.value, position);
            EXPECT_DOUBLE_EQ(shape.EnvelopeDepth, morph);
            EXPECT_DOUBLE_EQ(shape.StepDepth, step);
            EXPECT_LE(shape.StepDepth, 1.0);
            EXPECT_EQ(shape.Smoothness, 0.3);
            EXPECT_EQ(GetRandomState(), r.state);
        }
    }
}

TEST_F(SpecialParameters, ADSRRandomisationDrawOrder) {
    for (uint32_t seed : {5u, 99u, 0x12345678u, 0xFFFFFFFFu}) {
        adsr.delay = 0.2;
        SetRandomState(seed);
        adsrParameter->Randomize(0.3);
        Replay r{seed};
        auto sq = [&] {
            const double u = r.Uniform();
            return u * u;
        };
        const double attack = 0.1 * sq(), hold = 0.01 * sq(), decay = 0.1 * sq(), release = 10.0 * sq();
        const double sustain = r.Uniform(), smoothing = sq();
        double shapes[3];
        for (double& s : shapes) {
            const double m = sq();
            s = r.Bit() ? -m : m;
        }
        SCOPED_TRACE(seed);
        EXPECT_DOUBLE_EQ(adsr.attack, attack);
        EXPECT_DOUBLE_EQ(adsr.hold, hold);
        EXPECT_DOUBLE_EQ(adsr.decay, decay);
        EXPECT_DOUBLE_EQ(adsr.release, release);
        EXPECT_DOUBLE_EQ(adsr.sustain, sustain);
        EXPECT_DOUBLE_EQ(adsr.smoothing, smoothing);
        EXPECT_DOUBLE_EQ(adsr.attackShape, shapes[0]);
        EXPECT_DOUBLE_EQ(adsr.decayShape, shapes[1]);
        EXPECT_DOUBLE_EQ(adsr.releaseShape, shapes[2]);
        EXPECT_EQ(adsr.delay, 0.2);
        EXPECT_EQ(adsrParameter->GetValue(10), 0.5);
        EXPECT_EQ(GetRandomState(), r.state);
    }
}

TEST(CustomSpecialParameters, NotifyThroughCallbacks) {
    PassThroughPlugin plugin;
    NSignalGenerator shape;
    auto* p = new NCustomShapeParameter();
    p->model = &shape;
    p->plugin = &plugin;
    p->name = "LFO 1 Shape";
    plugin.AddAutomationAdapter(p);
    int32_t calls = 0;
    p->changeCallbacks.Add(
        {&calls, nullptr, [](void* target, void*, const NOnNotifyParams&) { ++*static_cast<int32_t*>(target); }});
    p->SetValue(1, 0.5, true);
    EXPECT_EQ(shape.EnvelopeDepth, 0.5);
    p->Randomize(1.0);
    EXPECT_EQ(calls, 2);
}

}  // namespace

namespace {

// Two ramp points and one free point between them: points 1, 2 and 3.
class EnvelopeParameter : public ::testing::Test {
protected:
    void SetUp() override {
        envelope.AddRampPoints(0.0, 1.0);
        envelope.points.Insert(1, NEnvelopePoint(0.5, 0.25));
        info.kind = 2;
        info.name = "Curve";
        info.model = &envelope;
        parameter.reset(CreateSpecialParameter(plugin, effect, info));
        parameter->section = "Tone";  // as registration sets it
    }
    NAudioPluginTestSupport::PassThroughPlugin plugin;
    NPlugin effect;
    NEnvelope envelope{0.0, 2.0, -1.0, 1.0};
    NSpecialParameterInfo info;
    std::unique_ptr<NAudioPlugin::AutomationAdapter> parameter;
};

TEST_F(EnvelopeParameter, PointsAsSubValues) {
    ASSERT_EQ(parameter->subValueCount, 20);
    EXPECT_EQ(parameter->GetName(5), NString("Point 2 Y"));
    EXPECT_EQ(parameter->GetName(19), NString("Point 5 smoothness"));
    EXPECT_EQ(parameter->GetSection(0), NString("Tone - Curve"));
    EXPECT_DOUBLE_EQ(parameter->GetValue(4), 0.25);   // x 0.5 on 0..2
    EXPECT_DOUBLE_EQ(parameter->GetValue(5), 0.625);  // y 0.25 on -1..1
    parameter->SetValue(6, 0.75, false);
    EXPECT_DOUBLE_EQ(envelope.points[1].c, 0.5);
    parameter->SetValue(7, 0.3, false);
    EXPECT_EQ(envelope.points[1].SmoothX1, 0.3);
    EXPECT_EQ(envelope.points[1].SmoothX2, 0.3);
    EXPECT_DOUBLE_EQ(parameter->ParseValueName(6, NString("50")), 0.75);

    // Point 2's X moved past point 3 stays 1e-10 before it; fixed X never moves.
    parameter->SetValue(4, 1.0, false);
    EXPECT_DOUBLE_EQ(envelope.points[1].x, 2.0 - 1e-10);
    EXPECT_LT(envelope.points[1].x, envelope.points[2].x);
    parameter->SetValue(0, 0.5, false);
    EXPECT_EQ(envelope.points[0].x, 0.0);

    // Missing and locked points.
    EXPECT_EQ(parameter->GetValue(13), 0.0);
    EXPECT_TRUE(parameter->GetValueName(13).IsEmpty());
    parameter->SetValue(13, 0.9, false);
    EXPECT_EQ(envelope.points.Count(), 3);
    envelope.points[1].Flags |= NEnvelopePoint::Locked;
    parameter->SetValue(5, 1.0, false);
    EXPECT_EQ(envelope.points[1].y, 0.25);
}

}  // namespace
