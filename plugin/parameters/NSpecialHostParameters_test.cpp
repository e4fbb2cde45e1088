#include "plugin/parameters/NSpecialHostParameters.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/NRandom.h"
#include "shapes/NADSR.h"
#include "shapes/NEnvelope.h"
#include "shapes/NSignalGenerator.h"
#include "plugin/NAudioPluginTestSupport.h"
#include "plugin/NPlugin.h"

namespace {

using NAudioPluginTestSupport::PassThroughPlugin;

// A host that records the indices of the automation it is sent.
struct SpecialRecordingHost : NAudioPluginAdapter {
    int64_t SendAutomation(int32_t index, double) override {
        sent.push_back(index);
        return 0;
    }
    void SendBypassAutomation() override {}
    void GenerateMIDIEvent(int32_t, const uint8_t[4]) override {}
    void LatencyChanged(int32_t) override {}
    bool ChangeEditorSize(int32_t, int32_t) override { return false; }
    std::vector<int32_t> sent;
};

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
    // The shape reads its own text back.
    EXPECT_DOUBLE_EQ(shapeParameter->ParseValueName(0, shapeParameter->GetValueNameFrom01(0, 0.2)), 0.2);
    // A text that gives no value is NaN, not 0.
    for (const char* text : {"abc", "", "%"}) {
        for (int32_t sub = 0; sub < 4; ++sub)
            EXPECT_TRUE(std::isnan(shapeParameter->ParseValueName(sub, NString(text)))) << sub << " " << text;
        for (int32_t sub = 0; sub <= 10; ++sub)
            EXPECT_TRUE(std::isnan(adsrParameter->ParseValueName(sub, NString(text)))) << sub << " " << text;
    }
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
    SpecialRecordingHost adapter;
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
    for (const char* text : {"abc", "", "%"})
        for (int32_t sub = 0; sub < 20; ++sub)
            EXPECT_TRUE(std::isnan(parameter->ParseValueName(sub, NString(text)))) << sub << " " << text;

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

#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/NException.h"
#include "core/threads/NLock.h"
#include "shapes/NEnvelopeGraphModel.h"

namespace {

// A lock that may refuse; each take writes the lock's letter into a shared log.
class SpecialEnvelopeLock final : public NSynchronizer {
public:
    SpecialEnvelopeLock(std::string& log, char letter) : log_(log), letter_(letter) {}
    int32_t Lock(int32_t) override {
        if (refuse) return NotAcquired;
        log_.push_back(letter_);
        ++depth;
        return Acquired;
    }
    void Unlock() override { --depth; }
    bool refuse = false;
    int32_t depth = 0;

private:
    std::string& log_;
    char letter_;
};

struct SpecialEnvelopeEditor : NParameterEditorView {
    void Actualise() override { ++actualised; }
    NEvent<NOnNotifyParams>& ChangeEvent() override { return event; }
    int32_t actualised = 0;
    NEvent<NOnNotifyParams> event;
};

struct SpecialEnvelopeGraphEditor : NParameterGraphView {
    void ResetVisibleRange() override { ++resets; }
    int32_t resets = 0;
};

// The grid-free view of the graph's editing operations.
struct SpecialEnvelopeEditView : NEnvelopeGraphView {
    double SnapToGridX(double position) override { return position; }
    double SnapToGridY(double position) override { return position; }
    void InvalidateView() override {}
};

struct SpecialEnvelopeGraphEvents : NEventTarget {
    void First(NOnNotifyParams*) { ++first; }
    void Second(NOnNotifyParams* p) {
        ++second;
        EXPECT_EQ(p->code, 0);
        EXPECT_EQ(p->object, nullptr);
    }
    int32_t first = 0;
    int32_t second = 0;
};

class SpecialEnvelopeEffect : public NPlugin {
public:
    void OnParameterChange(int32_t) override { ++changes; }
    int32_t changes = 0;
};

// The envelope (kind 2, whose editor is the graph showing it) and the envelope
// graph (kind 3, whose editor is a graph editor) over the same envelope: X
// 0..2, Y -1..1, the ramp (0, 0) to (2, 1) and a free point (0.5, 0.25).
enum class SpecialEnvelopeForm { Envelope, Graph };

class SpecialEnvelopeForms : public ::testing::TestWithParam<SpecialEnvelopeForm> {
protected:
    void SetUp() override {
        envelope.AddRampPoints(0.0, 1.0);
        envelope.points.Insert(1, NEnvelopePoint(0.5, 0.25));
        graph.SetPointList(&envelope);
        graph.lock = &graphLock;
        effect.SetStateLock(&ownerLock);
        NEventBase::ConnectMember(&graph.changeEvent, &graphEvents, &SpecialEnvelopeGraphEvents::First);
        NEventBase::ConnectMember(&graph.secondChangeEvent, &graphEvents, &SpecialEnvelopeGraphEvents::Second);
        info.name = "Curve";
        if (IsGraph()) {
            info.kind = 3;
            info.model = &graph;
            info.slot = &editorSlot;
        } else {
            info.kind = 2;
            info.model = &envelope;
            info.slot = &graphSlot;
            info.extra = &viewSlot;
        }
        parameter = CreateSpecialParameter(plugin, effect, info);
        parameter->section = "Tone";  // as registration sets it
        plugin.AddAutomationAdapter(parameter);
        plugin.UpdateParameterIndices();
        plugin.SetAdapter(&host);
    }
    void TearDown() override { ExecuteQueuedEvents(GetGlobalEventProcessor()); }

    bool IsGraph() const { return GetParam() == SpecialEnvelopeForm::Graph; }
    void OpenEditor() {
        editorSlot = &editor;
        graphSlot = &graph;
        viewSlot = &view;
    }
    // The points as (x, y) pairs.
    std::vector<std::pair<double, double>> Points() const {
        std::vector<std::pair<double, double>> out;
        for (int32_t i = 0; i < envelope.points.Count(); ++i)
            out.emplace_back(envelope.points[i].x, envelope.points[i].y);
        return out;
    }

    std::string lockLog;
    SpecialEnvelopeLock ownerLock{lockLog, 'O'};
    SpecialEnvelopeLock graphLock{lockLog, 'G'};
    NEnvelope envelope{0.0, 2.0, -1.0, 1.0};
    NEnvelopeGraphModel graph;
    SpecialEnvelopeGraphEvents graphEvents;
    NAudioPluginTestSupport::PassThroughPlugin plugin;
    SpecialEnvelopeEffect effect;
    SpecialRecordingHost host;
    SpecialEnvelopeEditor editor;
    SpecialEnvelopeGraphEditor view;
    NParameterEditorView* editorSlot = nullptr;
    NEnvelopeGraphModel* graphSlot = nullptr;
    NParameterGraphView* viewSlot = nullptr;
    NSpecialParameterInfo info;
    NAudioPlugin::AutomationAdapter* parameter = nullptr;
};

TEST_P(SpecialEnvelopeForms, SubValuesNamesTextsAndParsing) {
    ASSERT_EQ(plugin.parameterCount, 20);
    EXPECT_EQ(parameter->GetSection(0), NString("Tone - Curve"));
    EXPECT_TRUE(parameter->IsInterpolated(3));
    envelope.points[1].c = -0.5;
    envelope.points[1].SmoothX1 = 0.3;
    struct Row {
        int32_t sub;
        const char* name;
        double value;
        const char* text;     // of the stored value
        const char* text075;  // of the normalised value 0.75
        const char* typed;
        double parsed;
    };
    const Row rows[] = {
        {0, "Point 1 X", 0.0, "0.00%", "75.0%", "50", 0.5},
        {1, "Point 1 Y", 0.5, "50.0%", "75.0%", "25", 0.25},
        {4, "Point 2 X", 0.25, "25.0%", "75.0%", "100", 1.0},
        {5, "Point 2 Y", 0.625, "62.5%", "75.0%", "0", 0.0},
        {6, "Point 2 curvature", 0.25, "-50.0%", "50.0%", "50", 0.75},
        {7, "Point 2 smoothness", 0.3, "30.0%", "75.0%", "30", 0.3},
        {10, "Point 3 curvature", 0.5, "0.00%", "50.0%", "-100", 0.0},
        {12, "Point 4 X", 0.0, "", "75.0%", "75", 0.75},
        {19, "Point 5 smoothness", 0.0, "", "75.0%", "10", 0.1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(parameter->GetName(r.sub), NString(r.name));
        EXPECT_DOUBLE_EQ(parameter->GetValue(r.sub), r.value);
        EXPECT_EQ(parameter->GetValueName(r.sub), NString(r.text));
        EXPECT_EQ(parameter->GetValueNameFrom01(r.sub, 0.75), NString(r.text075));
        EXPECT_DOUBLE_EQ(parameter->ParseValueName(r.sub, NString(r.typed)), r.parsed);
    }
}

TEST_P(SpecialEnvelopeForms, HostValuesAreHeldInRangeAndNonFiniteOnesIgnored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* what;
        int32_t sub;
        double v;
        double x, y, c, smooth;  // point 2 afterwards
        bool changed;
    };
    const Row rows[] = {
        {"NaN X", 4, nan, 0.5, 0.25, 0.0, 0.0, false},
        {"+inf X", 4, inf, 0.5, 0.25, 0.0, 0.0, false},
        {"-inf Y", 5, -inf, 0.5, 0.25, 0.0, 0.0, false},
        {"NaN curvature", 6, nan, 0.5, 0.25, 0.0, 0.0, false},
        {"X above 1: before the last point", 4, 1.5, 2.0 - 1e-10, 0.25, 0.0, 0.0, true},
        {"X below 0: after the first point", 4, -0.5, 1e-10, 0.25, 0.0, 0.0, true},
        {"Y above 1", 5, 7.0, 0.5, 1.0, 0.0, 0.0, true},
        {"Y below 0", 5, -7.0, 0.5, -1.0, 0.0, 0.0, true},
        {"curvature above 1", 6, 3.0, 0.5, 0.25, 1.0, 0.0, true},
        {"smoothness below 0", 7, -2.0, 0.5, 0.25, 0.0, 0.0, true},
        {"smoothness above 1", 7, 2.0, 0.5, 0.25, 0.0, 1.0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        NEnvelopePoint& p = envelope.points[1];
        p.x = 0.5;
        p.y = 0.25;
        p.c = 0.0;
        p.SmoothX1 = p.SmoothX2 = 0.0;
        const int32_t before = effect.changes;
        parameter->SetValue(r.sub, r.v, false);
        EXPECT_DOUBLE_EQ(p.x, r.x);
        EXPECT_DOUBLE_EQ(p.y, r.y);
        EXPECT_DOUBLE_EQ(p.c, r.c);
        EXPECT_DOUBLE_EQ(p.SmoothX1, r.smooth);
        EXPECT_DOUBLE_EQ(p.SmoothX2, r.smooth);
        EXPECT_EQ(effect.changes - before, r.changed ? 1 : 0);
        // The ends never leave their places.
        EXPECT_EQ(envelope.points[0].x, 0.0);
        EXPECT_EQ(envelope.points[2].x, 2.0);
    }
}

TEST_P(SpecialEnvelopeForms, LocksTakenInOrderAndARefusedLockChangesNothing) {
    OpenEditor();
    lockLog.clear();
    parameter->SetValue(5, 1.0, false);
    EXPECT_EQ(lockLog, IsGraph() ? "OG" : "O");
    EXPECT_EQ(ownerLock.depth + graphLock.depth, 0);
    plugin.RunEditorUpdates();
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    graphEvents.second = 0;
    editor.actualised = view.resets = 0;
    const int32_t changes = effect.changes;
    const auto before = Points();

    // The envelope form takes only the owner's lock.
    for (SpecialEnvelopeLock* refusing : {&ownerLock, &graphLock}) {
        if (refusing == &graphLock && !IsGraph()) continue;
        SCOPED_TRACE(refusing == &ownerLock ? "owner" : "graph");
        refusing->refuse = true;
        try {
            parameter->SetValue(5, 0.0, false);
            ADD_FAILURE() << "no exception";
        } catch (const NException& e) {
            EXPECT_EQ(e.Message(), NString("Could not acquire mutex."));
        }
        refusing->refuse = false;
        EXPECT_EQ(Points(), before);
        EXPECT_EQ(ownerLock.depth + graphLock.depth, 0);
        EXPECT_EQ(effect.changes, changes);
        plugin.RunEditorUpdates();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        EXPECT_EQ(graphEvents.second, 0);
        EXPECT_EQ(editor.actualised + view.resets, 0);
    }
}

TEST_P(SpecialEnvelopeForms, EditorEditsReachTheHostOnceAndHostChangesDoNotEcho) {
    OpenEditor();
    parameter->ConnectEditor();
    parameter->ConnectEditor();  // reconnecting does not double the handler

    // A point inserted by the mouse: X 0..2 on pixels 0..200, Y -1..1 on pixels 100..0.
    NEnvelopeTransform& t = graph.mapping;
    t.scaleX = 100.0;
    t.inverseScaleX = 0.01;
    t.offsetY = 1.0;
    t.scaleY = -50.0;
    t.inverseScaleY = -0.02;
    t.originY = 100.0;
    SpecialEnvelopeEditView editView;
    graph.InsertPointAt(editView, 150, 50, 0);
    ASSERT_EQ(envelope.points.Count(), 4);
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    std::vector<int32_t> every(20);
    for (int32_t k = 0; k < 20; ++k) every[static_cast<size_t>(k)] = k;
    std::sort(host.sent.begin(), host.sent.end());
    EXPECT_EQ(host.sent, every);

    // A host change: the owner is told, the graph's second event and the
    // editor refresh follow, and nothing goes back to the host.
    host.sent.clear();
    graphEvents.first = graphEvents.second = 0;
    parameter->SetValue(5, 0.9, false);
    EXPECT_DOUBLE_EQ(envelope.points[1].y, 0.8);
    EXPECT_EQ(effect.changes, 1);
    plugin.RunEditorUpdates();
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(graphEvents.first, 0);
    EXPECT_EQ(graphEvents.second, 1);
    EXPECT_EQ(editor.actualised, IsGraph() ? 1 : 0);
    EXPECT_EQ(view.resets, IsGraph() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(BothForms, SpecialEnvelopeForms,
                         ::testing::Values(SpecialEnvelopeForm::Envelope, SpecialEnvelopeForm::Graph),
                         [](const ::testing::TestParamInfo<SpecialEnvelopeForm>& i) {
                             return i.param == SpecialEnvelopeForm::Graph ? std::string("Graph")
                                                                          : std::string("Envelope");
                         });

// The custom forms leave the editors to the model's owner: their editor
// refresh posts the change event and does not touch the editor itself.
TEST(CustomSpecialParameters, EditorRefreshPostsTheChangeEvent) {
    NAudioPluginTestSupport::PassThroughPlugin plugin;
    NADSR adsr;
    SpecialEnvelopeEditor adsrEditor;
    NParameterEditorView* slot = &adsrEditor;
    auto* p = new NCustomADSRParameter();
    p->model = &adsr;
    p->plugin = &plugin;
    p->editorHolder = &slot;
    plugin.AddAutomationAdapter(p);
    SpecialEnvelopeGraphEvents owner;
    NEventBase::ConnectMember(&p->changeEvent, &owner, &SpecialEnvelopeGraphEvents::First);

    p->SetValue(5, 0.25, true);  // silent: no refresh for an ADSR envelope
    p->SetValue(5, 0.5, false);
    plugin.RunEditorUpdates();
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(adsr.sustain, 0.5);
    EXPECT_EQ(owner.first, 1);
    EXPECT_EQ(adsrEditor.actualised, 0);
}

// The custom base itself only notifies: the model forms change the model first.
TEST(CustomSpecialParameters, BaseOnlyNotifies) {
    NAudioPluginTestSupport::PassThroughPlugin plugin;
    NSignalGenerator shape;
    shape.value = 3.0;
    ParameterSpecialBaseCustom<NSignalGenerator> p;
    p.model = &shape;
    p.plugin = &plugin;
    int32_t calls = 0;
    p.changeCallbacks.Add(
        {&calls, nullptr, [](void* target, void*, const NOnNotifyParams&) { ++*static_cast<int32_t*>(target); }});
    p.SetValue(0, 1.0, false);
    p.Randomize(1.0);
    EXPECT_EQ(shape.value, 3.0);
    EXPECT_EQ(calls, 2);
}

// Host writes on one thread against mouse edits of the graph on another: both
// go through the graph's lock, so the envelope stays ordered and in range.
TEST(SpecialEnvelopeThreads, HostWritesAgainstGraphEdits) {
    NLock ownerLock, graphLock;
    NEnvelope envelope{0.0, 2.0, -1.0, 1.0};
    envelope.AddRampPoints(0.0, 1.0);
    NEnvelopeGraphModel graph;
    graph.SetPointList(&envelope);
    graph.lock = &graphLock;
    NEnvelopeTransform& t = graph.mapping;
    t.scaleX = 100.0;
    t.inverseScaleX = 0.01;
    t.offsetY = 1.0;
    t.scaleY = -50.0;
    t.inverseScaleY = -0.02;
    t.originY = 100.0;
    NAudioPluginTestSupport::PassThroughPlugin plugin;
    SpecialEnvelopeEffect effect;
    effect.SetStateLock(&ownerLock);
    NSpecialParameterInfo info;
    info.kind = 3;
    info.model = &graph;
    NAudioPlugin::AutomationAdapter* parameter = CreateSpecialParameter(plugin, effect, info);
    plugin.AddAutomationAdapter(parameter);

    std::thread host([&] {
        for (int32_t i = 0; i < 3000; ++i) parameter->SetValue(i % 20, (i % 7) / 6.0, false);
    });
    SpecialEnvelopeEditView view;
    for (int32_t i = 0; i < 600; ++i) {
        const int32_t x = 10 + (i * 37) % 180, y = 5 + (i * 13) % 90;
        graph.InsertPointAt(view, x, y, 0);
        if (i % 2 == 1) graph.DeletePointAt(view, x, y);
        graph.FindGrabbableAt(x, y);
    }
    host.join();

    ASSERT_GE(envelope.points.Count(), 2);
    EXPECT_EQ(envelope.points[0].x, 0.0);
    EXPECT_EQ(envelope.points[envelope.points.Count() - 1].x, 2.0);
    for (int32_t i = 0; i < envelope.points.Count(); ++i) {
        const NEnvelopePoint& p = envelope.points[i];
        EXPECT_TRUE(p.y >= -1.0 && p.y <= 1.0) << i;
        if (i > 0) {
            EXPECT_LE(envelope.points[i - 1].x, p.x) << i;
        }
    }
    ExecuteQueuedEvents(GetGlobalEventProcessor());
}

}  // namespace
