// The plug-in's GUI start-up on temporary folders: "Style.cfg" missing, damaged, valid or naming a path; the
// root made once and owned by the module; failures (also no installed style) answering false without a
// root; the built-in style library reached through the module; "Style.cfg" written back.

#include "product/NGuiStartup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/colors/NColorButton.h"
#include "controls/colors/NColorEditor.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NComboEdit.h"
#include "controls/edit/NEdit.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/lists/NListBox.h"
#include "controls/menus/NMenuBar.h"
#include "controls/meters/NVector2DEditor.h"
#include "controls/scrolling/NScrollBar.h"
#include "controls/scrolling/NZoomer.h"
#include "controls/tabs/NTabSet.h"
#include "controls/trees/NDirectoryTreeControl.h"
#include "controls/trees/NTreeControl.h"
#include "controls/values/NKnob.h"
#include "controls/values/NProgressBar.h"
#include "controls/values/NSwitcher.h"
#include "controls/values/NTracker.h"
#include "controls/views/NSplitter.h"
#include "dialogs/files/NFileListBox.h"
#include "dialogs/files/NFileSelector.h"
#include "dialogs/help/NControlHelp.h"
#include "dialogs/help/NDocumentationGenerator.h"
#include "product/Module.h"
#include "gui/control/NControlState.h"
#include "gui/help/NHelpTestSupport.h"
#include "gui/windows/NWindows.h"
#include "gui/control/NXmlLoader.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "hosts/module/gui/NWindowsModule.h"
#include "shapes/gui/NSignalGeneratorEditor.h"
#include "streams/NMemoryStream.h"
#include "styles/NBaseStyleTestSupport.h"
#include "styles/NStyleTestSupport.h"
#include "styles/textured/NTexturedStyle.h"

namespace {

namespace fs = std::filesystem;
using NStringTestSupport::Utf8;

std::string ReadBytes(const NString& path) {
    std::ifstream in(Utf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const NString& path, const std::string& bytes) { std::ofstream(Utf8(path), std::ios::binary) << bytes; }

NWindowSystem* Offscreen() { return new NWindowSystemOffscreen; }

std::vector<std::string> messages;
void Record(const NString& text) { messages.push_back(Utf8(text)); }

// A data folder and a styles folder holding the test style under two names; the process's root, the state
// folder and the module source reader are put back after each test.
class GuiStartup : public NHelpTestSupport::FolderTest {
protected:
    void SetUp() override {
        NBaseStyleTestSupport::UseTestFonts();
        FolderTest::SetUp();
        sources.dataFolder = CombinePaths(root, NString("data"));
        sources.stylesFolder = CombinePaths(root, NString("styles"));
        sources.makeWindowSystem = &Offscreen;
        NFile::CreatePath(sources.dataFolder);
        NFile::CreatePath(sources.stylesFolder);
        AddStyle("Default (light)");
        AddStyle("Blue");
    }
    void TearDown() override {
        if (NWindows* existing = NWindows::Root()) delete existing;
        NWindows::SetRoot(nullptr);
        NSetStateFileFolder(NString());
        NBaseStyle::SetModuleSourceReader(nullptr);
        FolderTest::TearDown();
    }
    void AddStyle(const char* name, const NString& folder = NString()) {
        WriteBytes(CombinePaths(folder.IsEmpty() ? sources.stylesFolder : folder, NString(name) + NString(".nrf")),
                   ReadBytes(NBaseStyleTestSupport::TestStylePath("TexturedTest")));
    }
    NString ConfigurationPath() const { return StyleConfigurationPath(sources.dataFolder); }
    NTexturedStyle* RootStyle() const {
        return NWindows::Root() != nullptr ? dynamic_cast<NTexturedStyle*>(NWindows::Root()->DefaultStyle()) : nullptr;
    }

    NGuiStartupSources sources;
};

TEST_F(GuiStartup, TheConfigurationFileSelectsTheStyleAndItsColours) {
    const char* const defaults[] = {"506B87FF", "0A09E8FF", "EDA50BDC", "1277E3A6"};
    const struct Case {
        const char* name;
        const char* file;  // null: no file
        const char* style;
        const char* colour1;
    } cases[] = {
        {"missing", nullptr, "Default (light)", defaults[1]},
        {"empty", "", "Default (light)", defaults[1]},
        {"not XML", "\x01\xFFgarbage", "Default (light)", defaults[1]},
        {"cut short", "<?xml version=\"1.0\"?>\n<StyleConfiguration Style=\"Blue\" maincolor1=\"11", "Default (light)",
         defaults[1]},
        {"valid", "<StyleConfiguration Style=\"Blue\" maincolor1=\"11223344\"/>", "Blue", "11223344"},
        // Only a plain name is looked up in the styles folder: a path falls back to the first style there.
        {"a path", "<StyleConfiguration Style=\"../evil\"/>", "Blue", nullptr},
    };
    AddStyle("evil", root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file != nullptr)
            WriteBytes(ConfigurationPath(), c.file);
        else if (NFile::Exists(ConfigurationPath()))
            NFile::Delete(ConfigurationPath());
        ASSERT_TRUE(InitializeNWindows(nullptr, sources));
        NTexturedStyle* style = RootStyle();
        ASSERT_NE(style, nullptr);
        EXPECT_TRUE(style->IsDefinitionLoaded());
        EXPECT_EQ(Utf8(style->styleName), c.style);
        if (c.colour1 != nullptr) {
            EXPECT_EQ(style->GetMainColor(1), NColor::FromHexString(NString(c.colour1)));
            if (c.colour1 == defaults[1]) {
                for (int32_t i : {0, 2, 3})
                    EXPECT_EQ(style->GetMainColor(i), NColor::FromHexString(NString(defaults[i])));
            }
        }
        delete NWindows::Root();
    }
}

TEST_F(GuiStartup, MadeOnceOwnedByTheModuleWithTheStateFilesInTheDataFolder) {
    {
        NWindowsModule module;
        module.name = NString("Orvendel Quindrel");
        ASSERT_TRUE(InitializeNWindows(&module, sources));
        NWindows* first = NWindows::Root();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->module, &module);
        // The GUI core heads an editor's help page with the module's name, which it reads from the root.
        EXPECT_EQ(Utf8(first->moduleName), "Orvendel Quindrel");
        EXPECT_EQ(module.ownsWindowSystem, 1);
        EXPECT_EQ(Utf8(NGetStateFileFolder()), Utf8(sources.dataFolder));
        // F1 reaches the context help, whose documentation pages go beside the data folder.
        EXPECT_NE(first->contextHelp, nullptr);
        EXPECT_EQ(Utf8(NControlHelp::ownDataPath), Utf8(sources.dataFolder));
        // The browser button writes the page with the module's extra documentation files.
        EXPECT_NE(NControlHelp::generateDocumentation, nullptr);
        EXPECT_EQ(NDocumentationGenerator::extraFiles, &ExtraDocumentationFiles());
        EXPECT_EQ(NTexturedStyle::documentationGenerator, &NDocumentationGenerator::OnCaptionHelp);
        // Caption bars get real buttons and definitions can name the controls.
        EXPECT_NE(NTexturedStyle::GetCaptionBarButtons(), nullptr);
        for (const char* element :
             {"button", "checkbox", "static", "scrollbar", "zoomer", "filelistbox", "signalgeneratoreditor"})
            EXPECT_NE(NControl::NXmlLoader::Find(NString(element)), nullptr) << element;

        // A second editor of the process finds the root: nothing is read or made again.
        NFile::Delete(CombinePaths(sources.stylesFolder, NString("Blue.nrf")));
        NFile::Delete(CombinePaths(sources.stylesFolder, NString("Default (light).nrf")));
        EXPECT_TRUE(InitializeNWindows(&module, sources));
        EXPECT_EQ(NWindows::Root(), first);
    }
    EXPECT_EQ(NWindows::Root(), nullptr) << "the module deletes the root it owns";
}

// After the GUI start-up a window definition can name every layout and control kind, each making its own
// class, with the plug-in's seams as it installs them.
TEST_F(GuiStartup, EveryElementNameOfADefinitionMakesItsClass) {
    NWindowsModule module;
    ASSERT_TRUE(InitializeNWindows(&module, sources));
    struct Case {
        const char* name;
        std::type_index made;
        bool layout;
    } const cases[] = {
        {"grid", typeid(NLayoutGrid), true},
        {"top", typeid(NLayoutTop), true},
        {"left", typeid(NLayoutLeft), true},
        {"right", typeid(NLayoutRight), true},
        {"bottom", typeid(NLayoutBottom), true},
        {"corner", typeid(NLayoutCorner), true},
        {"vertical", typeid(NLayoutVertical), true},
        {"horizontal", typeid(NLayoutHorizontal), true},
        {"overlay", typeid(NLayoutSwitch), true},
        {"occupyborder", typeid(NLayoutOccupyBorder), true},
        {"control", typeid(NControl), false},
        {"panel", typeid(NPanel), false},
        {"container", typeid(NContainer), false},
        {"static", typeid(NStatic), false},
        {"multilinestatic", typeid(NStaticMultiLine), false},
        {"button", typeid(NButton), false},
        {"repeaterbutton", typeid(NRepeaterButton), false},
        {"checkbox", typeid(NCheckBox), false},
        {"comboedit", typeid(NComboEdit), false},
        {"edit", typeid(NEdit), false},
        {"multilineedit", typeid(NMultiLineEdit), false},
        {"tabset", typeid(NTabSet), false},
        {"listbox", typeid(NListBox), false},
        {"treecontrol", typeid(NTreeControl), false},
        {"menubar", typeid(NMenuBar), false},
        {"progressbar", typeid(NProgressBar), false},
        {"scrollbar", typeid(NScrollBar), false},
        {"tracker", typeid(NTracker), false},
        {"rotator", typeid(NRotator), false},
        {"knob", typeid(NKnob), false},
        {"zoomer", typeid(NZoomer), false},
        {"splitter", typeid(NSplitter), false},
        {"switcher", typeid(NSwitcher), false},
        {"directorytree", typeid(NDirectoryTreeControl), false},
        {"coloreditor", typeid(NColorEditor), false},
        {"colorselectbutton", typeid(NColorSelectButton), false},
        {"filelistbox", typeid(NFileListBox), false},
        {"fileselector", typeid(NFileSelector), false},
        {"grapheditor", typeid(NGraphEditor), false},
        {"signalgeneratoreditor", typeid(NSignalGeneratorEditor), false},
        {"vector2deditor", typeid(NVector2DEditor), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NXMLItem definition(NString("window"));
        definition.AddSubItem(NString(c.name));
        auto window = std::make_unique<NWindow>(nullptr, NString("definition"));
        window->LoadFromXML(&definition);
        if (c.layout) {
            ASSERT_EQ(window->layouts.Count(), 1);
            EXPECT_EQ(std::type_index(typeid(*window->layouts[0])), c.made);
        } else {
            ASSERT_EQ(window->children.Count(), 1);
            EXPECT_EQ(std::type_index(typeid(*window->children[0])), c.made);
        }
    }
}

TEST_F(GuiStartup, FailuresAnswerFalseAndLeaveNoRoot) {
    const auto previous = SetDebugMessageSink(&Record);
    messages.clear();
    const struct Case {
        const char* name;
        std::function<void()> prepare;
        bool reported;
    } cases[] = {
        {"no style file", [&] { NFile::ForEachInTree(sources.stylesFolder, NFile::DeleteTreeEntry, 0, false); }, false},
        {"a damaged style file", [&] { WriteBytes(CombinePaths(sources.stylesFolder, NString("Blue.nrf")), "nrf?"); },
         false},
        {"another exception",
         [&] { sources.makeWindowSystem = []() -> NWindowSystem* { throw std::runtime_error("boom"); }; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NFile::CreatePath(sources.stylesFolder);
        AddStyle("Blue");
        WriteBytes(ConfigurationPath(), "<StyleConfiguration Style=\"Blue\"/>");
        sources.makeWindowSystem = &Offscreen;
        c.prepare();
        messages.clear();
        NWindowsModule module;
        EXPECT_FALSE(InitializeNWindows(&module, sources));
        EXPECT_EQ(NWindows::Root(), nullptr);
        EXPECT_EQ(module.ownsWindowSystem, 0);
        EXPECT_EQ(Utf8(NGetStateFileFolder()), "");
        EXPECT_EQ(messages, c.reported ? std::vector<std::string>{"SYSTEM EXCEPTION! "
                                                                  "NAudioPluginVSTAdapter::InitializeNWindows"}
                                       : std::vector<std::string>{});
    }
    SetDebugMessageSink(previous);
}

// A user without installed styles (no styles folder, or an empty one) gets no GUI, also where the module
// carries its built-in style beside its file: the start-up answers false, leaves no root and reports
// nothing (the failure is the style's own message, which the start-up drops).
TEST_F(GuiStartup, WithoutInstalledStylesNoRootIsMade) {
    WriteBytes(CombinePaths(root, NString("nstyle.nrf")),
               ReadBytes(NBaseStyleTestSupport::TestStylePath("TexturedTest")));
    WriteBytes(ConfigurationPath(), "<StyleConfiguration Style=\"Blue\" maincolor1=\"11223344\"/>");
    const auto previous = SetDebugMessageSink(&Record);
    for (const bool folderExists : {false, true}) {
        SCOPED_TRACE(folderExists ? "an empty styles folder" : "no styles folder");
        if (NFile::Exists(sources.stylesFolder))
            NFile::ForEachInTree(sources.stylesFolder, NFile::DeleteTreeEntry, 0, false);
        if (folderExists) NFile::CreatePath(sources.stylesFolder);
        messages.clear();
        NWindowsModule module;
        module.path = CombinePaths(root, NString("Quindrel.dll"));
        EXPECT_FALSE(InitializeNWindows(&module, sources));
        EXPECT_EQ(NWindows::Root(), nullptr);
        EXPECT_EQ(module.ownsWindowSystem, 0);
        EXPECT_EQ(messages, std::vector<std::string>{});
        if (NWindows* made = NWindows::Root()) delete made;
    }
    SetDebugMessageSink(previous);
}

// The built-in library ("nstyle" among the module's resources) reaches a style without a library through the
// module of its GUI root, once the start-up has installed the reader.
TEST_F(GuiStartup, TheBuiltInLibraryIsFoundThroughTheRootsModule) {
    NBaseStyle::ModuleSource none;
    ReadModuleStyleSource(nullptr, none);
    EXPECT_EQ(none.resources, nullptr);

    NWindowsModule module;
    module.path = CombinePaths(root, NString("Quindrel.dll"));
    {
        auto library = NStyleTestSupport::Library(
            {{"other", "x"}, {"nstyle", ReadBytes(NBaseStyleTestSupport::TestStylePath("TexturedTest")), true}});
        NMemoryStream bytes;
        library->Save(bytes);
        bytes.Seek(0, NStream::FromStart);
        module.resources.Load(bytes);
    }
    ASSERT_TRUE(InitializeNWindows(&module, sources));
    NBaseStyle::ModuleSource source;
    ReadModuleStyleSource(NWindows::Root(), source);
    EXPECT_EQ(source.resources, &module.resources);
    EXPECT_EQ(Utf8(source.modulePath), Utf8(module.path));

    NTexturedStyle builtIn;
    builtIn.LoadDefinition(NWindows::Root());
    EXPECT_TRUE(builtIn.IsDefinitionLoaded());
    EXPECT_EQ(builtIn.GetTables().button.element.looks[NTexturedStyle::Normal].color, (NColor{0xC0, 0x60, 0x20, 255}))
        << "the button face of the test style";
    delete NWindows::Root();
    module.ownsWindowSystem = 0;
}

// The style command's last step: the configuration written as one line of UTF-8 under "StyleConfiguration"
// and read back by the start-up as it was.
TEST_F(GuiStartup, TheSavedConfigurationIsReadBackAsItWas) {
    WriteBytes(ConfigurationPath(),
               "<StyleConfiguration Style=\"Blue\" maincolor0=\"00000000\" maincolor1=\"11111111\" "
               "maincolor2=\"A1B2C3D4\" maincolor3=\"33333333\" ResizeX=\"1.5\" ResizeY=\"0.9\"/>");
    ASSERT_TRUE(InitializeNWindows(nullptr, sources));
    NFile::Delete(ConfigurationPath());
    SaveStyleConfigurationFile(*RootStyle(), ConfigurationPath());

    const std::string written = ReadBytes(ConfigurationPath());
    EXPECT_NE(written.find("<StyleConfiguration "), std::string::npos) << written;
    EXPECT_EQ(written.find("\n "), std::string::npos) << "no indentation: " << written;
    EXPECT_NE(written.find("utf-8"), std::string::npos) << written;

    NStyleConfigurationItem read;
    LoadStyleConfigurationFile(ConfigurationPath(), read);
    EXPECT_EQ(Utf8(read.GetAttributeOrDefault(NString("Style"), NString())), "Blue");
    EXPECT_EQ(Utf8(read.GetAttributeOrDefault(NString("maincolor2"), NString())), "A1B2C3D4");
    EXPECT_DOUBLE_EQ(read.GetAttributeOrDefault(NString("ResizeX"), NString()).ToDouble(), 1.5);
    EXPECT_DOUBLE_EQ(read.GetAttributeOrDefault(NString("ResizeY"), NString()).ToDouble(), 0.9);

    // A folder that cannot be written to throws, for the command to end on.
    EXPECT_THROW(SaveStyleConfigurationFile(*RootStyle(), CombinePaths(root, NString("missing/Style.cfg"))),
                 NException);
}

}  // namespace
