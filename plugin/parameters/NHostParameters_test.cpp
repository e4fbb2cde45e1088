#include "plugin/parameters/NHostParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "shapes/NSignalGenerator.h"
#include "plugin/NAudioPluginTestSupport.h"
#include "plugin/NEffectHostingPlugin.h"
#include "plugin/NPlugin.h"
#include "plugin/parameters/NSpecialHostParameters.h"

namespace {

using NAudioPluginTestSupport::PassThroughPlugin;

const char* const ModeNames[] = {"Ring", "Amplitude", "Frequency", "Phase"};

NParameterInfo Float(const char* name, const char* section = "") {
    NParameterInfo p;
    p.SetNumber(name, name, "", 0.0, 1.0, 0.5, "", nullptr);
    p.section = section;
    p.flags &= ~NParameterInfo::FlagNeedsApply;
    return p;
}

NParameterInfo Typed(int32_t type, const char* name) {
    NParameterInfo p;
    p.type = type;
    p.name = name;
    if (type == NParameterInfo::TypeEnum) {
        p.v.e.itemNames = ModeNames;
        p.v.e.itemCount = 4;
    }
    if (type == NParameterInfo::TypeInteger) p.v.i.maximum = 10;
    return p;
}

// An effect with eleven exposed descriptions (two of them groups without an
// enable byte), one hidden one, an exposed text and two drawn shapes.
class TestEffect : public NPlugin {
public:
    TestEffect() {
        params_[0] = Float("Gain", "Main");
        params_[1] = Typed(NParameterInfo::TypeGroup, "Filter");
        params_[2] = Float("Cutoff");
        params_[3] = Typed(NParameterInfo::TypeEnum, "Mode");
        params_[4].InitSwitch("Drive", "", false, "drive", &driveOn);
        params_[4].flags |= NParameterInfo::FlagExposed;
        params_[5] = Typed(NParameterInfo::TypeSwitch, "Soft");
        params_[6] = Typed(NParameterInfo::TypeInteger, "Steps");
        params_[6].flags |= NParameterInfo::FlagEndsGroup;
        params_[7] = Typed(NParameterInfo::TypeGroup, "Tone");
        params_[8] = Float("Tilt");
        params_[9] = Float("Hidden");
        params_[9].flags &= ~NParameterInfo::FlagExposed;
        params_[10] = Typed(NParameterInfo::TypeText, "Label");
        params_[11] = Typed(NParameterInfo::TypeSwitch, "Invert");
        params_[12] = Float("Mix");
        params_[12].flags |= NParameterInfo::FlagNeedsApply;
        SetParameters(params_, 13);
        for (int32_t i = 0; i < 2; ++i) {
            specials_[i].kind = NSpecialParameterInfo::KindSignalShape;
            specials_[i].name = i == 0 ? "Osc A" : "Osc B";
            specials_[i].section = "Shapes";
            specials_[i].model = &shapes_[i];
        }
        Description().specials = specials_;
        Description().specialCount = 2;
    }
    void OnParameterChange(int32_t index) override { changes.push_back(index); }

    uint8_t driveOn = 1;
    std::vector<int32_t> changes;
    NParameterInfo params_[13];
    NSpecialParameterInfo specials_[2];
    NSignalGenerator shapes_[2];
};

struct Panel : NParameterPanelView {
    void UpdateParameterControl(int32_t index) override { updated.push_back(index); }
    void Refresh() override { ++refreshes; }
    void UpdateParameterControls(NAudioEffectPluginHost*) override {}
    std::vector<int32_t> updated;
    int32_t refreshes = 0;
};

class EffectParameters : public ::testing::Test {
protected:
    void SetUp() override {
        CreateEffectParameters(plugin, effect, map, &panelSlot, NString("Band 1"));
        plugin.UpdateParameterIndices();
    }
    NEffectHostingPlugin plugin;
    TestEffect effect;
    NEffectParameterIndexMap map;
    Panel panel;
    NParameterPanelView* panelSlot = &panel;
};

TEST_F(EffectParameters, OrderNamesIdentifiersAndTypes) {
    struct Row {
        int32_t first;
        const char* name;
        const char* id;
        const char* section;
        int32_t type;
    };
    // Host index of each parameter's first sub-value, then its texts.
    const Row rows[] = {
        {0, "Band 1 - Main Gain", "Band 1 Main Gain", "Band 1 - Main", 1},
        {1, "Band 1 - Filter Cutoff (Filter)", "Band 1 Cutoff (Filter)", "Band 1 - Filter", 1},
        {2, "Band 1 - Filter Mode (Filter)", "Band 1 Mode (Filter)", "Band 1 - Filter", 3},
        {3, "Band 1 - Drive Drive (Drive)", "Band 1 Drive (Drive)", "Band 1 - Drive", 4},
        {4, "Band 1 - Drive Soft (Drive)", "Band 1 Soft (Drive)", "Band 1 - Drive", 4},
        {5, "Band 1 Steps", "Band 1 Steps", "Band 1", 2},
        {6, "Band 1 - Tone Tilt (Tone)", "Band 1 Tilt (Tone)", "Band 1 - Tone", 1},
        {7, "Band 1 - Tone Invert (Tone)", "Band 1 Invert (Tone)", "Band 1 - Tone", 4},
        {8, "Band 1 - Tone Mix (Tone)", "Band 1 Mix (Tone)", "Band 1 - Tone", 1},
        {9, "Band 1 - Shapes Osc A", "Band 1 Shapes Osc A", "Band 1 - Shapes", 1},
        {10, "Band 1 - Shapes Osc A custom morph", "Band 1 Shapes Osc A custom morph", "Band 1 - Shapes", 1},
        {11, "Band 1 - Shapes Osc A step sequencer", "Band 1 Shapes Osc A step sequencer", "Band 1 - Shapes", 1},
        {12, "Band 1 - Shapes Osc A smoothness", "Band 1 Shapes Osc A smoothness", "Band 1 - Shapes", 1},
        {13, "Band 1 - Shapes Osc B", "Band 1 Shapes Osc B", "Band 1 - Shapes", 1},
        {16, "Band 1 - Shapes Osc B smoothness", "Band 1 Shapes Osc B smoothness", "Band 1 - Shapes", 1},
    };
    ASSERT_EQ(plugin.Parameters().Count(), 11);
    EXPECT_EQ(plugin.parameterCount, 17);
    EXPECT_EQ(plugin.GetParameterCount(), 17);
    EXPECT_EQ(plugin.Parameters()[9]->firstIndex, 9);
    EXPECT_EQ(plugin.Parameters()[10]->firstIndex, 13);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.first);
        EXPECT_EQ(plugin.GetParameterName(r.first), NString(r.name));
        EXPECT_EQ(plugin.GetParameterID(r.first), NString(r.id));
        EXPECT_EQ(plugin.GetParameterSection(r.first), NString(r.section));
        EXPECT_EQ(plugin.GetParameterType(r.first), r.type);
    }
    EXPECT_EQ(plugin.GetParameterNameWithoutSection(1), NString("Cutoff"));
    // The index map holds the standard parameters by their description index.
    EXPECT_EQ(map.Count(), 9);
    EXPECT_EQ(map.Find(8), plugin.Parameters()[6]);
    EXPECT_EQ(map.Find(1), nullptr);
    EXPECT_EQ(map.Find(9), nullptr);
    // The effect now shares the plug-in's processing lock.
    EXPECT_EQ(effect.StateLock(), plugin.ProcessingLock());
}

TEST_F(EffectParameters, ChangesNotifyTheEffectUnlessSilent) {
    plugin.SetParameter(1, 0.25, true);
    EXPECT_DOUBLE_EQ(effect.params_[2].v.f.value, 0.25);
    EXPECT_TRUE(effect.changes.empty());
    plugin.RunEditorUpdates();
    EXPECT_TRUE(panel.updated.empty());

    plugin.SetParameter(1, 0.75, false);
    plugin.SetParameter(1, 0.5, false);
    EXPECT_EQ(effect.changes, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(effect.Description().flags & NPluginDescription::FlagParametersChanged, 0u);
    plugin.SetParameter(8, 0.1, false);
    EXPECT_NE(effect.Description().flags & NPluginDescription::FlagParametersChanged, 0u);
    plugin.SetParameter(3, 0.0, false);
    EXPECT_EQ(effect.driveOn, 0);
    // Queued once however often it changed; the group refreshes the panel.
    plugin.RunEditorUpdates();
    EXPECT_EQ(panel.updated, (std::vector<int32_t>{2, 12}));
    EXPECT_EQ(panel.refreshes, 1);

    // The 1e-7 dead band of SetParameterIfChanged.
    effect.changes.clear();
    plugin.SetParameter(0, 0.0, true);
    plugin.SetParameterIfChanged(0, 1e-7, false);
    EXPECT_TRUE(effect.changes.empty());
    plugin.SetParameterIfChanged(0, 2e-7, false);
    EXPECT_EQ(effect.changes.size(), 1u);
}

TEST_F(EffectParameters, FindParameterByID) {
    struct Case {
        const char* id;
        int32_t index;
    };
    const Case cases[] = {
        {"Band 1 Main Gain", 0},
        {"band 1 MAIN gain", 0},  // letter case ignored
        {"Tilt (Tone)", 6},       // found through "Band 1 "
        {"Band 1 Shapes Osc B smoothness", 16},
        {"Band 2 Main Gain", -1},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(plugin.FindParameterByID(NString(c.id)), c.index) << c.id;

    // Approximate: "Softly" shares "Soft" (4 letters) with index 4, "Steps"
    // only "S" with others; an unmatched text gives 0.
    EXPECT_EQ(plugin.FindParameterByIDApproximate(NString("tilt (tone)")), 6);
    EXPECT_EQ(plugin.FindParameterByIDApproximate(NString("Softly")), 4);
    EXPECT_EQ(plugin.FindParameterByIDApproximate(NString("wjz 123")), 0);
}

TEST_F(EffectParameters, ExposedButtonIsRejected) {
    NEffectHostingPlugin other;
    TestEffect bad;
    bad.params_[5].type = NParameterInfo::TypeButton;
    NEffectParameterIndexMap m;
    EXPECT_THROW(CreateEffectParameters(other, bad, m, nullptr, NString()), NException);
    // What came before the bad description stays registered.
    EXPECT_EQ(other.Parameters().Count(), 4);
}

// Host parameters whose first indices are 0, 1, 2, 3 and 7 (the last
// covering 7 to 10), looked up for every index.
TEST(HostParameterLookup, FindsTheObjectAndSubValue) {
    PassThroughPlugin plugin;
    const int32_t counts[] = {1, 1, 1, 4, 4};
    for (int32_t c : counts) {
        auto* a = new NAudioPlugin::AutomationAdapter();
        a->subValueCount = c;
        plugin.AddAutomationAdapter(a);
    }
    plugin.UpdateParameterIndices();
    EXPECT_EQ(plugin.parameterCount, 11);
    const int32_t expectedObject[] = {0, 1, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    for (int32_t index = 0; index < 11; ++index) {
        int32_t sub = -1;
        NAudioPlugin::AutomationAdapter* a = plugin.FindAutomationAdapter(index, sub);
        EXPECT_EQ(a, plugin.Parameters()[expectedObject[index]]) << index;
        EXPECT_EQ(sub, index - a->firstIndex) << index;
    }
    PassThroughPlugin empty;
    int32_t sub = 0;
    EXPECT_EQ(empty.FindAutomationAdapter(0, sub), nullptr);
    EXPECT_EQ(empty.GetParameterType(0), 1);
    EXPECT_EQ(empty.GetParameterDefaultValue(0), 0.5);
}

// A plug-in without host parameter objects names a parameter's section and short name itself.
TEST(HostParameterLookup, WithoutObjectsThePluginNamesSectionAndShortName) {
    class Named : public NAudioPluginTestSupport::PassThroughPlugin {
    public:
        NString GetParameterShortName(int32_t) override { return NString("S"); }
        NString GetParameterGroupName(int32_t) override { return NString("G"); }
    } plugin;
    EXPECT_EQ(plugin.GetParameterSection(0), NString("G"));
    EXPECT_EQ(plugin.GetParameterNameWithoutSection(0), NString("S"));
}

TEST(HostParameterOrder, CompatibilitySortsByUserValueStably) {
    PassThroughPlugin plugin;
    NParameterInfo records[4] = {Float("a"), Float("b"), Float("c"), Float("d")};
    const int32_t userValues[] = {3, 1, 3, 0};
    for (int32_t i = 0; i < 4; ++i) CreateCustomParameter(plugin, records[i], NString(), userValues[i]);
    plugin.Parameters()[1]->temporary = true;
    plugin.automationCompatibility = true;
    plugin.UpdateParameterIndices();
    EXPECT_EQ(plugin.GetParameterID(0), NString("d"));
    EXPECT_EQ(plugin.GetParameterID(1), NString("b"));
    EXPECT_EQ(plugin.GetParameterID(2), NString("a"));
    EXPECT_EQ(plugin.GetParameterID(3), NString("c"));
    EXPECT_EQ(plugin.parameterCount, 4);
    EXPECT_EQ(plugin.GetParameterCount(), 3);
}

// The typed mappings on records owned by the test (custom parameters).
class TypedParameters : public ::testing::Test {
protected:
    NAudioPlugin::AutomationAdapter* Make(NParameterInfo& r) { return CreateCustomParameter(plugin, r, NString(), 0); }
    PassThroughPlugin plugin;
};

TEST_F(TypedParameters, ValuesTextsAndDefaults) {
    NParameterInfo square = Float("Square");
    square.v.f.curve = NParameterInfo::CurveSquare;
    square.v.f.value = square.v.f.defaultValue = 0.25;
    NAudioPlugin::AutomationAdapter* p = Make(square);
    EXPECT_DOUBLE_EQ(p->GetValue(0), 0.5);
    EXPECT_DOUBLE_EQ(p->GetDefaultValue(0), 0.5);
    EXPECT_EQ(square.hostParameter, p);

    NParameterInfo integer = Typed(NParameterInfo::TypeInteger, "Steps");
    p = Make(integer);
    p->SetValue(0, 0.999, false);
    EXPECT_EQ(integer.v.i.value, 9);
    EXPECT_EQ(p->GetValueNameFrom01(0, 0.999), NString("9"));
    EXPECT_EQ(p->GetValueName(0), NString("9"));
    EXPECT_DOUBLE_EQ(p->ParseValueName(0, NString("4")), 0.4);
    EXPECT_EQ(p->GetType(0), 2);

    NParameterInfo mode = Typed(NParameterInfo::TypeEnum, "Mode");
    p = Make(mode);
    const struct {
        double v;
        int32_t index;
    } enumCases[] = {{0.25, 1}, {1.0, 3}, {-0.2, 0}, {0.74, 2}};
    for (const auto& c : enumCases) {
        p->SetValue(0, c.v, false);
        EXPECT_EQ(mode.v.e.index, c.index) << c.v;
    }
    mode.v.e.index = 2;
    EXPECT_DOUBLE_EQ(p->GetValue(0), 2.0 / 3.0);
    EXPECT_EQ(p->GetValueName(0), NString("Frequency"));
    EXPECT_EQ(p->GetValueNameFrom01(0, 0.0), NString("Ring"));
    EXPECT_DOUBLE_EQ(p->ParseValueName(0, NString("aMPLITUDE")), 1.0 / 3.0);
    EXPECT_TRUE(std::isnan(p->ParseValueName(0, NString("Square")))) << "no item: no value, not the first item";
    EXPECT_EQ(mode.v.e.index, 2);  // texts never change the record

    NParameterInfo toggle = Typed(NParameterInfo::TypeSwitch, "Invert");
    p = Make(toggle);
    EXPECT_EQ(p->GetValueNameFrom01(0, 0.5), NString("On"));
    EXPECT_EQ(p->GetValueNameFrom01(0, 0.49), NString("Off"));
    EXPECT_EQ(p->GetDefaultValue(0), 0.5);
}

// Formatters of integer and enumeration records: a digit typed is the value or the item; anything else
// is not read, and the record is left as it was.
NString TypedDigit(NParameterInfo& record, const NString& text) {
    if (text.Length() != 1 || text[0] < u'0' || text[0] > u'9') return NString();
    if (record.type == NParameterInfo::TypeInteger) record.v.i.value = text[0] - u'0';
    if (record.type == NParameterInfo::TypeEnum) record.v.e.index = std::min(text[0] - u'0', 3);
    return NString();
}

// Texts a parameter cannot read give NaN, for every type and with or without a formatter, and the
// record stays as it was; texts it can read give their value.
TEST_F(TypedParameters, TextsThatGiveNoValueAnswerNaN) {
    struct Case {
        int32_t type;
        bool formatted;
        const char* text;
        double value;  // NaN: no value
    };
    constexpr double None = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {NParameterInfo::TypeInteger, false, "4", 0.4},   {NParameterInfo::TypeInteger, false, "abc", None},
        {NParameterInfo::TypeInteger, false, "", None},   {NParameterInfo::TypeInteger, true, "7", 0.7},
        {NParameterInfo::TypeInteger, true, "abc", None}, {NParameterInfo::TypeEnum, true, "1", 1.0 / 3.0},
        {NParameterInfo::TypeEnum, true, "Ring", None},   {NParameterInfo::TypeEnum, true, "abc", None},
        {NParameterInfo::TypeFloat, false, "0.25", 0.25}, {NParameterInfo::TypeFloat, false, "abc", None},
        {NParameterInfo::TypeSwitch, false, "1", 1.0},    {NParameterInfo::TypeSwitch, false, "abc", None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.formatted ? " formatted " : " ") + c.text);
        NParameterInfo record = c.type == NParameterInfo::TypeFloat ? Float("Amount") : Typed(c.type, "Amount");
        if (c.formatted) record.formatter = TypedDigit;
        if (c.type == NParameterInfo::TypeInteger) record.v.i.value = 5;
        if (c.type == NParameterInfo::TypeEnum) record.v.e.index = 2;
        NAudioPlugin::AutomationAdapter* p = Make(record);
        const double before = p->GetValue(0);
        const double parsed = p->ParseValueName(0, NString(c.text));
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(parsed)) << parsed;
        else
            EXPECT_DOUBLE_EQ(parsed, c.value);
        EXPECT_EQ(p->GetValue(0), before);
    }
}

TEST_F(TypedParameters, SilentChangesStillCallTheCallbacks) {
    NParameterInfo r = Float("Depth");
    ParameterBaseCustom* p = CreateCustomParameter(plugin, r, NString("LFO 1"), 7);
    int32_t calls = 0;
    p->changeCallbacks.Add({&calls, nullptr, [](void* target, void*, const NOnNotifyParams& n) {
                                ++*static_cast<int32_t*>(target);
                                EXPECT_EQ(n.code, 0);
                            }});
    p->SetValue(0, 0.3, true);
    p->SetValue(0, 0.4, false);
    EXPECT_EQ(calls, 2);
    EXPECT_DOUBLE_EQ(r.v.f.value, 0.4);
    // Without a handler on its change event nothing is queued for the editor.
    plugin.UpdateParameterIndices();
    EXPECT_EQ(plugin.GetParameterID(0), NString("LFO 1 Depth"));
    // A change within 1e-50 of the current value is not made.
    p->SetValueIfChanged(0, 0.4, false);
    EXPECT_EQ(calls, 2);
}

}  // namespace

namespace {

// An effect that lists its descriptions through pointers (its host
// parameters are temporary).
class ListedEffect : public NPlugin {
public:
    ListedEffect() {
        params_[0] = Float("Depth");
        params_[1] = Float("Rate");
        Description().flags |= 0x80;
        for (NParameterInfo& p : params_) Description().items0.Add(reinterpret_cast<intptr_t>(&p));
    }
    NParameterInfo params_[2];
};

TEST_F(EffectParameters, TheEffectSharesThePluginsLockStateAndTransport) {
    EXPECT_EQ(effect.StateLock(), plugin.ProcessingLock());
    EXPECT_EQ(effect.Description().processingState, &plugin.processingState);
    EXPECT_TRUE(plugin.advanceSongPosition);
    EXPECT_TRUE(plugin.copyHostTransport);
    EXPECT_FALSE(plugin.temporaryParameters);
    EXPECT_FALSE(plugin.Parameters()[0]->temporary);

    // A second effect with pointer-listed descriptions: temporary parameters,
    // left out of the count the host sees.
    ListedEffect listed;
    NEffectParameterIndexMap listedMap;
    CreateEffectParameters(plugin, listed, listedMap, nullptr, NString("Band 2"));
    plugin.UpdateParameterIndices();
    EXPECT_TRUE(plugin.temporaryParameters);
    EXPECT_EQ(listed.Description().processingState, &plugin.processingState);
    ASSERT_EQ(plugin.Parameters().Count(), 13);
    EXPECT_TRUE(plugin.Parameters()[12]->temporary);
    EXPECT_EQ(plugin.parameterCount, 19);
    EXPECT_EQ(plugin.GetParameterCount(), 17);
    EXPECT_EQ(plugin.GetParameterID(18), NString("Band 2 Rate"));
}

// A panel control of an effect parameter moved: its host parameter's value
// goes to the host.
TEST_F(EffectParameters, PanelChangesAreSentToTheHost) {
    struct Recorder : NAudioPluginAdapter {
        int64_t SendAutomation(int32_t index, double value) override {
            sent.push_back({index, value});
            return 1;
        }
        void SendBypassAutomation() override {}
        void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
        void LatencyChanged(int32_t) override {}
        bool ChangeEditorSize(int32_t, int32_t) override { return true; }
        std::vector<std::pair<int32_t, double>> sent;
    } host;
    plugin.SetAdapter(&host);
    plugin.SetParameter(6, 0.125, true);  // "Tilt", description 8
    SendEffectParameterAutomation(map, 8);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].first, 6);
    EXPECT_DOUBLE_EQ(host.sent[0].second, 0.125);
    SendEffectParameterAutomation(map, 1);   // a group without a host parameter
    SendEffectParameterAutomation(map, 40);  // no such description
    EXPECT_EQ(host.sent.size(), 1u);
    plugin.SetAdapter(nullptr);
}

// A host parameter that reports what happens to it.
struct Probe : NAudioPlugin::AutomationAdapter {
    Probe(const char* id, bool isTemporary, std::vector<std::string>& log) : id_(id), log_(log) {
        temporary = isTemporary;
    }
    ~Probe() override {
        // Freed while the processing lock is held (by the freeing thread).
        NSynchronizer* lock = plugin->ProcessingLock();
        int32_t elsewhere = 0;
        std::thread other([&] {
            elsewhere = lock->Lock(0);
            if (elsewhere == 0) lock->Unlock();
        });
        other.join();
        log_.push_back(std::string("deleted ") + id_ + (elsewhere != 0 ? " locked" : " unlocked"));
    }
    NString GetID(int32_t) override { return NString(id_); }
    void UpdateEditor() override { log_.push_back(std::string("refreshed ") + id_); }
    void ConnectEditor() override { log_.push_back(std::string("connected ") + id_); }
    const char* id_;
    std::vector<std::string>& log_;
};

class TemporaryParameters : public ::testing::Test {
protected:
    void SetUp() override {
        const struct {
            const char* id;
            bool temporary;
            bool owned;
        } made[] = {{"kept 1", false, true},
                    {"band 1", true, true},
                    {"band 2", true, false},
                    {"kept 2", false, true},
                    {"band 3", true, true}};
        for (const auto& m : made) {
            auto* p = new Probe(m.id, m.temporary, log);
            p->owned = m.owned;
            p->plugin = &plugin;
            if (!m.owned) notOwned.reset(p);
            plugin.AddAutomationAdapter(p);
        }
        plugin.UpdateParameterIndices();
    }
    std::vector<std::string> log;
    NEffectHostingPlugin plugin;
    std::unique_ptr<Probe> notOwned;
};

TEST_F(TemporaryParameters, FreedUnderTheProcessingLockAndRenumbered) {
    EXPECT_EQ(plugin.FindParameterByID(NString("kept 2")), 3);
    plugin.NeedUpdateEditor(plugin.Parameters()[1]);
    plugin.NeedUpdateEditor(plugin.Parameters()[3]);
    plugin.DestroyTemporaryAutomationAdapters();
    EXPECT_EQ(log, (std::vector<std::string>{"deleted band 3 locked", "deleted band 1 locked"}));
    ASSERT_EQ(plugin.Parameters().Count(), 2);
    plugin.UpdateParameterIndices();
    EXPECT_EQ(plugin.parameterCount, 2);
    EXPECT_EQ(plugin.GetParameterID(1), NString("kept 2"));
    // Lookups follow the new numbering.
    EXPECT_EQ(plugin.FindParameterByID(NString("kept 2")), 1);
    EXPECT_EQ(plugin.FindParameterByID(NString("band 3")), -1);
    // Only the kept parameter's queued refresh is left.
    log.clear();
    plugin.RunEditorUpdates();
    EXPECT_EQ(log, (std::vector<std::string>{"refreshed kept 2"}));
    // The parameter the list did not own is still there for its owner.
    EXPECT_EQ(notOwned->GetID(0), NString("band 2"));
}

TEST_F(TemporaryParameters, EffectHostCallbacks) {
    struct Host : NPluginHost {
        bool Open() override { return false; }
    } host, stranger;
    struct LimitedPlugin : NEffectHostingPlugin {
        int64_t UpdateProcessingLimit() override {
            maximumSubBlock = 64;
            return 1;
        }
    } limited;
    NHostCallArgs args;

    ASSERT_TRUE(NEffectHostCallbacks::Attach(host, plugin));
    EXPECT_EQ(NEffectHostCallbacks::PluginOf(host), &plugin);
    // Opcode 6 reconnects the editors only while some effect has temporary parameters.
    host.HandlePluginCall(6, args);
    EXPECT_TRUE(log.empty());
    plugin.temporaryParameters = true;
    host.HandlePluginCall(6, args);
    EXPECT_EQ(log, (std::vector<std::string>{"connected kept 1", "connected band 1", "connected band 2",
                                             "connected kept 2", "connected band 3"}));
    // Opcode 4 frees the temporary parameters.
    log.clear();
    host.HandlePluginCall(4, args);
    EXPECT_EQ(plugin.Parameters().Count(), 2);
    EXPECT_EQ(log.size(), 2u);
    // Opcode 7 asks the plug-in for its block limit.
    Host other;
    ASSERT_TRUE(NEffectHostCallbacks::Attach(other, limited));
    EXPECT_EQ(NEffectHostCallbacks::UpdateProcessingLimit(&other, 7, args), 1);
    EXPECT_EQ(limited.maximumSubBlock, 64);
    EXPECT_EQ(NEffectHostCallbacks::UpdateProcessingLimit(&host, 7, args), 1);

    // A host without a registered plug-in: nothing happens.
    for (int32_t opcode : {4, 6, 7}) {
        stranger.SetCallback(opcode, opcode == 4   ? &NEffectHostCallbacks::TemporaryParametersReleased
                                     : opcode == 6 ? &NEffectHostCallbacks::ConnectEditors
                                                   : &NEffectHostCallbacks::UpdateProcessingLimit);
        EXPECT_EQ(stranger.HandlePluginCall(opcode, args), 0);
    }
    EXPECT_EQ(NEffectHostCallbacks::UpdateProcessingLimit(&stranger, 7, args), 0);
    // Every user slot taken: the plug-in cannot register.
    Host full;
    for (int32_t k = 1; k <= NPluginHost::UserSlots; ++k) ASSERT_TRUE(full.SetUserValue(k, nullptr));
    EXPECT_FALSE(NEffectHostCallbacks::Attach(full, plugin));
}

TEST(GlobalParameters, FloatNotRandomisedBoundAndHandledOnTheGuiThread) {
    NAudioPlugin plugin;
    NBoundParameterInfo dryWet;
    dryWet.SetNumber("Dry/wet", "drywet", "", 0.0, 1.0, 1.0, "", nullptr);
    dryWet.userValue = 2;
    ASSERT_NE(dryWet.flags & NParameterInfo::FlagRandomizable, 0u);
    struct Owner : NEventTarget {
        void OnGlobalChange(NOnNotifyParams* params) { changes.push_back(params->object); }
        std::vector<NObject*> changes;
    } owner;
    ParameterBaseCustom* created = CreateGlobalParameter(dryWet, plugin, &owner, &Owner::OnGlobalChange);
    plugin.UpdateParameterIndices();

    EXPECT_EQ(plugin.Parameters()[0], created);
    EXPECT_EQ(dryWet.flags & NParameterInfo::FlagRandomizable, 0u);
    EXPECT_FALSE(created->IsRandomizable());
    EXPECT_EQ(dryWet.boundParameter, created);
    EXPECT_EQ(dryWet.hostParameter, created);
    EXPECT_EQ(created->callbackSlot.Payload(), static_cast<void*>(&dryWet));
    EXPECT_EQ(created->callbackSlot.Kind(), NTag::NotOwned);
    EXPECT_EQ(created->userValue, 2);
    EXPECT_EQ(plugin.GetParameterID(0), NString("Dry/wet"));
    EXPECT_EQ(plugin.GetParameterType(0), NParameterInfo::TypeFloat);
    ASSERT_EQ(owner.ConnectedEvents().Count(), 1);
    EXPECT_EQ(owner.ConnectedEvents()[0], &created->changeEvent);

    // A host change reaches the handler through the editor refresh, on the GUI thread.
    plugin.SetParameter(0, 0.25, false);
    EXPECT_DOUBLE_EQ(dryWet.v.f.value, 0.25);
    EXPECT_TRUE(owner.changes.empty());
    plugin.RunEditorUpdates();
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(owner.changes, (std::vector<NObject*>{created}));
    // A silent change does not.
    plugin.SetParameter(0, 0.5, true);
    plugin.RunEditorUpdates();
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(owner.changes.size(), 1u);
}

}  // namespace
