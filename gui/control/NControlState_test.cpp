#include "gui/control/NControlState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/NStringTestSupport.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

using NStringTestSupport::Utf8;

namespace {

// A sub-control that keeps one number; 0 is nothing worth storing.
struct Remembering : NControl {
    Remembering(NControl* parent, const NString& id, int32_t v) : NControl(parent, id), value(v) {
        SetFlag(NControlFlag::StateSavingEnabled);
    }
    bool SaveState(NXMLItem* element) override {
        bool stored = NControl::SaveState(element);
        if (value == 0) return stored;
        element->SetIntegerAttribute("value", value);
        return true;
    }
    void LoadState(NXMLItem* element) override {
        NControl::LoadState(element);
        NStorageValues::StoreInteger(NStorage{false, element}, "value", value, -1, false);
    }
    int32_t value;
};

std::string Bytes(const NString& path) {
    std::ifstream in(Utf8(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct StateFiles : ::testing::Test {
    NGuiTestSupport::Session session{new NControlTestSupport::RectStyle};
    NString folder;

    void SetUp() override {
        std::random_device random;
        folder = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-winstate-%08x%08x", random(), random()));
        NFile::CreatePath(folder);
        NSetStateFileFolder(folder);
    }
    void TearDown() override {
        NSetStateFileFolder(NString());
        if (NFile::Exists(folder)) NFile::ForEachInTree(folder, NFile::DeleteTreeEntry, 0, false);
    }
    NString PathOf(const char* name) const { return CombinePaths(folder, NString(name)); }

    // Names of the files in the folder, sorted, joined by "|".
    std::string Listing() const {
        std::vector<std::string> names;
        NFile::NFileEntry entry;
        NFile::NFileFinder files(folder, false, true, nullptr);
        while (files.Next(entry)) names.push_back(Utf8(entry.name));
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& n : names) joined += n + "|";
        return joined;
    }

    // A window that keeps everything: placement, collapsed state, caption toggles and sub-controls.
    std::unique_ptr<NWindow> MakeEditor(int32_t x, int32_t y, int32_t w, int32_t h) {
        auto window = NGuiTestSupport::MakeWindow("Editor", x, y, w, h);
        for (NControlFlag f :
             {NControlFlag::Collapsable, NControlFlag::SaveWindowPosition, NControlFlag::SaveWindowSize,
              NControlFlag::SaveSubControlState, NControlFlag::SaveStateAutomatically,
              NControlFlag::ResizableHorizontally, NControlFlag::ResizableVertically})
            window->SetFlag(f);
        auto* pin = new NCaptionButton;
        pin->id = "pin";
        pin->flags = NCaptionButton::Shown | NCaptionButton::Toggle;
        window->InsertCaptionButton(0, pin);
        auto* help = new NCaptionButton;
        help->id = "help";
        help->flags = NCaptionButton::Shown;
        window->InsertCaptionButton(1, help);
        return window;
    }
};

int32_t Attribute(NXMLItem& item, const char* name) {
    int32_t v = -12345;
    NStorageValues::StoreInteger(NStorage{false, &item}, name, v, -12345, false);
    return v;
}

}  // namespace

TEST_F(StateFiles, RoundTrip) {
    auto editor = MakeEditor(100, 120, 400, 300);
    editor->captionButtons[0]->SetSwitched(true);
    new Remembering(editor.get(), "List", 7);
    new Remembering(editor.get(), "Empty", 0);  // stores nothing: no sub-element
    auto* unsaved = new Remembering(editor.get(), "Other", 5);
    unsaved->SetFlag(NControlFlag::StateSavingEnabled, false);
    editor->SetCollapsed(true);
    editor->SaveStateFile();

    EXPECT_EQ(Listing(), "Editor.winstate|");
    const std::string text = Bytes(PathOf("Editor.winstate"));
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
    EXPECT_EQ(text.find("\n  <"), std::string::npos) << "compact form";
    NXMLItem stored;
    NXMLItem::LoadFromFile(stored, PathOf("Editor.winstate"));
    EXPECT_EQ(Utf8(stored.name), "ControlState");
    EXPECT_EQ(Attribute(stored, "collapsed"), 1);
    EXPECT_EQ(Attribute(stored, "pin"), 1);
    EXPECT_EQ(Attribute(stored, "help"), -12345);
    EXPECT_EQ(Attribute(stored, "windowposx"), 100);
    EXPECT_EQ(Attribute(stored, "windowposy"), 120);
    EXPECT_EQ(Attribute(stored, "windowsizex"), 400);
    EXPECT_EQ(Attribute(stored, "windowsizey"), 300);
    EXPECT_EQ(Attribute(stored, "maximized"), -12345);
    ASSERT_EQ(stored.SubItemCount(), 1);
    EXPECT_EQ(Utf8(stored.SubItem(0)->name), "List");

    // Another window of the same id takes it all back; sub-controls are found whatever the letter case.
    auto again = MakeEditor(0, 0, 200, 100);
    auto* list = new Remembering(again.get(), "list", 0);
    EXPECT_EQ(again->LoadStateFile(), 0);
    EXPECT_EQ(again->x, 100);
    EXPECT_EQ(again->y, 120);
    EXPECT_EQ(again->width, 400);
    EXPECT_EQ(again->height, 300);
    EXPECT_TRUE(again->GetFlag(NControlFlag::Collapsed));
    EXPECT_TRUE(again->GetFlag(NControlFlag::PlacementRestored));
    EXPECT_TRUE(again->captionButtons[0]->IsSwitched());
    EXPECT_TRUE(again->captionButtons[0]->switched.assigned);
    EXPECT_EQ(list->value, 7);
    NRect native;
    session.System().GetRect(native, again.get());
    EXPECT_EQ(native.left, 100);
    EXPECT_EQ(native.bottom, 120 + 300 - 1);

    // Maximized: the flag and no size; restored again: the size and no flag.
    session.System().Maximize(editor.get());
    editor->SaveStateFile();
    NXMLItem::LoadFromFile(stored, PathOf("Editor.winstate"));
    EXPECT_EQ(Attribute(stored, "maximized"), 1);
    EXPECT_EQ(Attribute(stored, "windowsizex"), -12345);
    auto third = MakeEditor(0, 0, 200, 100);
    third->LoadStateFile();
    bool maximized = false;
    session.System().IsMaximized(third.get(), maximized);
    EXPECT_TRUE(maximized);
    session.System().Restore(editor.get());
    editor->SaveStateFile();
    NXMLItem::LoadFromFile(stored, PathOf("Editor.winstate"));
    EXPECT_EQ(Attribute(stored, "maximized"), -12345);
    EXPECT_EQ(Attribute(stored, "windowsizex"), editor->width);
}

// Stored placements on the 1920 x 1080 monitor whose work area is 0, 0, 1919, 1039.
TEST_F(StateFiles, PlacementIsBoundedToTheWorkArea) {
    struct Case {
        const char* name;
        const char *x, *y, *w, *h;  // null: not stored
        int32_t ex, ey, ew, eh;     // the window was at 50, 60, 200 x 100
    } cases[] = {
        {"inside", "300", "200", "400", "300", 300, 200, 400, 300},
        {"-5000 ignored", "-5000", "100", "400", "300", 50, 60, 200, 100},
        {"right edge moved back", "1800", "100", "400", "300", 1520, 100, 400, 300},
        {"bottom edge moved back", "100", "900", "400", "300", 100, 740, 400, 300},
        {"wider than the work area", "100", "100", "3000", "300", 0, 100, 1920, 300},
        {"left of the work area", "-100", "-50", "400", "300", 0, 0, 400, 300},
        {"huge values", "2147483000", "0", "2147483000", "300", 50, 60, 200, 100},
        {"sizes 0 and below", "100", "100", "0", "-7", 100, 100, 150, 80},
        {"no position", nullptr, nullptr, "400", "300", 50, 60, 200, 100},
        {"position only", "10", "20", nullptr, nullptr, 10, 20, 200, 100},
    };
    for (const Case& k : cases) {
        auto window = MakeEditor(50, 60, 200, 100);
        window->minimalWidth = 150;
        window->minimalHeight = 80;
        window->SetFlag(NControlFlag::MinimalSizeDetected);
        NXMLItem state("ControlState");
        const char* names[] = {"windowposx", "windowposy", "windowsizex", "windowsizey"};
        const char* values[] = {k.x, k.y, k.w, k.h};
        for (int32_t i = 0; i < 4; ++i)
            if (values[i] != nullptr) state.SetAttribute(names[i], values[i]);
        window->LoadState(&state);
        EXPECT_EQ(window->x, k.ex) << k.name;
        EXPECT_EQ(window->y, k.ey) << k.name;
        EXPECT_EQ(window->width, k.ew) << k.name;
        EXPECT_EQ(window->height, k.eh) << k.name;
        NRect native;
        session.System().GetRect(native, window.get());
        EXPECT_EQ(native.left, k.ex) << k.name;
        EXPECT_EQ(native.right, k.ex + k.ew - 1) << k.name;
    }
}

TEST_F(StateFiles, WrittenWhenClosedUnlessCancelledAndConfirmedOnly) {
    struct Case {
        bool confirmedOnly;
        int32_t result;
        bool written;
    } cases[] = {{true, 2, false}, {true, 1, true}, {false, 2, true}};
    for (const Case& k : cases) {
        if (NFile::Exists(PathOf("Dialog.winstate"))) NFile::Delete(PathOf("Dialog.winstate"));
        auto dialog = NGuiTestSupport::MakeWindow("Dialog", 10, 10, 120, 80);
        dialog->SetFlag(NControlFlag::SaveStateAutomatically);
        dialog->SetFlag(NControlFlag::SaveWindowPosition);
        dialog->SetFlag(NControlFlag::SaveOnlyWhenConfirmed, k.confirmedOnly);
        NControl* shown = dialog.get();
        NGuiTestSupport::Script script(session.System(), {[&] { NWindow::Close(shown, k.result); }});
        EXPECT_EQ(dialog->ShowModal(nullptr), k.result);
        EXPECT_EQ(NFile::Exists(PathOf("Dialog.winstate")), k.written) << k.confirmedOnly << " " << k.result;
    }

    // A window shown without a loop writes when it is closed, and reads its file when shown again.
    auto tool = NGuiTestSupport::MakeWindow("Tool", 30, 40, 120, 80);
    tool->SetFlag(NControlFlag::SaveStateAutomatically);
    tool->SetFlag(NControlFlag::SaveWindowPosition);
    tool->Show(nullptr);
    NWindow::Close(tool.get(), 1);
    EXPECT_TRUE(NFile::Exists(PathOf("Tool.winstate")));
    auto later = NGuiTestSupport::MakeWindow("Tool", 500, 500, 120, 80);
    later->SetFlag(NControlFlag::SaveStateAutomatically);
    later->SetFlag(NControlFlag::SaveWindowPosition);
    later->SetFlag(NControlFlag::MoveToScreenCentre);
    later->Show(nullptr);
    EXPECT_EQ(later->x, 30);
    EXPECT_EQ(later->y, 40);
    NWindow::Close(later.get(), 1);
}

// A window that moves its owner when it is told it is hidden.
class MovesOwnerWhenHidden : public NWindow {
public:
    using NWindow::NWindow;
    int32_t OnEvent(NSystemEvent* event) override {
        if (event->type == NSystemEvent::Hidden && ownerWindow != nullptr) ownerWindow->x = 300;
        return NWindow::OnEvent(event);
    }
};

TEST_F(StateFiles, AClosingWindowKeepsItsStateBeforeWhatItOwnsCloses) {
    for (bool modal : {false, true}) {
        if (NFile::Exists(PathOf("Owner.winstate"))) NFile::Delete(PathOf("Owner.winstate"));
        auto owner = NGuiTestSupport::MakeWindow("Owner", 30, 40, 120, 80);
        owner->SetFlag(NControlFlag::SaveStateAutomatically);
        owner->SetFlag(NControlFlag::SaveWindowPosition);
        auto owned = NGuiTestSupport::MakeWindow<MovesOwnerWhenHidden>("Owned", 200, 40, 80, 60, owner.get());
        NControl* shownOwner = owner.get();
        if (modal) {
            NGuiTestSupport::Script script(session.System(),
                                           {[&] { owned->Show(shownOwner); }, [&] { NWindow::Close(shownOwner, 1); }});
            owner->ShowModal(nullptr);
        } else {
            owner->Show(nullptr);
            owned->Show(owner.get());
            NWindow::Close(owner.get(), 1);
        }
        // The move the owned window's closing makes comes after the owner's state was written.
        EXPECT_EQ(owner->x, 300) << modal;
        auto later = NGuiTestSupport::MakeWindow("Owner", 500, 500, 120, 80);
        later->SetFlag(NControlFlag::SaveStateAutomatically);
        later->SetFlag(NControlFlag::SaveWindowPosition);
        later->Show(nullptr);
        EXPECT_EQ(later->x, 30) << modal;
        NWindow::Close(later.get(), 1);
    }
}

TEST_F(StateFiles, AFailedWriteLeavesThePreviousFile) {
    auto editor = MakeEditor(100, 120, 400, 300);
    new Remembering(editor.get(), "List", 7);
    editor->SaveStateFile();
    const std::string before = Bytes(PathOf("Editor.winstate"));
    ASSERT_FALSE(before.empty());

    // A sub-control without an id cannot be written: the save fails half way.
    auto* nameless = new Remembering(editor.get(), "x", 3);
    nameless->id = NString();
    editor->x = 700;
    editor->SaveStateFile();
    EXPECT_EQ(Bytes(PathOf("Editor.winstate")), before);
    EXPECT_EQ(Listing(), "Editor.winstate|");

    // Ids that could name a file outside the folder get none.
    for (const char* id : {"../Escape", "a/b", "a\\b", "c:x", "..", "x..y"}) {
        auto window = NGuiTestSupport::MakeWindow(id, 0, 0, 50, 50);
        window->SetFlag(NControlFlag::SaveWindowPosition);
        NString path("unchanged");
        EXPECT_FALSE(window->GetStateFilePath(path)) << id;
        EXPECT_TRUE(path.IsEmpty()) << id;
        window->SaveStateFile();
        EXPECT_EQ(window->LoadStateFile(), 1) << id;
    }
    EXPECT_EQ(Listing(), "Editor.winstate|");
    EXPECT_FALSE(NFile::Exists(CombinePaths(NFile::GetSystemPath(15), NString("Escape.winstate"))));
}

TEST_F(StateFiles, XmllintAcceptsTheFile) {
    if (!NXMLTestSupport::CanRun("xmllint --version")) GTEST_SKIP() << NXMLTestSupport::ToolOutOfReach("xmllint");
    auto editor = MakeEditor(100, 120, 400, 300);
    editor->captionButtons[0]->SetSwitched(true);
    auto* panel = new Remembering(editor.get(), "Panel", 4);
    panel->SetFlag(NControlFlag::SaveSubControlState);
    new Remembering(panel, "Inner", 9);
    editor->SaveStateFile();
    const std::string command = "xmllint --noout \"" + Utf8(PathOf("Editor.winstate")) + "\" 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << Bytes(PathOf("Editor.winstate"));
}
