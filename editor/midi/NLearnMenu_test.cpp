#include "editor/midi/NLearnMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effect/NAdapterTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/stml/NSTMLTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "plugin/modulation/controllers/NMultiParameter.h"

namespace {

using namespace NGuiTestSupport;

class LearnMenus : public ::testing::Test {
protected:
    LearnMenus() : session(new NTestStyle), system(session.System()) {
        owner = MakeWindow(NString(u"owner"), 10, 10, 300, 200);
        owner->Show(nullptr);
        Settle();
    }
    ~LearnMenus() override {
        menus.reset();
        owner.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    void Settle() {
        EXPECT_TRUE(Drain(system));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    // Chooses the menu's row (-1: dismisses the menu) and lets the closed event run.
    void Choose(NLearnMenu& learn, int32_t row) {
        NMenu* menu = learn.Menu();
        ASSERT_NE(menu, nullptr);
        if (row < 0) {
            menu->Cancel();
        } else {
            menu->SetSelectedIndex(row, false);
            menu->ActivateCurrentItem();
        }
        Settle();
    }
    void GiveTargets(NParameterToEditListBase& container) {
        auto& list = static_cast<NParameterToEditContainer<NParameterToEdit>&>(container);
        for (int32_t i = 0; i < 2; ++i) {
            auto entry = std::make_unique<NParameterToEdit>();
            entry->parameterIndex = i;
            list.AppendTarget(std::move(entry));
        }
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> owner;
    std::unique_ptr<NAdapterTestSupport::TestAdapter> adapter = std::make_unique<NAdapterTestSupport::TestAdapter>();
    std::unique_ptr<NLearnMenus> menus = std::make_unique<NLearnMenus>(adapter.get());
};

TEST_F(LearnMenus, EntriesOfTheTwoKinds) {
    NLearnMenu& modulator = menus->modulatorMenus[0];
    ASSERT_TRUE(modulator.Show(adapter->modulators[0], owner.get()));
    ASSERT_EQ(modulator.Menu()->GetCount(), 2);
    EXPECT_EQ(modulator.Menu()->GetItemAt(0)->value, 0u);
    EXPECT_EQ(modulator.Menu()->GetItemAt(1)->value, 1u);

    NLearnMenu& multi = menus->multiParameterMenus[1];
    ASSERT_TRUE(multi.Show(adapter->multiParameters[1], owner.get()));
    NMenu* menu = multi.Menu();
    ASSERT_EQ(menu->GetCount(), 7);  // two learn entries, a separator, four reorder entries
    EXPECT_FALSE(menu->GetItemAt(2)->IsEnabled());
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(menu->GetItemAt(3 + k)->value, uint64_t(NMultiParameter::ReorderFirstCommand + k));
        EXPECT_EQ(menu->GetItemAt(3 + k)->IsEnabled(), k != 1) << k;  // its own position cannot be chosen
        // Each reorder entry shows the standard "process" icon (38) beside its text.
        const NSTML* row = menu->GetItemAt(3 + k)->content->GetSTML();
        ASSERT_NE(row, nullptr);
        const std::string dump = NSTMLTestSupport::DumpItems(row->items);
        EXPECT_NE(dump.find("IMG" + std::to_string(NSTMLImage::IconKind) + ":38"), std::string::npos) << dump;
    }
    Choose(multi, -1);
}

TEST_F(LearnMenus, ChoicesReachTheContainer) {
    struct Case {
        std::string name;
        int32_t row;
        bool recording, replace;
        int32_t targetsAfter;
    };
    const Case cases[] = {
        {"Learn keeps the targets", 0, true, false, 3},
        {"Clear & Learn keeps only the first", 1, true, true, 1},
        {"dismissed", -1, false, false, 3},
    };
    for (const Case& c : cases) {
        NMultiParameter& m = adapter->multiParameters[2];
        m.StopRecording();
        m.RemoveAllButFirst();
        GiveTargets(m);
        NLearnMenu& learn = menus->multiParameterMenus[2];
        ASSERT_TRUE(learn.Show(m, owner.get())) << c.name;
        Choose(learn, c.row);
        EXPECT_EQ(m.recording, c.recording) << c.name;
        if (c.recording) {
            EXPECT_EQ(m.replaceOnRecord, c.replace) << c.name;
        }
        EXPECT_EQ(m.TargetCount(), c.targetsAfter) << c.name;
    }
}

TEST_F(LearnMenus, ClickWhileLearningStopsAndShowsNoMenu) {
    NLFO& modulator = adapter->modulators[3];
    NLearnMenu& learn = menus->modulatorMenus[3];
    ASSERT_TRUE(learn.Show(modulator, owner.get()));
    Choose(learn, 0);
    ASSERT_TRUE(modulator.recording);
    NMenu* shown = learn.Menu();
    EXPECT_FALSE(learn.Show(modulator, owner.get()));
    EXPECT_FALSE(modulator.recording);
    EXPECT_EQ(learn.Menu(), shown);  // no new menu
}

TEST_F(LearnMenus, ReorderMovesTheMultiParameter) {
    adapter->multiParameters[0].name = NString(u"first");
    NLearnMenu& learn = menus->multiParameterMenus[0];
    ASSERT_TRUE(learn.Show(adapter->multiParameters[0], owner.get()));
    Choose(learn, 5);  // "Reorder -> Multiparameter 3"
    EXPECT_EQ(adapter->multiParameters[2].name, NString(u"first"));
    EXPECT_NE(adapter->multiParameters[0].name, NString(u"first"));
    EXPECT_FALSE(adapter->multiParameters[2].recording);
}

}  // namespace
