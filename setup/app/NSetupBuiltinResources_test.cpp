#include "setup/app/NSetupBuiltinResources.h"

#include <gtest/gtest.h>

#include "core/text/NStringTestSupport.h"
#include "setup/app/NSetupApplication.h"
#include "streams/xml/NXMLItem.h"

// The block is registered at load time: a new module reads it as its built-in resources.
TEST(NSetupBuiltinResources, TheModuleReadsTheRegisteredBlock) {
    NSetupApplication application;
    application.LoadBuiltInResources();
    NXMLItem& index = application.resources.Index();
    EXPECT_EQ(NStringTestSupport::Utf8(index.name), "solution");
    ASSERT_TRUE(index.HasSubItem(NString("resources")));
    NXMLItem* resources = index.GetOrAddSubItem(NString("resources"));
    ASSERT_EQ(resources->SubItemCount(), 1);
    NXMLItem* external = resources->SubItem(0);
    EXPECT_EQ(NStringTestSupport::Utf8(external->name), "external");
    EXPECT_EQ(NStringTestSupport::Utf8(external->GetAttributeOrDefault(NString("id"), NString())), "updatetopimage");
    EXPECT_EQ(NStringTestSupport::Utf8(external->GetAttributeOrDefault(NString("file"), NString())), "updatetop.tga");
    EXPECT_GT(SetupBuiltInResourceBlockSize(), 12);
}
