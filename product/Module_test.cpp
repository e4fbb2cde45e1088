// The plug-in's module object: its class, name, documentation folder and extra documentation texts.

#include "product/Module.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/NStringTestSupport.h"
#include "hosts/module/NModuleProtocol.h"
#include "editor/settings/NChannelModeHelp.h"
#include "gui/control/NControl.h"

namespace {

using NStringTestSupport::Utf8;

class ProductModule : public ::testing::Test {
protected:
    void SetUp() override {
        DestroyModuleInstance();
        RegisterProductModule();
    }
    void TearDown() override {
        DestroyModuleInstance();
        SetModuleFactory(nullptr);
    }
};

std::string DocumentationFiles() {
    std::string names;
    const NStringList& files = ExtraDocumentationFiles();
    for (int32_t i = 0; i < files.Count(); ++i) {
        if (i > 0) names += ',';
        names += Utf8(files[i]);
    }
    return names;
}

TEST_F(ProductModule, CreatedNamedAndInitialisedOnce) {
    EnsureModuleCreated();
    auto* module = dynamic_cast<Module*>(GetModule());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Utf8(module->name), "Orvendel Quindrel") << "not named after its file";
    EXPECT_EQ(Utf8(module->documentationFolder), "DocEffects");
    EXPECT_EQ(module->reserved, 0);
    EXPECT_EQ(DocumentationFiles(), "GENDOC_LFO.txt,GENDOC_MULTIPARAM.txt,GENDOC_MIDI.txt");
    EXPECT_TRUE(NControl::CloseWhenDeactivatedDefault.load()) << "the editor's modal windows end when the host "
                                                                 "takes the activation";

    // A loading host arriving later gets the same module, neither renamed nor initialised again.
    NModuleRequest request{&NLibraryMemoryServices(), nullptr, "host/other.dll", 14, NString::LiteralFlag, {}};
    EXPECT_EQ(NLibraryDLLInitialize(&request), module);
    EXPECT_EQ(Utf8(module->name), "Orvendel Quindrel");

    // Destroying is idempotent; a module made again after the last instance went registers nothing
    // twice.
    DestroyModuleInstance();
    EXPECT_EQ(GetModule(), nullptr);
    DestroyModuleInstance();
    EnsureModuleCreated();
    ASSERT_NE(dynamic_cast<Module*>(GetModule()), nullptr);
    EXPECT_EQ(DocumentationFiles(), "GENDOC_LFO.txt,GENDOC_MULTIPARAM.txt,GENDOC_MIDI.txt");
}

TEST_F(ProductModule, NamedBeforeAHostsPathCouldNameIt) {
    NModuleRequest request{&NLibraryMemoryServices(), nullptr, "host/Quindrel64.dll", 19, NString::LiteralFlag, {}};
    NModule* module = NLibraryDLLInitialize(&request);
    ASSERT_NE(dynamic_cast<Module*>(module), nullptr);
    EXPECT_EQ(Utf8(module->name), "Orvendel Quindrel");
    EXPECT_EQ(SetModuleName(*module), 0);
}

TEST(ChannelModeHelp, MenuNamesAndHelpTexts) {
    const char* const names[] = {"Left + Right",       "Left",    "Right", "Mid", "Side", "Mid + Side",
                                 "Left + Right (neg)", "Surround"};
    for (int32_t mode = 0; mode < 8; ++mode) {
        EXPECT_EQ(Utf8(GetChannelModeMenuName(mode)), names[mode]);
        EXPECT_EQ(Utf8(GetChannelModeHelpText(mode)).rfind(std::string("<p><b>") + names[mode] + "</b><p>", 0), 0u);
    }
    EXPECT_EQ(Utf8(GetChannelModeHelpText(5)), "<p><b>Mid + Side</b><p>Processes mono & stereo contents separately.");
    EXPECT_EQ(Utf8(GetChannelModeHelpText(7)), "<p><b>Surround</b><p>Surround processing of up to 8 channels.");
    EXPECT_EQ(Utf8(GetChannelModeHelpText(8)), "");
    EXPECT_EQ(Utf8(GetChannelModeHelpText(-1)), "");
}

}  // namespace
