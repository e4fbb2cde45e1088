// The menu bar driven through the off-screen window system: entry geometry and overlap, the hot entry and
// menu mode under the mouse and the keys, the commands it posts, and entries whose menus go elsewhere.

#include "controls/menus/NMenuBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/AllocationTestSupport.h"
#include "core/NException.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

using namespace NGuiTestSupport;
using MenuBarEntry = NMenuBarT<NMenu>::Item;

constexpr int32_t menuBarInsets = 6 + 6;  // the test style's left and right insets
constexpr int32_t menuBarOverlap = 2;

// The commands a bar posted: the menu (null for an entry without one) and the item.
class MenuBarLog : public NEventTarget {
public:
    void OnCommand(NOnMenuParams* params) { commands.push_back({params->menu, params->item}); }
    void OnClick(NOnNotifyParams*) { ++clicks; }
    std::vector<std::pair<NObject*, NObject*>> commands;
    int32_t clicks = 0;
};

class MenuBars : public ::testing::Test {
protected:
    MenuBars() : session(new NTestStyle), system(session.System()) {
        RegisterMenuCreators();
        window = MakeWindow(u"window", 100, 50, 400, 300);
        auto definition = std::make_unique<NXMLItem>();
        EXPECT_TRUE(NXMLTestSupport::LoadBytes(
            *definition,
            "<window><menubar id=\"bar\" x=\"0\" y=\"0\" width=\"300\" height=\"24\">"
            "<item text=\"File\"><item text=\"Open\" id=\"1\"/><item text=\"Save\" id=\"2\"/></item>"
            "<item text=\"Help\"/>"
            "<ITEM text=\"Edit\"><item text=\"Undo\" id=\"3\"/></ITEM></menubar></window>"));
        NControl::NXmlLoader::LoadChildren(window.get(), definition.get(), 0);
        bar = dynamic_cast<NMenuBar*>(window->children[window->children.Count() - 1]);
        EXPECT_NE(bar, nullptr);
        bar->x = 0;
        bar->y = 0;
        bar->width = 300;
        bar->height = 24;
        bar->SetFlag(NControlFlag::AbsolutePosition);
        bar->UpdateWindowPosition();
        NEventBase::ConnectMember(&bar->OnMenuCommand, &log, &MenuBarLog::OnCommand);
        NEventBase::ConnectMember(&bar->entries[1]->OnBarItemClick, &log, &MenuBarLog::OnClick);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
    }
    ~MenuBars() override { window.reset(); }

    // A mouse event in the middle of entry k (-1: right of the last one).
    void AtEntry(int32_t k, uint32_t type) {
        const NRect r = k >= 0 ? bar->GetItemRect(k) : bar->GetItemRect(bar->entries.Count() - 1);
        const int32_t px = k >= 0 ? (r.left + r.right) / 2 : r.right + 5;
        system.AdvanceClock(500);
        Mouse(system, window.get(), type, bar->windowX + px, bar->windowY + 10,
              type == NSystemEvent::LeftDown ? NSystemEvent::LeftButton : 0);
        ASSERT_TRUE(Drain(system));
    }
    bool Shown(NControl* w) {
        bool visible = false;
        system.IsVisible(w, visible);
        return visible;
    }
    NMenu* MenuOf(int32_t k) { return bar->entries[k]->menu; }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NMenuBar* bar = nullptr;
    MenuBarLog log;
};

// Entries follow each other overlapping by the style's overlap; a point in an overlap is the left entry's;
// the hot entry is painted last, over its neighbours.
TEST_F(MenuBars, GeometryAndOverlap) {
    ASSERT_EQ(bar->entries.Count(), 3);
    EXPECT_NE(MenuOf(0), nullptr);
    EXPECT_EQ(MenuOf(1), nullptr);
    ASSERT_NE(MenuOf(2), nullptr);
    EXPECT_EQ(MenuOf(0)->GetCount(), 2);
    for (int32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const NRect r = bar->GetItemRect(k);
        EXPECT_GT(bar->entries[k]->width, 0);
        EXPECT_EQ(r.right - r.left + 1, bar->entries[k]->width + menuBarInsets);
        EXPECT_EQ(r.top, bar->clientRect.top);
        EXPECT_EQ(r.bottom, bar->clientRect.bottom);
        if (k > 0) {
            EXPECT_EQ(r.left, bar->GetItemRect(k - 1).right - menuBarOverlap + 1);
        }
        const NRect content = bar->GetItemContentRect(k);
        EXPECT_EQ(content.left, r.left + 6);
        EXPECT_EQ(content.right, r.right - 6);
    }
    const NRect first = bar->GetItemRect(0);
    const NRect second = bar->GetItemRect(1);
    const NRect last = bar->GetItemRect(2);
    const int32_t y = (first.top + first.bottom) / 2;
    struct Probe {
        int32_t x;
        int32_t index;
    };
    const Probe probes[] = {{first.left, 0}, {second.left, 0},     {first.right, 0},    {first.right + 1, 1},
                            {last.right, 2}, {last.right + 1, -1}, {first.left - 1, -1}};
    for (const Probe& p : probes) EXPECT_EQ(bar->ItemIndexAt(p.x, y), p.index) << p.x;
    int32_t w = 0;
    int32_t h = 0;
    bar->GetMinimalContentSize(w, h);
    EXPECT_EQ(w, last.right - first.left + 1);

    // The overlap's pixels show the hot entry (the test style paints a hot entry yellow).
    const NColor yellow = NColor::FromRGBA(255, 255, 0);
    AtEntry(1, NSystemEvent::MouseMove);
    EXPECT_EQ(bar->hotIndex, 1);
    const NColor overlap = Pixel(system, window.get(), bar->windowX + second.left, bar->windowY + 2);
    EXPECT_EQ(overlap.red, yellow.red);
    EXPECT_EQ(overlap.blue, yellow.blue);
    EXPECT_EQ(bar->GetCursorAt(second.left + 3, y), static_cast<int32_t>(NStdCursor::Link));
}

// Clicks toggle menu mode: the hot entry's menu drops down below it and moving across the bar moves it; an
// entry without menu fires its click and a command and leaves menu mode.
TEST_F(MenuBars, MouseOpensAndFollows) {
    AtEntry(0, NSystemEvent::MouseMove);
    EXPECT_EQ(bar->hotIndex, 0);
    EXPECT_FALSE(bar->menuMode);
    EXPECT_FALSE(Shown(MenuOf(0)));

    AtEntry(0, NSystemEvent::LeftDown);
    ASSERT_TRUE(Shown(MenuOf(0)));
    EXPECT_TRUE(bar->menuMode);
    NRect dropped;
    system.GetRect(dropped, MenuOf(0));
    EXPECT_EQ(dropped.left, 100 + bar->windowX + bar->GetItemRect(0).left);
    EXPECT_EQ(dropped.top, 50 + bar->windowY + bar->height);

    AtEntry(2, NSystemEvent::MouseMove);  // across the bar: the next menu
    EXPECT_FALSE(Shown(MenuOf(0)));
    EXPECT_TRUE(Shown(MenuOf(2)));
    AtEntry(-1, NSystemEvent::MouseMove);  // off the entries: closed, the mode stays
    EXPECT_FALSE(Shown(MenuOf(2)));
    EXPECT_TRUE(bar->menuMode);
    EXPECT_EQ(bar->hotIndex, -1);

    AtEntry(2, NSystemEvent::LeftDown);  // a second click closes, a third opens again
    EXPECT_FALSE(bar->menuMode);
    EXPECT_FALSE(Shown(MenuOf(2)));
    AtEntry(2, NSystemEvent::LeftDown);
    EXPECT_TRUE(Shown(MenuOf(2)));

    AtEntry(1, NSystemEvent::LeftDown);  // no menu: a button
    EXPECT_FALSE(Shown(MenuOf(2)));
    EXPECT_FALSE(bar->menuMode);
    EXPECT_EQ(bar->hotIndex, -1);
    EXPECT_EQ(log.clicks, 1);
    ASSERT_EQ(log.commands.size(), 1u);
    EXPECT_EQ(log.commands[0].first, nullptr);
    EXPECT_EQ(log.commands[0].second, bar->entries[1]);
}

// The keys: Left and Right walk the bar without wrapping (the dropped menu passes them on), Escape in a menu
// closes it leaving its entry hot, a choice posts the command with the menu and its item and clears the hot
// entry.
TEST_F(MenuBars, KeysWalkTheBarAndTheMenus) {
    auto keyTo = [this](NControl* target, uint32_t key) {
        Key(system, target, key);
        ASSERT_TRUE(Drain(system));
    };
    system.InjectFocus(window.get());
    bar->SetFocus();
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(bar->hotIndex, 0);  // the focus makes the first entry hot
    keyTo(window.get(), NKeyCode::Right);
    keyTo(window.get(), NKeyCode::Right);
    keyTo(window.get(), NKeyCode::Right);
    EXPECT_EQ(bar->hotIndex, 2);
    keyTo(window.get(), NKeyCode::Left);
    keyTo(window.get(), NKeyCode::Left);
    EXPECT_EQ(bar->hotIndex, 0);

    keyTo(window.get(), NKeyCode::Enter);
    ASSERT_TRUE(Shown(MenuOf(0)));
    EXPECT_EQ(system.GetFocusWindow(), MenuOf(0));
    // Right on a row without sub-menu moves the bar on; the entry without menu opens nothing.
    keyTo(MenuOf(0), NKeyCode::Right);
    EXPECT_EQ(bar->hotIndex, 1);
    EXPECT_FALSE(Shown(MenuOf(0)));
    keyTo(window.get(), NKeyCode::Right);
    EXPECT_EQ(bar->hotIndex, 2);
    ASSERT_TRUE(Shown(MenuOf(2)));
    keyTo(MenuOf(2), NKeyCode::Escape);
    EXPECT_FALSE(Shown(MenuOf(2)));
    EXPECT_EQ(bar->hotIndex, 2);
    EXPECT_FALSE(bar->menuMode);
    EXPECT_TRUE(log.commands.empty());

    keyTo(window.get(), NKeyCode::Left);
    keyTo(window.get(), NKeyCode::Left);
    keyTo(window.get(), NKeyCode::Enter);
    ASSERT_TRUE(Shown(MenuOf(0)));
    keyTo(MenuOf(0), NKeyCode::Down);
    keyTo(MenuOf(0), NKeyCode::Enter);
    EXPECT_FALSE(Shown(MenuOf(0)));
    EXPECT_EQ(bar->hotIndex, -1);
    ASSERT_EQ(log.commands.size(), 1u);
    EXPECT_EQ(log.commands[0].first, MenuOf(0));
    EXPECT_EQ(log.commands[0].second, MenuOf(0)->GetItemAt(1));
}

// A menu destroyed elsewhere leaves its entry without menu, which then acts as a button.
TEST_F(MenuBars, EntriesForgetMenusDestroyedElsewhere) {
    auto* menu = new NMenu(nullptr, u"loose");
    auto* entry = new MenuBarEntry(NContentData::CreateSharedFromString(NString("Loose"), 24), menu, false, true);
    bar->AddEntry(entry);
    EXPECT_EQ(entry->menu, menu);
    delete menu;
    EXPECT_EQ(entry->menu, nullptr);
    // An entry that does not own its menu leaves the menu without its corrector.
    auto* kept = new NMenu(nullptr, u"kept");
    delete new MenuBarEntry(NContentData::CreateSharedFromString(NString("Kept"), 24), kept, false, true);
    EXPECT_EQ(kept->systemData.Find(NMenuBarT<NMenu>::CorrectorTag), nullptr);
    delete kept;
}

// Counts its own deletions: the objects that fill a menu's data table tell when the menu goes.
struct TableFiller : NObject {
    explicit TableFiller(int32_t* deleted) : deleted(deleted) {}
    ~TableFiller() override { ++*deleted; }
    int32_t* deleted;
};

// Fills every free slot of the menu's data table; answers how many it filled.
int32_t FillDataTable(NMenu* menu, int32_t* deleted) {
    int32_t filled = 0;
    for (int32_t key = 1; menu->systemData.Attach(key, new TableFiller(deleted), true); ++key) ++filled;
    *deleted = 0;  // the filler the full table refused
    return filled;
}

// An entry on a menu whose data table is full: an owned menu stays the entry's and goes with the bar; a menu
// owned elsewhere is refused and stays the caller's, its table as it was.
TEST_F(MenuBars, AMenuWithAFullDataTableIsNeitherLostNorLeaked) {
    int32_t deleted = 0;
    auto* owned = new NMenu(nullptr, u"owned");
    const int32_t filled = FillDataTable(owned, &deleted);
    ASSERT_GT(filled, 0);
    auto* entry = new MenuBarEntry(NContentData::CreateSharedFromString(NString("Full"), 24), owned, true, true);
    bar->AddEntry(entry);
    EXPECT_EQ(entry->menu, owned);
    EXPECT_EQ(deleted, 0);
    delete bar;
    EXPECT_EQ(deleted, filled) << "the owned menu is deleted with the bar";

    int32_t looseDeleted = 0;
    auto* loose = new NMenu(nullptr, u"loose");
    const int32_t looseFilled = FillDataTable(loose, &looseDeleted);
    EXPECT_THROW(
        delete new MenuBarEntry(NContentData::CreateSharedFromString(NString("Loose"), 24), loose, false, true),
        NException);
    EXPECT_EQ(looseDeleted, 0);
    EXPECT_EQ(loose->systemData.Find(NMenuBarT<NMenu>::CorrectorTag), nullptr);
    delete loose;
    EXPECT_EQ(looseDeleted, looseFilled);
}

// A definition read with any one allocation failing throws nothing but the out-of-memory error and leaves no
// entry, menu or item unowned (the leak check at exit sees them); read in full, it gives every entry.
TEST_F(MenuBars, ADefinitionReadWithAFailingAllocationLeaksNothing) {
    auto definition = std::make_unique<NXMLItem>();
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(
        *definition,
        "<menubar><item text=\"File\"><item text=\"Open\" id=\"1\"/>"
        "<item text=\"Recent\"><item text=\"a\" id=\"4\"/><item text=\"b\" id=\"5\"/></item></item>"
        "<item text=\"Help\"/><item text=\"Edit\"><item text=\"Undo\" id=\"3\"/></item></menubar>"));
    int failures = 0;
    for (int passing = 0; passing < 100000; ++passing) {
        auto read = std::make_unique<NMenuBar>(window.get(), u"read");
        if (!AllocationTestSupport::RunWithFailure(passing, [&] { read->LoadFromXML(definition.get()); })) {
            ASSERT_EQ(read->entries.Count(), 3);
            ASSERT_NE(read->entries[0]->menu, nullptr);
            EXPECT_EQ(read->entries[0]->menu->GetCount(), 2);
            EXPECT_NE(read->entries[0]->menu->GetItemAt(1)->GetSubMenu(), nullptr);
            EXPECT_EQ(read->entries[1]->menu, nullptr);
            break;
        }
        ++failures;
    }
    EXPECT_GE(failures, 10);
}

}  // namespace
