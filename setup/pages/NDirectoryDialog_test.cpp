// The folder chooser on the off-screen window system: its parts, and the modal result and chosen path of
// each way of leaving it.

#include "setup/pages/NDirectoryDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/menus/NMenu.h"  // completes the tree's drive menu holder
#include "controls/trees/NDirectoryTreeControl.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "setup/pages/NSetupPagesTestSupport.h"

namespace {

using namespace NGuiTestSupport;
using namespace NSetupPagesTestSupport;

class DirectoryDialogs : public ::testing::Test {
protected:
    DirectoryDialogs() : session(new NTestStyle), system(session.System()) {
        NFile::CreatePath(folder.At("a/b"));
        NFile::CreatePath(folder.At("c"));
    }

    Session session;
    NWindowSystemOffscreen& system;
    TempFolder folder;
};

TEST_F(DirectoryDialogs, HoldsATreeItsButtonsAndAnEmptyCustomArea) {
    NDirectoryDialog dialog(NString("dirs"), NString("Pick"), folder.path, true);
    EXPECT_EQ(Utf8(dialog.caption), "Pick");
    ASSERT_NE(dialog.tree, nullptr);
    EXPECT_EQ(FindById(&dialog, "tree"), dialog.tree);
    EXPECT_EQ(dialog.tree->GetRootPath(), folder.path);
    EXPECT_EQ(dialog.tree->minimalClientWidth, 300);
    EXPECT_EQ(dialog.tree->minimalClientHeight, 300);
    for (const char* id : {"create", "rename", "delete"}) EXPECT_NE(FindById(&dialog, id), nullptr) << id;
    // A folder root: no system-folder row.
    EXPECT_EQ(FindById(&dialog, "Drives"), nullptr);
    ASSERT_NE(dialog.custom, nullptr);
    EXPECT_EQ(FindById(&dialog, "custom"), dialog.custom);
    EXPECT_TRUE(dialog.custom->children.IsEmpty());
    ASSERT_NE(dialog.buttons.ok, nullptr);
    ASSERT_NE(dialog.buttons.cancel, nullptr);
    EXPECT_EQ(Utf8(dialog.buttons.ok->id), "okbutton");
    EXPECT_EQ(Utf8(dialog.buttons.cancel->id), "cancelbutton");

    NDirectoryDialog bare(NString(), NString("Pick"), folder.path, false);
    EXPECT_EQ(bare.buttons.ok, nullptr);
    EXPECT_EQ(bare.buttons.cancel, nullptr);
    EXPECT_EQ(FindById(&bare, "okbutton"), nullptr);
}

TEST_F(DirectoryDialogs, TheWholeMachineAddsTheSystemFolderRow) {
    NDirectoryDialog dialog(NString(), NString("Pick"), NString(), true);
    EXPECT_TRUE(dialog.tree->GetRootPath().IsEmpty());
    for (const char* id : {"create", "rename", "delete", "Drives"}) EXPECT_NE(FindById(&dialog, id), nullptr) << id;
}

TEST_F(DirectoryDialogs, ResultAndPathOfEachWayOut) {
    enum class Leave { Ok, Cancel, CloseBox };
    struct Case {
        const char* name;
        const char* select;  // relative to the root; null: nothing selected
        Leave leave;
        int32_t result;
        const char* path;  // the chosen path, relative to the root ("" the root)
    };
    const Case cases[] = {
        {"ok on a chosen folder", "a/b", Leave::Ok, 1, "a/b"},
        {"ok without a choice", nullptr, Leave::Ok, 1, ""},
        {"cancel", "c", Leave::Cancel, 2, "c"},
        {"system close: the loop ends with its result unchanged", "c", Leave::CloseBox, 0, "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system.AdvanceClock(1000);  // no click pairs up with the last case's into a double click
        NDirectoryDialog dialog(NString(), NString("Pick"), folder.path, true);
        if (c.select != nullptr) SelectPathInTree(*dialog.tree, folder.At(c.select), false);
        Script<NWindowSystemOffscreen> script(system, {[&] {
                                                  switch (c.leave) {
                                                  case Leave::Ok: ClickOn(system, dialog.buttons.ok); break;
                                                  case Leave::Cancel: ClickOn(system, dialog.buttons.cancel); break;
                                                  case Leave::CloseBox: system.InjectClose(&dialog); break;
                                                  }
                                              }});
        const int32_t result = dialog.ShowModal(nullptr);
        EXPECT_EQ(script.Done(), 1u);
        EXPECT_EQ(result, c.result);
        const NString expected = *c.path == 0 ? folder.path : folder.At(c.path);
        EXPECT_EQ(Utf8(dialog.GetSelectedPath()), Utf8(expected));
    }
}

}  // namespace
