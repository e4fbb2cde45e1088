#include "gui/help/NControlHelpPage.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/help/NHelpTestSupport.h"
#include "gui/help/NStringPairHashMap.h"
#include "gui/style/NTestStyle.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"

using NHelpTestSupport::PassesPngcheck;
using NStringTestSupport::Utf8;

namespace {

// A control that describes its kind as the control classes do.
class KindControl : public NControl {
public:
    KindControl(NControl* parent, const NString& id) : NControl(parent, id) {}
    void GetHelpInfo(NXMLItem& info) override {
        NControl::GetHelpInfo(info);
        info.SetAttribute(NString("controlname"), NString("Button"));
        info.SetAttribute(NString("control"), NString("Buttons <control>act</control> when pressed."));
        info.AddSubItem(NString("controlitem"))->text = NString("Click it.<p>");
        info.AddSubItem(NString("other"))->text = NString("not listed");
        info.AddSubItem(NString("ControlItem"))->text = NString("Or press Space.");
    }
};

// Shows every caption button with one control of the window, as a style shows them in the caption bar.
class CaptionStyle : public NTestStyle {
public:
    NControl* GetItemControl(NControl*, NCaptionButton*, const NBitmap&) override { return buttonControl; }
    NControl* buttonControl = nullptr;
};

std::string Read(NMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.Block()->data), size_t(stream.GetSize()));
}

class NControlHelpPageTest : public NHelpTestSupport::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        images = CombinePaths(root, NString("images"));
        NFile::CreatePath(images);
    }

    // Shows the window, paints it and writes its page.
    void WritePage(NGuiTestSupport::Session& session, NControl* window, NControl* owner, NMemoryStream& page,
                   NStringPairHashMap& types) {
        window->Show(owner);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        NBitmap picture;
        ASSERT_TRUE(session.System().CaptureWindowBitmap(window, picture));
        ASSERT_FALSE(picture.IsEmpty());
        WriteControlHelpPage(window, page, picture, images, types);
    }

    NString images;
};

}  // namespace

// A main window with a caption button, two controls of one kind, a small panel, a control left out of the
// help (with a child that has help) and a hidden one.
TEST_F(NControlHelpPageTest, WindowTree) {
    auto* style = new CaptionStyle;
    NGuiTestSupport::Session session(style);
    auto window = NGuiTestSupport::MakeWindow("Main", 0, 0, 80, 60);
    auto* gain = NGuiTestSupport::AddChild<KindControl>(window.get(), "gain", 2, 2, 20, 10);
    gain->controlType = NControlType::Button;
    gain->SetHelp("<name>Gain <img icon=up></name> sets the level: drag <IMG ICON=up align=center> up.");
    auto* pan = NGuiTestSupport::AddChild<KindControl>(window.get(), "pan", 24, 2, 20, 10);
    pan->controlType = NControlType::Button;
    pan->SetHelp("Balance & width <b>between</b> the <cred>sides</cred>.");
    auto* box = NGuiTestSupport::AddChild<NPanel>(window.get(), "box", 2, 14, 7, 7);
    auto* left = NGuiTestSupport::AddChild(window.get(), "left", 10, 14, 10, 10);
    left->SetFlag(NControlFlag::IncludedInHelp, false);
    NGuiTestSupport::AddChild(left, "inner", 0, 0, 5, 5)->SetHelp("<name>Inner</name> text");
    auto* hidden = NGuiTestSupport::AddChild(window.get(), "hidden", 30, 14, 10, 10);
    hidden->SetHelp("<name>Hidden</name>");
    hidden->SetFlag(NControlFlag::Visible, false);
    auto* bar = NGuiTestSupport::AddChild(window.get(), "bar", 50, 14, 12, 12);
    bar->SetFlag(NControlFlag::PassThrough);
    bar->SetHelp("<name>Bar</name>");
    style->buttonControl = bar;
    auto* reset = new NCaptionButton;
    reset->flags = NCaptionButton::Shown;
    reset->id = NString("Reset");
    reset->help = NString("<name>Reset</name> puts <value>all</value> back.");
    window->InsertCaptionButton(0, reset);
    auto* lock = new NCaptionButton;
    lock->flags = NCaptionButton::Shown;
    lock->id = NString("Lock");
    lock->help = NString("<name>Lock <img icon=up></name> keeps it.");
    window->InsertCaptionButton(1, lock);
    auto* silent = new NCaptionButton;
    silent->flags = NCaptionButton::Shown;
    silent->help = NString("No name, no section.");
    window->InsertCaptionButton(2, silent);
    auto* off = new NCaptionButton;
    off->flags &= uint16_t(~NCaptionButton::Shown);
    off->help = NString("<name>Off</name> hidden.");
    window->InsertCaptionButton(3, off);
    ASSERT_EQ(box->controlType, NControlType::Panel);

    NMemoryStream page;
    NStringPairHashMap types;
    WritePage(session, window.get(), nullptr, page, types);

    const std::string expected =
        // The window: no name, so its id, as a first-level heading with its picture.
        "\n\n<h1>Main</h1>\n<img src=\"images/Main.png\" align=\"center\" />\n"
        // Its caption button with a name; the one without a name and the hidden one write nothing.
        "\n\n<h3><img src=\"images/Main_bar.png\" />\nReset</h3>\n<p>\n"
        "<span class=\"name\">Reset</span> puts <span class=\"value\">all</span> back.\n</p>"
        // One whose name holds a picture: the plain heading, after one line break.
        "\n<h3>Lock <img src=\"images/Main_bar0.png\" /></h3>\n\n<p>\n"
        "<span class=\"name\">Lock the</span> keeps it.\n</p>"
        // An inline icon in the title shows the picture; in the text it reads "the".
        "\n\n<h3>Gain <img src=\"images/Main_gain.png\" /></h3>\n<p>\n"
        "<span class=\"name\">Gain the</span> sets the level: drag the up.\n</p>"
        // Without a name: the small heading with the picture and an empty title; not escaped.
        "\n\n<h3><img src=\"images/Main_pan.png\" />\n</h3>\n<p>\n"
        "Balance & width <b>between</b> the <span class=\"cred\">sides</span>.\n</p>"
        // A panel smaller than 8 pixels gets the small heading.
        "\n\n<h3><img src=\"images/Main_box.png\" />\n</h3>";
    const std::string written = Read(page);
    EXPECT_EQ(written, expected);

    // The kind is entered once, with its own picture in the "controls" folder.
    ASSERT_EQ(types.Count(), 1);
    const NAttribute* kind = types.Find(NString("BUTTON"));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(Utf8(kind->value),
              "<h2>Button</h2>\n\n<img src=\"images/controls/Main_gain.png\" align=\"center\" />\n\n"
              "<div class=\"controltypeinfo\">Buttons <span class=\"control\">act</span> when pressed.</div>"
              "<ul><li>Click it.<br /></li><li>Or press Space.</li></ul>");

    // Every picture named exists and is sound.
    std::vector<std::string> names = NHelpTestSupport::PagePictures(written);
    names.push_back("controls/Main_gain.png");
    for (const std::string& name : names) {
        const NString path = CombinePaths(images, NString::CopyText(name.c_str()));
        EXPECT_TRUE(NFile::Exists(path)) << name;
        EXPECT_TRUE(PassesPngcheck(path)) << name;
    }
    EXPECT_FALSE(NFile::Exists(CombinePaths(images, NString("Main_left.png"))));
}

// A dialog (a window with an owner) enters no kinds; a control without help that is not large writes no
// section but its children are visited; a picture is written once however often the page names it; a help
// provider is headed like a panel.
TEST_F(NControlHelpPageTest, DialogAndPlainControls) {
    NGuiTestSupport::Session session(new NTestStyle);
    auto owner = NGuiTestSupport::MakeWindow("Owner", 0, 0, 40, 40);
    auto dialog = NGuiTestSupport::MakeWindow("Dialog", 0, 0, 60, 40, owner.get());
    dialog->SetHelp("<name><img icon=ok> Settings</name> of <img icon=ok>");
    auto* plain = NGuiTestSupport::AddChild<KindControl>(dialog.get(), "plain", 2, 2, 20, 10);
    plain->controlType = NControlType::Button;
    NGuiTestSupport::AddChild(plain, "inner", 0, 0, 5, 5)->SetHelp("<name>Inner</name>");
    auto* provider = NGuiTestSupport::AddChild(dialog.get(), "provider", 2, 14, 20, 10);
    provider->controlType = NControlType::Button;
    provider->SetFlag(NControlFlag::HelpProvider);
    provider->SetHelp("<name>Provider</name> x");

    NMemoryStream page;
    NStringPairHashMap types;
    WritePage(session, dialog.get(), NWindow::KeepOwner, page, types);
    EXPECT_EQ(
        Read(page),
        "\n\n<h1><img src=\"images/Dialog.png\" /> Settings</h1>\n<img src=\"images/Dialog.png\" align=\"center\" />\n"
        "\n<p>\n<span class=\"name\">the Settings</span> of the\n</p>"
        "\n\n<h3><img src=\"images/Dialog_plain_inner.png\" />\nInner</h3>\n<p>\n"
        "<span class=\"name\">Inner</span>\n</p>"
        // A help provider gets the large heading, as a panel does.
        "\n\n<h2>Provider</h2>\n<img src=\"images/Dialog_provider.png\" align=\"center\" />\n"
        "\n<p>\n<span class=\"name\">Provider</span> x\n</p>");
    EXPECT_EQ(types.Count(), 0);
    EXPECT_FALSE(NFile::Exists(CombinePaths(images, NString("Dialog0.png"))));
}

// A plug-in editor's page is headed with the name of the module the root was made for, not with its own name;
// any other window keeps its own.
TEST_F(NControlHelpPageTest, AnEditorIsHeadedWithTheRootsModuleName) {
    struct Case {
        bool editor;
        const char* moduleName;
        const char* heading;
        const char* id = "Main";
    };
    const Case cases[] = {
        {false, "Quindrel", "<h1>Settings</h1>"},
        {true, "Quindrel", "<h1>Quindrel</h1>"},
        // Without a module's name an editor falls back to its id, as an unnamed window does.
        {true, "", "<h1>Main</h1>"},
        // Names and ids are plain text, never markup.
        {true, "A <b> & \"C\"", "<h1>A &lt;b&gt; &amp; &quot;C&quot;</h1>"},
        {true, "", "<h1>&lt;x&gt; &amp; y</h1>", "<x> & y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.editor ? "editor, " : "plain window, ") + c.moduleName);
        NGuiTestSupport::Session session(new NTestStyle);
        session.Root().moduleName = NString(c.moduleName);
        auto window = NGuiTestSupport::MakeWindow(c.id, 0, 0, 60, 40);
        window->SetFlag(NControlFlag::PluginEditor, c.editor);
        window->SetHelp("<name>Settings</name> of the effect");
        NMemoryStream page;
        NStringPairHashMap types;
        WritePage(session, window.get(), nullptr, page, types);
        const std::string written = Read(page);
        EXPECT_EQ(written.substr(0, written.find('\n', 2)), std::string("\n\n") + c.heading) << written;
    }
}

// Lookups ignore case and keep each bucket sorted; Clear empties the map and drops the owned object.
TEST(NStringPairHashMap, FindInsertClear) {
    NStringPairHashMap map;
    const char* const names[] = {"Knob", "button", "Edit", "list box", "Tracker", "a", "B", "menu"};
    for (const char* name : names) {
        ASSERT_EQ(map.Find(NString(name)), nullptr);
        map.Insert(NString(name), NString(name) + NString("!"));
    }
    EXPECT_EQ(map.Count(), 8);
    for (const char* name : names) {
        const NAttribute* pair = map.Find(NString(name));
        ASSERT_NE(pair, nullptr) << name;
        EXPECT_EQ(Utf8(pair->value), std::string(name) + "!");
    }
    EXPECT_NE(map.Find(NString("KNOB")), nullptr);
    for (int32_t b = 0; b < NStringPairHashMap::BucketCount; ++b) {
        const NList<NAttribute>& bucket = map.Bucket(b);
        for (int32_t i = 1; i < bucket.Count(); ++i) EXPECT_LT(bucket[i - 1].name.CompareNoCase(bucket[i].name), 0);
    }
    map.ownedObject = std::make_unique<NObject>();
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.ownedObject, nullptr);
    EXPECT_EQ(map.Find(NString("Knob")), nullptr);
}
