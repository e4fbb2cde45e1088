#include "plugin/NPlugin.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/NRandom.h"
#include "streams/xml/NXMLItem.h"

namespace {

const char* const PluginModeNames[] = {"Ring", "Amplitude", "Frequency"};

struct Counts {
    int alive = 0, initialized = 0, applied = 0, changed = 0, lastChange = 0, specials = 0, processed = 0, stored = 0,
        loaded = 0;
};

// A small effect: a gain, a mode, a count, a switch, a group byte and a text.
class PluginTestEffect : public NAudioEffectPlugin {
public:
    static Counts* counts;

    PluginTestEffect() {
        ++counts->alive;
        params_[0].SetNumber("Gain", "gain", "", 0.0, 2.0, 1.0, "{0.2}", nullptr);
        params_[0].flags &= ~NParameterInfo::FlagNeedsApply;
        params_[1].type = NParameterInfo::TypeEnum;
        params_[1].id = "mode";
        params_[1].v.e.itemNames = PluginModeNames;
        params_[1].v.e.itemCount = 3;
        params_[1].v.e.defaultIndex = 1;
        params_[2].type = NParameterInfo::TypeInteger;
        params_[2].id = "count";
        params_[2].v.i.minimum = -3;
        params_[2].v.i.maximum = 9;
        params_[2].v.i.defaultValue = 2;
        params_[3].type = NParameterInfo::TypeSwitch;
        params_[3].id = "invert";
        params_[4].InitSwitch("Band", "", false, "band", &enable_);
        params_[5].type = NParameterInfo::TypeText;
        params_[5].id = "label";
        params_[6].type = NParameterInfo::TypeGroup;  // no outside byte
        params_[6].id = "loose";
        SetParameters(params_, 7);
    }
    ~PluginTestEffect() override { --counts->alive; }

    void Initialize() override { ++counts->initialized; }
    void ApplyParameters() override { ++counts->applied; }
    void OnParameterChange(int32_t index) override {
        ++counts->changed;
        counts->lastChange = index;
    }
    void RandomizeSpecialItems() override { ++counts->specials; }
    void StoreExtra(const NStorage& c) override { ++(c.saving ? counts->stored : counts->loaded); }
    void Process(NProcessingContext*, float* const* in, float* const* out, int32_t n) override {
        ++counts->processed;
        for (int32_t c = 0; c < Channels(); ++c)
            for (int32_t i = 0; i < n; ++i) out[c][i] = in[c][i] * static_cast<float>(params_[0].v.f.value);
    }
    int32_t Query102() override { return 1; }

    NParameterInfo params_[7];
    uint8_t enable_ = 1;
};
Counts* PluginTestEffect::counts = nullptr;

int64_t TestEffectInterface(void* instance, int32_t opcode, NHostCallArgs& args) {
    return NPluginInterfaceEntry<PluginTestEffect>(instance, opcode, args);
}

class NPluginTest : public ::testing::Test {
protected:
    void SetUp() override { PluginTestEffect::counts = &counts; }
    void TearDown() override { EXPECT_EQ(counts.alive, 0); }
    Counts counts;
};

TEST_F(NPluginTest, LifeThroughTheInterfaceFunction) {
    NObject owner;
    {
        NOwnerPointer<NAudioEffectPluginHost> host;
        ASSERT_EQ(NAudioEffectPluginHost::Create(&owner, "Band 1", &TestEffectInterface, host), 0);
        EXPECT_EQ(counts.alive, 1);
        EXPECT_EQ(counts.initialized, 1);
        EXPECT_EQ(host->Owner(), &owner);
        ASSERT_NE(host->Description(), nullptr);
        EXPECT_EQ(host->Description()->parameterCount, 7);
        EXPECT_EQ(host->Description()->flags, 0x22u);
        EXPECT_EQ(host->Description()->channelFactors[7], 1.0);

        // Opcode 7 through the interface function gives the instance itself;
        // through Dispatch it is unknown.
        NPlugin* effect = reinterpret_cast<NPlugin*>(host->Dispatch(7));
        EXPECT_EQ(effect, host->Instance());
        NHostCallArgs none;
        EXPECT_EQ(effect->Dispatch(7, none), -1);
        EXPECT_EQ(effect->HostHandle(), host.Get());

        // Audio: format, then a block.
        NHostCallArgs format;
        format.SetValue(0, 2);
        format.SetValue(1, 48000);
        EXPECT_EQ(host->Dispatch(100, format), 0);
        EXPECT_EQ(counts.applied, 1);
        float a[4] = {1, 2, 3, 4}, b[4] = {-1, -2, -3, -4}, oa[4], ob[4];
        float* in[2] = {a, b};
        float* out[2] = {oa, ob};
        NHostCallArgs block;
        block.SetPointer(1, in);
        block.SetPointer(2, out);
        block.SetValue(3, 4);
        EXPECT_EQ(host->Dispatch(101, block), 0);
        EXPECT_EQ(ob[3], -4.0f);
        EXPECT_EQ(host->Dispatch(102), 1);
        EXPECT_EQ(host->GetTailSize(), 0);
        EXPECT_EQ(host->Dispatch(103), 0);
    }
    EXPECT_EQ(counts.alive, 0);  // the host closed its instance
}

TEST_F(NPluginTest, InterfaceFunctionWithoutInstance) {
    NHostCallArgs none;
    for (int32_t op : {1, 2, 3, 7, 100}) EXPECT_EQ(TestEffectInterface(nullptr, op, none), -1) << op;
    EXPECT_EQ(counts.alive, 0);
    void* instance = reinterpret_cast<void*>(static_cast<intptr_t>(TestEffectInterface(nullptr, 0, none)));
    EXPECT_EQ(counts.alive, 1);
    EXPECT_EQ(TestEffectInterface(instance, 7, none), reinterpret_cast<intptr_t>(instance));
    EXPECT_EQ(TestEffectInterface(instance, 1, none), 0);
}

// An effect whose query 102 fails in the way the test asks.
class FailingTestEffect : public PluginTestEffect {
public:
    enum Failure { None, Library, Foreign };
    static Failure failure;
    int32_t Query102() override {
        if (failure == Library) NThrowGeneral("query failed");
        if (failure == Foreign) throw std::runtime_error("query failed");
        return 1;
    }
};
FailingTestEffect::Failure FailingTestEffect::failure = FailingTestEffect::None;

std::vector<std::string> debugReports;
void RecordDebugReport(const NString& text) {
    NDataBlockHolder bytes = text.ToUTF8(true);
    debugReports.emplace_back(reinterpret_cast<const char*>(bytes->data));
}

TEST_F(NPluginTest, InterfaceFunctionKeepsEveryExceptionFromTheHost) {
    NHostCallArgs none;
    void* instance = reinterpret_cast<void*>(NPluginInterfaceEntry<FailingTestEffect>(nullptr, 0, none));
    ASSERT_NE(instance, nullptr);
    const NDebugMessageSink previous = SetDebugMessageSink(&RecordDebugReport);
    struct Case {
        FailingTestEffect::Failure failure;
        int64_t result;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {FailingTestEffect::None, 1, {}},
        {FailingTestEffect::Library, -1, {}},
        {FailingTestEffect::Foreign, -1, {"SYSTEM EXCEPTION! NPluginInterfaceEntry"}},
    };
    for (const Case& c : cases) {
        FailingTestEffect::failure = c.failure;
        debugReports.clear();
        EXPECT_EQ(NPluginInterfaceEntry<FailingTestEffect>(instance, 102, none), c.result) << c.failure;
        EXPECT_EQ(debugReports, c.reports) << c.failure;
    }
    SetDebugMessageSink(previous);
    FailingTestEffect::failure = FailingTestEffect::None;
    EXPECT_EQ(NPluginInterfaceEntry<FailingTestEffect>(instance, 1, none), 0);
}

TEST_F(NPluginTest, CreateFailures) {
    NOwnerPointer<NAudioEffectPluginHost> host;
    EXPECT_EQ(NAudioEffectPluginHost::Create(nullptr, "x", nullptr, host), 4);
    auto refuses = [](void*, int32_t, NHostCallArgs&) -> int64_t { return 0; };
    EXPECT_EQ(NAudioEffectPluginHost::Create(nullptr, "x", refuses, host), 5);
    // An instance without a description is closed again, not leaked.
    static int closed;
    closed = 0;
    auto undescribed = [](void* instance, int32_t opcode, NHostCallArgs&) -> int64_t {
        if (opcode == 1) ++closed;
        return opcode == 0 ? 1234 : instance != nullptr && opcode == 2 ? 0 : -1;
    };
    EXPECT_EQ(NAudioEffectPluginHost::Create(nullptr, "x", undescribed, host), 6);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host.Get(), nullptr);
}

TEST_F(NPluginTest, OpcodeTable) {
    PluginTestEffect* e = new PluginTestEffect();
    NHostCallArgs none;
    for (int32_t op : {7, 8, 9, 10, 16, 17, 18, 19, 21, 99, 108, -1}) EXPECT_EQ(e->Dispatch(op, none), -1) << op;
    EXPECT_EQ(e->Dispatch(20, none), -1);
    EXPECT_EQ(e->Dispatch(14, none), -1);

    // Opcode 4: gain (no 0x20) is not applied; -1, the count and a 0x20
    // record are.
    struct Case {
        int32_t index;
        int applies;
    } cases[] = {{0, 0}, {1, 1}, {-1, 1}, {7, 1}};
    for (const Case& c : cases) {
        NHostCallArgs args;
        args.SetValue(0, c.index);
        const int before = counts.applied;
        EXPECT_EQ(e->Dispatch(4, args), 0);
        EXPECT_EQ(counts.lastChange, c.index);
        EXPECT_EQ(counts.applied - before, c.applies) << c.index;
    }

    // Pending changes are applied once.
    e->Description().flags |= NPluginDescription::FlagParametersChanged;
    const int before = counts.applied;
    e->ApplyParametersIfChanged();
    e->ApplyParametersIfChanged();
    EXPECT_EQ(counts.applied - before, 1);
    EXPECT_EQ(e->Description().flags & NPluginDescription::FlagParametersChanged, 0u);

    // Randomisation: only a full one reaches the special items.
    double amount = 0.999;
    NHostCallArgs r;
    r.SetPointer(0, &amount);
    EXPECT_EQ(e->Dispatch(15, r), 0);
    EXPECT_EQ(counts.specials, 0);
    amount = 1.0;
    SetRandomState(1);
    e->Dispatch(15, r);
    EXPECT_EQ(counts.specials, 1);
    EXPECT_DOUBLE_EQ(e->params_[0].v.f.value, 2.0 * 41 / 32767.0);
    EXPECT_EQ(e->params_[0].v.f.syncedValue, e->params_[0].v.f.value);

    EXPECT_EQ(e->Dispatch(1, none), 0);  // closes
}

TEST_F(NPluginTest, ParametersAsXmlRoundTrip) {
    PluginTestEffect a, b;
    a.params_[0].v.f.value = 0.123456789012;
    a.params_[1].v.e.index = 2;
    a.params_[2].v.i.value = -3;
    a.params_[3].v.s.value = 1;
    a.enable_ = 0;
    a.params_[5].textValue = "Left & right";
    NXMLItem item("Effect");
    NHostCallArgs save;
    save.SetPointer(0, &item);
    EXPECT_EQ(a.Dispatch(11, save), 1);
    EXPECT_EQ(counts.stored, 1);
    EXPECT_FALSE(item.HasAttribute("parameterloose"));
    EXPECT_TRUE(item.GetAttributeOrDefault("parametermodeEnum", "") == NString("Frequency"));
    EXPECT_TRUE(item.GetAttributeOrDefault("parametergain", "") == NString("0.123456789012"));

    const int applied = counts.applied;
    EXPECT_EQ(b.Dispatch(12, save), 1);
    EXPECT_EQ(counts.loaded, 1);
    EXPECT_EQ(counts.applied, applied + 1);
    EXPECT_DOUBLE_EQ(b.params_[0].v.f.value, 0.123456789012);
    EXPECT_EQ(b.params_[0].v.f.syncedValue, b.params_[0].v.f.value);
    EXPECT_EQ(b.params_[1].v.e.index, 2);
    EXPECT_EQ(b.params_[1].v.e.matchedByName, 1);
    EXPECT_EQ(b.params_[2].v.i.value, -3);
    EXPECT_EQ(b.params_[3].v.s.value, 1);
    EXPECT_EQ(b.enable_, 0);
    EXPECT_TRUE(b.params_[5].textValue == NString("Left & right"));
}

// The two steps of a load and of a randomisation (prepared aside, committed under the caller's lock) end
// where the one step ends: the same values, draws and calls. A full randomisation, whose special items are
// the effect's own, is left to the one step.
TEST_F(NPluginTest, TwoStepsEndWhereOneStepEnds) {
    auto customise = [](PluginTestEffect& e) {
        e.params_[0].v.f.value = 0.5;
        e.params_[0].v.f.syncedValue = 0.25;
        e.params_[1].v.e.index = 2;
        e.params_[2].v.i.value = 7;
        e.params_[3].v.s.value = 1;
        e.enable_ = 0;
        e.params_[5].textValue = "old";
    };
    auto state = [&](PluginTestEffect& e) {
        std::string text;
        for (const NParameterInfo& p : e.params_) {
            const NParameterInfo::ValueBlock& v = p.v;
            switch (p.type) {
            case NParameterInfo::TypeFloat:
                text += std::to_string(v.f.value) + "/" + std::to_string(v.f.syncedValue);
                break;
            case NParameterInfo::TypeInteger: text += std::to_string(v.i.value); break;
            case NParameterInfo::TypeEnum:
                text += std::to_string(v.e.index) + "," + std::to_string(v.e.matchedByName);
                break;
            case NParameterInfo::TypeSwitch: text += std::to_string(v.s.value); break;
            default: break;
            }
            for (int32_t i = 0; i < p.textValue.Length(); ++i) text += static_cast<char>(p.textValue[i]);
            text += "; ";
        }
        return text + "enable " + std::to_string(e.enable_);
    };
    using Attributes = std::vector<std::pair<const char*, const char*>>;
    struct Case {
        const char* name;
        bool load;
        Attributes attributes;  // of the loaded document
        double amount;          // of a randomisation
        uint32_t seed;
    };
    const Case cases[] = {
        {"every value",
         true,
         {{"parametergain", "1.5"},
          {"parametermodeEnum", "ring"},
          {"parametercount", "4"},
          {"parameterinvert", "0"},
          {"parameterband", "1"},
          {"parameterlabel", "new"}},
         0.0,
         1},
        {"nothing: the defaults", true, {}, 0.0, 1},
        {"out of range",
         true,
         {{"parametergain", "nan"}, {"parametermode", "9"}, {"parametermodeEnum", "none"}, {"parametercount", "-70"}},
         0.0,
         1},
        {"an index without a name", true, {{"parametermode", "0"}}, 0.0, 1},
        {"slight randomisation", false, {}, 0.1, 1},
        {"half randomisation", false, {}, 0.5, 2500},
        {"most of a randomisation", false, {}, 0.75, 77777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluginTestEffect once, twice;
        customise(once);
        customise(twice);
        NXMLItem first("Effect"), second("Effect");
        for (const auto& [name, value] : c.attributes) {
            first.SetAttribute(name, value);
            second.SetAttribute(name, value);
        }

        SetRandomState(c.seed);
        const Counts before = counts;
        if (c.load)
            ASSERT_TRUE(once.LoadParameters(&first));
        else
            once.RandomizeParameters(c.amount);
        const Counts oneStep = counts;
        const uint32_t after = GetRandomState();

        SetRandomState(c.seed);
        std::unique_ptr<NPluginPreparedParameters> prepared =
            c.load ? twice.PrepareLoadParameters(second) : twice.PrepareRandomizeParameters(c.amount);
        ASSERT_NE(prepared, nullptr);
        EXPECT_EQ(counts.applied, oneStep.applied);  // nothing applied nor loaded before the commit
        EXPECT_EQ(counts.loaded, oneStep.loaded);
        twice.CommitParameters(*prepared);
        EXPECT_EQ(GetRandomState(), after);
        EXPECT_EQ(state(once), state(twice));
        EXPECT_EQ(counts.applied - oneStep.applied, oneStep.applied - before.applied);
        EXPECT_EQ(counts.loaded - oneStep.loaded, oneStep.loaded - before.loaded);
        EXPECT_EQ(counts.specials, before.specials);
    }
    PluginTestEffect effect;
    EXPECT_EQ(effect.PrepareRandomizeParameters(1.0), nullptr);
}

TEST_F(NPluginTest, LoadingCheckedValues) {
    struct Case {
        const char* gain;
        double expected;
    } cases[] = {{"1.5", 1.5}, {"7", 2.0}, {"-1", 0.0}, {"abc", 0.0}, {"nan", 0.0}, {"inf", 2.0}};
    for (const Case& c : cases) {
        PluginTestEffect e;
        NXMLItem item("Effect");
        item.SetAttribute("parametergain", c.gain);
        EXPECT_TRUE(e.LoadParameters(&item));
        EXPECT_EQ(e.params_[0].v.f.value, c.expected) << c.gain;
    }

    // Missing attributes give defaults; names match without regard to case;
    // unknown names keep the default; the numeric form is clamped.
    struct EnumCase {
        const char* attribute;
        const char* value;
        int32_t index;
        uint8_t matched;
    } enums[] = {{"parametermodeEnum", "ring", 0, 1},
                 {"PARAMETERMODEENUM", "FREQUENCY", 2, 1},
                 {"parametermodeEnum", "Phase", 1, 1},
                 {"parametermode", "2", 2, 0},
                 {"parametermode", "40", 2, 0},
                 {"parametermode", "-4", 0, 0},
                 {"other", "x", 1, 0}};
    for (const EnumCase& c : enums) {
        PluginTestEffect e;
        e.params_[1].v.e.index = 0;
        e.params_[2].v.i.value = 7;
        NXMLItem item("Effect");
        item.SetAttribute(c.attribute, c.value);
        item.SetAttribute("parametercount", "100");
        e.LoadParameters(&item);
        EXPECT_EQ(e.params_[1].v.e.index, c.index) << c.attribute << "=" << c.value;
        EXPECT_EQ(e.params_[1].v.e.matchedByName, c.matched) << c.attribute;
        EXPECT_EQ(e.params_[2].v.i.value, 9);
        EXPECT_EQ(e.enable_, 1);  // missing: the default byte
    }
    // A float missing from the item takes its default through the default's text with six decimals.
    {
        PluginTestEffect rounded;
        rounded.params_[0].v.f.defaultValue = std::log10(50.0);  // 1.6989700043360187
        rounded.params_[0].v.f.value = 0.25;
        NXMLItem item("Effect");
        EXPECT_TRUE(rounded.LoadParameters(&item));
        EXPECT_EQ(rounded.params_[0].v.f.value, 1.69897);
    }
    PluginTestEffect e;
    EXPECT_FALSE(e.LoadParameters(nullptr));
    EXPECT_FALSE(e.SaveParameters(nullptr));
}

TEST_F(NPluginTest, HostCallsAndUserValues) {
    NOwnerPointer<NAudioEffectPluginHost> host;
    ASSERT_EQ(NAudioEffectPluginHost::Create(nullptr, "x", &TestEffectInterface, host), 0);
    static int32_t seen;
    seen = 0;
    host->SetCallback(3, [](NPluginHost*, int32_t op, NHostCallArgs&) -> int64_t {
        seen = op;
        return 0;
    });
    NPlugin* effect = reinterpret_cast<NPlugin*>(host->Dispatch(7));
    NHostCallArgs args;
    args.SetValue(0, 42);
    EXPECT_EQ(effect->HostCallback()(effect->HostHandle(), 3, args), 0);
    EXPECT_EQ(seen, 42);  // opcode 3's callback gets argument 0
    EXPECT_EQ(effect->HostCallback()(effect->HostHandle(), 0, args), -1);
    EXPECT_EQ(effect->HostCallback()(effect->HostHandle(), 5, args), 0);  // not installed
    EXPECT_EQ(effect->HostCallback()(effect->HostHandle(), 8, args), -1);

    int tagged = 0;
    for (int k = 0; k < NPluginHost::UserSlots; ++k) EXPECT_TRUE(host->SetUserValue(k, &tagged));
    EXPECT_FALSE(host->SetUserValue(99, &tagged));
    EXPECT_EQ(host->UserValue(3), &tagged);
    EXPECT_EQ(host->UserValue(99), nullptr);
    // A key keeps its slot: a full table still takes a new value under it, and null clears it.
    int other = 0;
    EXPECT_TRUE(host->SetUserValue(3, &other));
    EXPECT_EQ(host->UserValue(3), &other);
    EXPECT_TRUE(host->SetUserValue(3, nullptr));
    EXPECT_EQ(host->UserValue(3), nullptr);
}

std::vector<void*> randomizedShapes;

// Attaching and detaching a listener marks it and tells the effect (opcodes 5 and 6, the listener first);
// without an interface function only the mark changes.
TEST(NPluginHostListener, AttachAndDetachMarkAndTellTheEffect) {
    struct Probe : NPluginHost {
        bool Open() override { return false; }
        void Use(NPluginInterfaceFunction function) { interface_ = function; }
    };
    static std::vector<std::pair<int32_t, void*>> calls;
    const NPluginInterfaceFunction record = [](void*, int32_t opcode, NHostCallArgs& args) -> int64_t {
        calls.emplace_back(opcode, args.Pointer(0));
        return 0;
    };
    int listener = 0;
    struct Case {
        const char* name;
        NPluginInterfaceFunction function;
        std::vector<std::pair<int32_t, void*>> calls;
    };
    const Case cases[] = {
        {"with an interface function", record, {{5, &listener}, {6, &listener}}},
        {"without one", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        Probe host;
        host.Use(c.function);
        EXPECT_FALSE(host.IsListenerAttached());
        host.AttachListener(&listener);
        EXPECT_TRUE(host.IsListenerAttached());
        host.DetachListener(&listener);
        EXPECT_FALSE(host.IsListenerAttached());
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(NPluginSpecials, OnlyDrawnShapesAreRandomized) {
    int shapeA = 0, envelope = 0;
    NSpecialParameterInfo specials[3];
    specials[0].model = &shapeA;
    specials[1].kind = 1;
    specials[1].model = &envelope;
    specials[2].model = nullptr;  // a shape slot without a model
    NPlugin plugin;
    plugin.Description().specials = specials;
    plugin.Description().specialCount = 3;
    plugin.RandomizeSpecialItems();  // no randomizer installed: nothing happens

    SetShapeRandomizer([](void* model) { randomizedShapes.push_back(model); });
    plugin.RandomizeSpecialItems();
    SetShapeRandomizer(nullptr);
    ASSERT_EQ(randomizedShapes.size(), 1u);
    EXPECT_EQ(randomizedShapes[0], &shapeA);
}

}  // namespace

// A new processing state holds its two block queue pairs, each second queue one block of silence behind.
TEST(NProcessingState, BlockQueuePairsStartOneBlockBehind) {
    auto state = std::make_unique<NProcessingState>();
    for (const NBlockQueuePair<512>& pair : state->blockQueues) {
        EXPECT_EQ(pair.first.Count(), 0);
        ASSERT_EQ(pair.second.Count(), 512);
        EXPECT_EQ(pair.second.Capacity(), 512);
        for (int32_t i = 0; i < 512; ++i) ASSERT_EQ(pair.second.Items()[i], 0.0f);
    }
}
