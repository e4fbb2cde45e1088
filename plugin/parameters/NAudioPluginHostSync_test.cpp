#include "plugin/parameters/NAudioPluginHostSync.h"

#include <gtest/gtest.h>

#include <string>

#include "shapes/EditorsTestSupport.h"
#include "plugin/parameters/NParameterInfo.h"
#include "plugin/parameters/NParameterTexts.h"

TEST(NAudioPluginHostSync, StoreAndNoteFactor) {
    NAudioPluginHostSync sync;
    NXMLItem item("LFO");
    sync.Store(NStorage{true, &item});
    EXPECT_EQ(editorstest::SaveXML(item), "<LFO Length=\"2\"/>");
    EXPECT_EQ(NAudioPluginHostSync::GetLengthName(9, false), NString("1 / 4"));
    EXPECT_EQ(NAudioPluginHostSync::GetLengthName(0, true), NString("64"));

    struct Case {
        const char* xml;
        bool enabled;
        int32_t length, type;
        double phase, factor;
    };
    const Case cases[] = {
        {"<LFO/>", false, 7, 0, 0.25, 1.0},
        {"<LFO Enabled=\"0\" Length=\"-7\" Type=\"2\"/>", false, 0, 2, 0.25, 1.0 / 128 * 4 / 3},
        {"<LFO Enabled=\"3\" Length=\"7\" Type=\"1\" Phase=\"0.5\"/>", true, 14, 1, 0.5, 192.0},
        // A length beyond the 32-bit range is refused as every stored integer is: read as 0, the middle one.
        {"<LFO Length=\"99999999999\" Type=\"-4\" Phase=\"nan\"/>", false, 7, 0, 0.0, 1.0},
        {"<LFO Length=\"0000000000007\"/>", false, 14, 0, 0.25, 128.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.xml);
        auto x = editorstest::ParseXML(k.xml);
        sync.Store(NStorage{false, x.get()});
        EXPECT_EQ(sync.Enabled != 0, k.enabled);
        EXPECT_EQ(sync.LengthIndex, k.length);
        EXPECT_EQ(sync.TypeIndex, k.type);
        EXPECT_EQ(sync.Phase, k.phase);
        EXPECT_DOUBLE_EQ(sync.NoteFactor, k.factor);
    }
}

TEST(NAudioPluginHostSync, InitParametersDescribesTheFourSettings) {
    const char* const standard[15] = {"128",   "64",    "32",    "16",     "8",      "4",      "2",      "1",
                                      "1 / 2", "1 / 4", "1 / 8", "1 / 16", "1 / 32", "1 / 64", "1 / 128"};
    const char* const alternative[15] = {"64",    "32",    "16",     "8",      "4",      "2",       "1",      "1 / 2",
                                         "1 / 4", "1 / 8", "1 / 16", "1 / 32", "1 / 64", "1 / 128", "1 / 256"};
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        NAudioPluginHostSync sync;
        NParameterInfo on, length, type, phase;
        sync.InitParameters(&on, &length, &type, &phase, NString("_2"), alt);
        EXPECT_EQ(sync.SwitchInfo, &on);
        EXPECT_EQ(sync.LengthInfo, &length);
        EXPECT_EQ(sync.TypeInfo, &type);
        EXPECT_EQ(sync.PhaseInfo, &phase);

        struct Row {
            const NParameterInfo& record;
            int32_t type;
            const char *name, *id, *help;
        };
        const Row rows[] = {
            {on, NParameterInfo::TypeGroup, "Synchronization", "sync_2",
             "<name>Synchronization panel</name> contains parameters for to-host synchronization."},
            {length, NParameterInfo::TypeEnum, "Length", "synclength___2",
             "<name>Length</name> defines note length, therefore speed."},
            {type, NParameterInfo::TypeEnum, "Type", "synctype_2",
             "<name>Type</name> defines note type, such as straight notes or triplets."},
            {phase, NParameterInfo::TypeFloat, "Phase", "syncphase_2",
             "<name>Phase</name> defines phase offset of the to-host synchronization."},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            EXPECT_EQ(r.record.type, r.type);
            EXPECT_EQ(editorstest::Text(r.record.name), r.name);
            EXPECT_EQ(editorstest::Text(r.record.id), r.id);
            EXPECT_EQ(editorstest::Text(r.record.help), r.help);
        }

        // The switch: bound to the holder's flag, its default the flag's value, no group
        // continuation, three columns in every editor mode.
        EXPECT_EQ(on.v.g.enable, &sync.Enabled);
        EXPECT_EQ(on.v.g.defaultValue, 0);
        EXPECT_EQ(on.flags & (NParameterInfo::FlagContinueGroup0 | NParameterInfo::FlagContinueGroup1 |
                              NParameterInfo::FlagContinueGroup2),
                  0u);
        EXPECT_EQ(on.columns[0], 3);
        EXPECT_EQ(on.columns[1], 3);
        EXPECT_EQ(on.columns[2], 3);
        on.SetNormalizedValue(1.0);
        EXPECT_EQ(sync.Enabled, 1);

        ASSERT_EQ(length.v.e.itemCount, 15);
        for (int32_t i = 0; i < 15; ++i)
            EXPECT_EQ(std::string(length.v.e.itemNames[i]), (alt ? alternative : standard)[i]) << i;
        EXPECT_EQ(length.v.e.defaultIndex, 9);
        EXPECT_EQ(length.v.e.index, 9);

        ASSERT_EQ(type.v.e.itemCount, 3);
        EXPECT_EQ(std::string(type.v.e.itemNames[0]), "Straight");
        EXPECT_EQ(std::string(type.v.e.itemNames[1]), "Triplets");
        EXPECT_EQ(std::string(type.v.e.itemNames[2]), "Dotted");
        EXPECT_EQ(type.v.e.defaultIndex, 0);
        EXPECT_EQ(type.v.e.index, 0);

        EXPECT_EQ(phase.v.f.minimum, 0.0);
        EXPECT_EQ(phase.v.f.maximum, 1.0);
        EXPECT_EQ(phase.v.f.defaultValue, 0.25);
        EXPECT_EQ(phase.v.f.value, 0.25);
        EXPECT_TRUE(phase.format.IsEmpty());
        EXPECT_EQ(phase.formatter, &ConvertDegreesText);
    }
}

TEST(NAudioPluginHostSync, PhaseIsSavedOnceItIsDescribed) {
    struct Case {
        bool described;
        double phase;
        const char* xml;
    };
    const Case cases[] = {
        {false, 0.5, "<LFO Length=\"2\" Phase=\"9\"/>"},  // left as it was without a description
        {true, 1.0 / 3.0, "<LFO Length=\"2\" Phase=\"0.333333333333\"/>"},
        {true, 0.25, "<LFO Length=\"2\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        NAudioPluginHostSync sync;
        NParameterInfo on, length, type, phase;
        if (c.described) sync.InitParameters(&on, &length, &type, &phase, NString(), false);
        sync.Phase = c.phase;
        auto item = editorstest::ParseXML("<LFO Phase=\"9\"/>");
        sync.Store(NStorage{true, item.get()});
        EXPECT_EQ(editorstest::SaveXML(*item), c.xml);
    }
}

namespace {

struct LoadCounter : NEventTarget {
    void OnChanged(NOnNotifyParams*) { ++loads; }
    int32_t loads = 0;
};

}  // namespace

// The record holds the four descriptions a modulator describes, at the settings' initial values before
// then, and announces each load; a snapshot copies the settings, not the handlers.
TEST(NAudioPluginHostSync, TheRecordOwnsItsDescriptionsAndAnnouncesLoads) {
    NAudioPluginHostSync sync;
    for (const NParameterInfo* d :
         {&sync.SwitchDescription, &sync.LengthDescription, &sync.TypeDescription, &sync.PhaseDescription})
        EXPECT_EQ(d->flags, NParameterInfo::DefaultFlags);
    EXPECT_EQ(sync.LengthDescription.v.e.index, 9);
    EXPECT_EQ(sync.TypeDescription.v.e.index, 0);
    EXPECT_EQ(sync.PhaseDescription.v.f.value, 0.25);

    LoadCounter counter;
    NEventBase::ConnectMember(&sync.changed, &counter, &LoadCounter::OnChanged);
    auto x = editorstest::ParseXML("<LFO Length=\"1\"/>");
    sync.Store(NStorage{false, x.get()});
    EXPECT_EQ(counter.loads, 1);
    NXMLItem saved("LFO");
    sync.Store(NStorage{true, &saved});
    EXPECT_EQ(counter.loads, 1) << "saving changes nothing";

    NAudioPluginHostSync snapshot = sync;
    EXPECT_EQ(snapshot.LengthIndex, 8);
    snapshot.Store(NStorage{false, x.get()});
    EXPECT_EQ(counter.loads, 1);
}
