#include "setup/app/NSetupBuiltinResources.h"

#include <gtest/gtest.h>

#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "gui/windows/NWindows.h"
#include "setup/app/NSetupApplication.h"
#include "streams/resources/NResourceLibrary.h"
#include "streams/xml/NXMLItem.h"
#include "styles/textured/NTexturedStyle.h"

// The block is registered at load time: a new module reads it as its built-in resources, the style library
// "nstyle" (compressed, at the start of the data) and the external update picture.
TEST(NSetupBuiltinResources, TheModuleReadsTheRegisteredBlock) {
    NSetupApplication application;
    application.LoadBuiltInResources();
    NXMLItem& index = application.resources.Index();
    EXPECT_EQ(NStringTestSupport::Utf8(index.name), "solution");
    ASSERT_TRUE(index.HasSubItem(NString("resources")));
    NXMLItem* resources = index.GetOrAddSubItem(NString("resources"));
    ASSERT_EQ(resources->SubItemCount(), 2);
    NXMLItem* style = resources->SubItem(0);
    EXPECT_EQ(NStringTestSupport::Utf8(style->GetAttributeOrDefault(NString("id"), NString())), "nstyle");
    EXPECT_EQ(NStringTestSupport::Utf8(style->GetAttributeOrDefault(NString("offset"), NString())), "0");
    NXMLItem* external = resources->SubItem(1);
    EXPECT_EQ(NStringTestSupport::Utf8(external->name), "external");
    EXPECT_EQ(NStringTestSupport::Utf8(external->GetAttributeOrDefault(NString("id"), NString())), "updatetopimage");
    EXPECT_EQ(NStringTestSupport::Utf8(external->GetAttributeOrDefault(NString("file"), NString())), "updatetop.tga");

    // The style library inside reads whole.
    NResourceEntry& entry = application.resources.GetResource(NString("nstyle"));
    EXPECT_NE(entry.compressed, 0);
    NResourceLibrary library;
    library.Load(entry.OpenForReading());
    EXPECT_TRUE(library.Index().HasSubItem(NString("button")));
}

// The program's GUI start-up finds its style in the block: no "nstyle.nrf" beside the program or in the
// current folder is needed.
TEST(NSetupBuiltinResources, TheGuiStartsWithTheBuiltInStyle) {
    ASSERT_EQ(NWindows::Root(), nullptr);
    NSetupApplication application;
    application.LoadBuiltInResources();
    application.path = CombinePaths(NString("/qd-no-such-folder"), NString("setup.exe"));
    SetupApplicationHooks().startGui(application);
    NWindows* root = NWindows::Root();
    ASSERT_NE(root, nullptr);
    auto* style = dynamic_cast<NTexturedStyle*>(root->DefaultStyle());
    ASSERT_NE(style, nullptr);
    EXPECT_TRUE(style->IsDefinitionLoaded());
    EXPECT_GT(style->GetTables().button.element.looks[NTexturedStyle::Normal].cornerSize, 0) << "the product's button";
    EXPECT_EQ(application.ownsWindowSystem, 1);
    delete root;
    NWindows::SetRoot(nullptr);
    application.ownsWindowSystem = 0;
    NBaseStyle::SetModuleSourceReader(nullptr);
}
