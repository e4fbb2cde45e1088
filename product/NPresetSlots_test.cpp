// The preset slots: their part of the saved state and the slot choice of MIDI program changes.

#include "product/NPresetSlots.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/NStringTestSupport.h"
#include "streams/NStorage.h"

namespace {

using NStringTestSupport::Utf8;

// Slot i holds a recognisable element.
void FillSlots(NPresetSlots& slots) {
    for (int32_t i = 0; i < NPresetSlots::Count; ++i) {
        NXMLItem& slot = slots.Slot(i);
        slot.name = "Settings";
        slot.SetIntegerAttribute("marker", 100 + i);
        slot.AddSubItem("band0")->SetIntegerAttribute("gain", i);
    }
}

std::string SubItemNames(const NXMLItem& item) {
    std::string names;
    for (int32_t i = 0; i < item.SubItemCount(); ++i) {
        if (i > 0) names += ',';
        names += Utf8(item.SubItem(i)->name);
    }
    return names;
}

TEST(NPresetSlots, SavedStateHoldsEverySlotButTheCurrentOne) {
    NPresetSlots saved;
    FillSlots(saved);
    saved.Request(2);
    ASSERT_TRUE(saved.TakeRequest());
    NXMLItem state("settings");
    saved.Store(NStorage{true, &state});

    EXPECT_EQ(Utf8(state.GetAttributeOrDefault("PresetIndex", "")), "2");
    EXPECT_EQ(SubItemNames(state), "Preset0,Preset1,Preset3,Preset4,Preset5,Preset6,Preset7");
    const NXMLItem* preset5 = state.FindSubItem("Preset5");
    ASSERT_NE(preset5, nullptr);
    EXPECT_EQ(Utf8(preset5->GetAttributeOrDefault("marker", "")), "105");
    ASSERT_NE(preset5->FindSubItem("band0"), nullptr) << "the whole slot is copied";
    EXPECT_EQ(Utf8(preset5->FindSubItem("band0")->GetAttributeOrDefault("gain", "")), "5");

    NPresetSlots loaded;
    loaded.Slot(2).SetAttribute("kept", "yes");
    loaded.Store(NStorage{false, &state});
    EXPECT_EQ(loaded.Current(), 2);
    EXPECT_EQ(loaded.Requested(), 2);
    for (int32_t i = 0; i < NPresetSlots::Count; ++i) {
        SCOPED_TRACE(i);
        if (i == 2) {
            EXPECT_EQ(Utf8(loaded.Slot(i).GetAttributeOrDefault("kept", "")), "yes") << "the current slot is not read";
        } else {
            EXPECT_EQ(Utf8(loaded.Slot(i).GetAttributeOrDefault("marker", "")), std::to_string(100 + i));
        }
    }
}

TEST(NPresetSlots, LoadingKeepsWhatTheStateLacksOrGetsWrong) {
    struct Case {
        const char* presetIndex;  // null: no attribute
        int32_t current;
    };
    const Case cases[] = {{nullptr, 3}, {"5", 5}, {"7", 7}, {"8", 3}, {"-1", 3}, {"99999999999", 3}, {"x", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presetIndex != nullptr ? c.presetIndex : "(none)");
        NPresetSlots slots;
        FillSlots(slots);
        slots.Request(3);
        slots.TakeRequest();
        slots.Request(6);  // pending when the state arrives
        NXMLItem state("settings");
        if (c.presetIndex != nullptr) state.SetAttribute("PresetIndex", c.presetIndex);
        NXMLItem* only = state.AddSubItem("PRESET1");  // names match without regard to case
        only->SetAttribute("marker", "from state");
        slots.Store(NStorage{false, &state});

        EXPECT_EQ(slots.Current(), c.current);
        EXPECT_EQ(slots.Requested(), c.current) << "a pending request is dropped";
        EXPECT_EQ(Utf8(slots.Slot(1).GetAttributeOrDefault("marker", "")), "from state");
        EXPECT_EQ(Utf8(slots.Slot(4).GetAttributeOrDefault("marker", "")), "104") << "no element: the slot stays";
    }
}

TEST(NPresetSlots, ProgramChangesChooseSlotsModuloEight) {
    const int32_t programs[][2] = {{0, 0}, {1, 1}, {7, 7}, {8, 0}, {9, 1}, {127, 7}, {-1, 7}};
    for (const auto& p : programs) EXPECT_EQ(NPresetSlots::SlotOfProgram(p[0]), p[1]) << p[0];

    NPresetSlots slots;
    EXPECT_EQ(slots.Previous(), -1);
    EXPECT_FALSE(slots.TakeRequest()) << "nothing requested";
    slots.Request(9);
    EXPECT_EQ(slots.Requested(), 1);
    EXPECT_EQ(slots.Current(), 0) << "a request alone switches nothing";
    EXPECT_TRUE(slots.TakeRequest());
    EXPECT_EQ(slots.Current(), 1);
    EXPECT_EQ(slots.Previous(), 0);
    EXPECT_FALSE(slots.TakeRequest());
    slots.Reset();
    EXPECT_EQ(slots.Current(), 0);
    EXPECT_EQ(slots.Previous(), -1);
}

TEST(NPresetSlots, FirstSlotCopiedToTheOthers) {
    NPresetSlots slots;
    slots.Slot(0).name = "Settings";
    slots.Slot(0).SetAttribute("DryWet", "0.5");
    slots.Slot(0).AddSubItem("band0");
    slots.Slot(3).SetAttribute("stale", "1");
    slots.CopyFirstToOthers();
    for (int32_t i = 1; i < NPresetSlots::Count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Utf8(slots.Slot(i).GetAttributeOrDefault("DryWet", "")), "0.5");
        EXPECT_EQ(slots.Slot(i).SubItemCount(), 1);
        EXPECT_FALSE(slots.Slot(i).HasAttribute("stale"));
    }
}

}  // namespace
