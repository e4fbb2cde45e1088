// The context help and the viewer window on the off-screen window system: the document composed for a
// control (its own help, its parent's, its sub-controls', the usage section), what each request mode shows,
// the F1 key reaching it, and the browser button writing and opening the documentation page through
// replaceable writers. Each modal window is driven by a script that runs when its loop is idle.

#include "dialogs/help/NControlHelp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/scrolling/NScrollBar.h"
#include "controls/views/NScroller.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NFileExecute.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/help/NViewerWindow.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/help/NHelpTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/stml/NSTML.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

const std::string controlHelpTestHeader = NControlHelp::Header;
const std::string controlHelpTestSeparator = "<justify><s/></justify>";
const std::string controlHelpTestUsage =
    "<center invert=1 singleline=1><l2>General control usage</l2></center><tr><td><justify></justify>";
const std::string controlHelpTestMeaning = "<center invert=1 singleline=1><l2>Control meaning</l2></center>";
const std::string controlHelpTestHint =
    "<p/><p><i><cgreen>Move mouse cursor on a control and press F1 to get detailed info about it. If the F1 key "
    "is captured by another application, try using Ctrl+F1, Shift+F1 or another combination.</cgreen></i></p>";

// A control of a kind that describes its general usage.
struct ControlHelpTestKind : NControl {
    ControlHelpTestKind(NControl* parent, const NString& id, const char* usage, std::vector<const char*> items)
        : NControl(parent, id), usage(usage), items(std::move(items)) {}
    void GetHelpInfo(NXMLItem& info) override {
        NControl::GetHelpInfo(info);
        if (usage != nullptr) info.SetAttribute(NString("control"), NString(usage));
        for (const char* item : items)
            info.AddSubItem(NString(item[0] == 'C' ? "ControlItem" : "controlitem"))->text = NString(item);
    }
    const char* usage;
    std::vector<const char*> items;
};

std::vector<std::string> controlHelpTestOpened;
bool controlHelpTestOpenerAnswer = true;
bool ControlHelpTestOpener(const NString& address) {
    controlHelpTestOpened.push_back(Utf8(address));
    return controlHelpTestOpenerAnswer;
}

std::vector<std::pair<NControl*, std::string>> controlHelpTestWritten;
void ControlHelpTestWriter(NControl* owner, const NString& file) {
    controlHelpTestWritten.emplace_back(owner, Utf8(file));
}
void ControlHelpTestFailingWriter(NControl*, const NString&) { NThrowGeneral(NString("Could not write the page.")); }

class ControlHelp : public NHelpTestSupport::FolderTest {
protected:
    ControlHelp() : session(new NTestStyle), system(session.System()) {
        controlHelpTestOpened.clear();
        controlHelpTestWritten.clear();
        controlHelpTestOpenerAnswer = true;
        savedOpener = NFileExecute::SetOpener(&ControlHelpTestOpener);
    }
    ~ControlHelp() override {
        NFileExecute::SetOpener(savedOpener);
        NControlHelp::generateDocumentation = nullptr;
        NControlHelp::ownDataPath = NString();
    }

    // The window the running modal loop shows last.
    template <class T>
    T* Open() const {
        const NList<NControl*>& windows = session.Root().topLevelWindows;
        return windows.IsEmpty() ? nullptr : dynamic_cast<T*>(windows[windows.Count() - 1]);
    }
    void ClickOn(NControl* control) { Click(system, control->topWindow, control->windowX + 3, control->windowY + 3); }
    static std::string TextOf(NViewerWindow& window) { return Utf8(window.viewer->text->GetContent()->GetText()); }
    // Runs call with steps as the idle steps of the modal loops it opens; returns how many steps ran.
    size_t Run(const std::function<void()>& call, std::vector<std::function<void()>> steps) {
        system.AdvanceClock(1000);  // a click just after a window was hidden would be swallowed
        // A step that queues nothing itself still lets the loop come back for the next one.
        for (std::function<void()>& step : steps)
            step = [this, inner = std::move(step)] {
                inner();
                system.Wake();
            };
        Script script(system, std::move(steps));
        call();
        return script.Done();
    }
    // A step that presses a button of the open help window.
    std::function<void()> Press(const char* id) {
        return [this, id] {
            NViewerWindow* open = Open<NViewerWindow>();
            ASSERT_NE(open, nullptr);
            NButton* button = id == std::string("okbutton") ? open->buttonRow.ok : nullptr;
            for (NControl* c : open->children)
                if (Utf8(c->GetId()) == id) button = dynamic_cast<NButton*>(c);
            ASSERT_NE(button, nullptr);
            ClickOn(button);
            ASSERT_TRUE(Drain(system));
        };
    }

    Session session;
    NWindowSystemOffscreen& system;
    NFileExecute::Opener savedOpener = nullptr;
};

TEST_F(ControlHelp, ViewerWindowShowsTheContentAboveAnOkRow) {
    auto owner = MakeWindow(u"owner", 0, 0, 300, 200);
    const NSharedContent content = NContentData::CreateSharedFromText("Some text", 24);
    for (const char* title : {"", "Notes"}) {
        SCOPED_TRACE(title);
        NViewerWindow window(owner.get(), NString("notes"), content, NString(title), 1);
        EXPECT_EQ(Utf8(window.GetId()), "notes");
        EXPECT_EQ(Utf8(window.GetCaption()), *title == 0 ? "Information" : title);
        EXPECT_EQ(window.ownerWindow, owner.get());
        ASSERT_NE(window.viewer, nullptr);
        EXPECT_EQ(Utf8(window.viewer->GetId()), "viewer");
        EXPECT_EQ(window.viewer->controlType, NControlType::NoBackground);
        EXPECT_EQ(window.viewer->text->GetContent().Get(), content.Get());
        EXPECT_EQ(window.clientControl, window.viewer);
        ASSERT_NE(window.buttonRow.ok, nullptr);
        EXPECT_EQ(window.buttonRow.cancel, nullptr);
        EXPECT_EQ(Utf8(window.buttonRow.ok->GetId()), "okbutton");
    }
}

// The viewer window is as tall as its text needs: a text that fits leaves the vertical bar, which a viewer
// always shows, reset and disabled, and fills the view; a text taller than half the screen scrolls.
TEST_F(ControlHelp, ViewerWindowScrollsOnlyATextTallerThanItsView) {
    std::string paragraph;
    for (int32_t i = 0; i < 60; ++i) paragraph += "words ";
    std::string many;
    for (int32_t i = 0; i < 200; ++i) many += "A line of the text to read.\n";
    const struct Case {
        const char* name;
        std::string text;
        uint8_t textFlags;  // 16: one line only
        bool scrolls;
    } cases[] = {{"one line", "Quindrel splits the signal into bands.", 24, false},
                 {"a wrapped paragraph", paragraph, 8, false},
                 {"many lines", many, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NViewerWindow window(nullptr, NString("viewer"),
                             NContentData::CreateSharedFromText(c.text.c_str(), c.textFlags), NString("About"), 0);
        window.Show(nullptr);
        ASSERT_TRUE(Drain(system));
        NScroller* viewer = window.viewer;
        NScrollBar* bar = viewer->verticalBar;
        const int32_t view = viewer->clientRect.Height();
        const int32_t needed = viewer->container->minimalHeight;
        EXPECT_TRUE(bar->GetFlag(NControlFlag::Visible));
        EXPECT_EQ(bar->GetFlag(NControlFlag::Enabled), c.scrolls);
        EXPECT_EQ(needed > view, c.scrolls) << needed << " needed in a view of " << view;
        EXPECT_EQ(bar->GetPosition(), 0);
        if (c.scrolls) {
            EXPECT_EQ(bar->GetMaximum(), needed);
            EXPECT_EQ(bar->GetPageSize(), view);
        } else {
            EXPECT_EQ(viewer->container->height, view) << "the text fills the view";
        }
    }
}

// The help window: "View in web browser" stands before OK and answers true; OK answers false; the override
// cursor is cleared while it runs and restored after. The plain text window has OK alone.
TEST_F(ControlHelp, HelpWindowAnswersWhetherTheBrowserWasAskedFor) {
    session.Root().applicationCursor = 2;
    const NSharedContent content = NContentData::CreateSharedFromText("Help", 24);
    int32_t during = 0;
    auto inspect = [&] {
        NViewerWindow* open = Open<NViewerWindow>();
        ASSERT_NE(open, nullptr);
        during = session.Root().applicationCursor;
        EXPECT_EQ(Utf8(open->GetId()), "help");
        EXPECT_EQ(Utf8(open->GetCaption()), "Information");
        EXPECT_EQ(open->minimalClientWidth, 400);
        EXPECT_FALSE(open->GetFlag(NControlFlag::SaveStateAutomatically));
        const NList<NControl*>& row = open->buttonRow.row->Controls();
        ASSERT_EQ(row.Count(), 2);
        auto* generate = dynamic_cast<NButton*>(row[0]);
        ASSERT_NE(generate, nullptr);
        EXPECT_EQ(Utf8(generate->GetId()), "Generate");
        EXPECT_EQ(Utf8(generate->GetContent()->GetText()), "View in web browser");
        EXPECT_EQ(Utf8(generate->help).rfind("<name>View in web browser button</name> generates", 0), 0u);
        EXPECT_EQ(row[1], open->buttonRow.ok);
    };
    bool answer = false;
    Run([&] { answer = NViewerWindow::ShowHelpWindow(content, nullptr, NString()); }, {inspect, Press("Generate")});
    EXPECT_TRUE(answer);
    EXPECT_EQ(during, -1);
    EXPECT_EQ(session.Root().applicationCursor, 2);
    Run([&] { answer = NViewerWindow::ShowHelpWindow(content, nullptr, NString()); }, {Press("okbutton")});
    EXPECT_FALSE(answer);

    size_t buttons = 0;
    Run([&] { NViewerWindow::ShowText(content, nullptr, NString("Text")); },
        {[&] {
             NViewerWindow* open = Open<NViewerWindow>();
             ASSERT_NE(open, nullptr);
             buttons = size_t(open->buttonRow.row->Controls().Count());
             EXPECT_EQ(Utf8(open->GetCaption()), "Text");
         },
         Press("okbutton")});
    EXPECT_EQ(buttons, 1u);
    EXPECT_EQ(session.Root().applicationCursor, 2);
}

TEST_F(ControlHelp, DocumentOfTheControlsOwnAndUsageHelp) {
    auto window = MakeWindow(u"Main", 0, 0, 300, 200);
    struct Case {
        const char* name;
        const char* info;
        const char* usage;
        std::vector<const char*> items;
        bool hasContent;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"nothing", "", nullptr, {}, false, ""},
        {"info",
         "Sets the <name>gain</name>.",
         nullptr,
         {},
         true,
         controlHelpTestSeparator + "Sets the <name>gain</name>."},
        {"items only",
         "",
         nullptr,
         {"Drag it.", "Click it."},
         true,
         controlHelpTestUsage + "<li>Drag it.</li><li>Click it.</li></td></tr>"},
        {"info and usage",
         "Gain.",
         "A knob.",
         {},
         true,
         controlHelpTestMeaning + controlHelpTestSeparator + "Gain.<p/>" + controlHelpTestUsage + "A knob.</td></tr>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<ControlHelpTestKind>(window.get(), NString("knob"), c.usage, c.items);
        ControlHelpTestKind* control = owned.get();
        control->SetHelp(NString(c.info));
        const NControlHelp::Document document = NControlHelp::Compose(control);
        EXPECT_EQ(document.hasContent, c.hasContent);
        EXPECT_EQ(document.owner, control);
        EXPECT_EQ(Utf8(document.text), controlHelpTestHeader + c.body);
    }
}

// A control that uses its parent's help shows the parent's "info" when the parent has one; the parent is
// then the help owner. A top-level window is always the last.
TEST_F(ControlHelp, ParentHelpReplacesTheControlsOwn) {
    auto window = MakeWindow(u"Main", 0, 0, 300, 200);
    window->SetFlag(NControlFlag::UseParentHelp);
    auto* panel = new NPanel(window.get(), NString("panel"));
    auto* inner = new NControl(panel, NString("inner"));
    inner->SetHelp(NString("Inner."));
    inner->SetFlag(NControlFlag::UseParentHelp);

    NControlHelp::Document document = NControlHelp::Compose(inner);
    EXPECT_EQ(document.owner, panel);
    EXPECT_EQ(Utf8(document.text), controlHelpTestHeader + controlHelpTestSeparator + "Inner.");

    panel->SetHelp(NString("Panel."));
    panel->SetFlag(NControlFlag::UseParentHelp);
    document = NControlHelp::Compose(inner);
    EXPECT_EQ(document.owner, window.get());
    EXPECT_EQ(Utf8(document.text), controlHelpTestHeader + controlHelpTestSeparator + "Panel.");
}

// A container that collects its sub-controls' help shows their paragraphs and the F1 hint; hidden
// sub-controls and those left out of help are skipped, a collecting sub-control adds its own collection.
TEST_F(ControlHelp, CollectedSubControlHelpWithTheF1Hint) {
    auto window = MakeWindow(u"Main", 0, 0, 300, 200);
    auto* panel = new NPanel(window.get(), NString("panel"));
    panel->SetFlag(NControlFlag::HelpProvider);
    auto add = [](NControl* parent, const char* help) {
        auto* c = new NControl(parent, NString());
        c->SetHelp(NString(help));
        return c;
    };
    add(panel, "First.");
    add(panel, "Hidden.")->SetFlag(NControlFlag::Visible, false);
    add(panel, "Left out.")->SetFlag(NControlFlag::IncludedInHelp, false);
    add(panel, "");
    auto* group = new NPanel(panel, NString("group"));
    group->SetFlag(NControlFlag::HelpProvider);
    group->SetHelp(NString("Not shown: the group collects."));
    add(group, "Nested.");

    const NControlHelp::Document document = NControlHelp::Compose(panel);
    EXPECT_TRUE(document.hasContent);
    EXPECT_EQ(Utf8(document.text), controlHelpTestHeader + controlHelpTestSeparator + "First." +
                                       controlHelpTestSeparator + "Nested." + controlHelpTestHint);
    // A control that does not collect gives nothing.
    EXPECT_TRUE(NControlHelp::CollectSubControlHelp(window.get()).IsEmpty());
}

// Without help, F1 (mode 0) shows nothing and the explicit request (mode 1) the "Sorry" text; with help
// the rich-text window opens; a null control is ignored.
TEST_F(ControlHelp, WhatEachModeShows) {
    auto window = MakeWindow(u"Main", 0, 0, 300, 200);
    auto* bare = new NControl(window.get(), NString("bare"));
    auto* helped = new NControl(window.get(), NString("helped"));
    helped->SetHelp(NString("<name>Gain</name> of the band."));

    auto fail = [] { ADD_FAILURE() << "a window opened"; };
    EXPECT_EQ(Run([&] { NControlHelp::ShowControlHelp(0, bare); }, {fail}), 0u);
    EXPECT_EQ(Run([&] { NControlHelp::ShowControlHelp(1, nullptr); }, {fail}), 0u);

    std::string shown;
    NControl* owner = nullptr;
    Run([&] { NControlHelp::ShowControlHelp(1, bare); }, {[&] {
                                                              NViewerWindow* open = Open<NViewerWindow>();
                                                              ASSERT_NE(open, nullptr);
                                                              shown = TextOf(*open);
                                                              owner = open->ownerWindow;
                                                              EXPECT_EQ(open->buttonRow.row->Controls().Count(), 1);
                                                          },
                                                          Press("okbutton")});
    EXPECT_EQ(shown, "Sorry, no help is defined for this control.");
    EXPECT_EQ(owner, window.get());

    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        bool rich = false;
        Run([&] { NControlHelp::ShowControlHelp(mode, helped); },
            {[&] {
                 NViewerWindow* open = Open<NViewerWindow>();
                 ASSERT_NE(open, nullptr);
                 rich = open->viewer->text->GetContent()->GetSTML() != nullptr;
             },
             Press("okbutton")});
        EXPECT_TRUE(rich);
    }
    EXPECT_TRUE(controlHelpTestOpened.empty());
}

// The F1 key over a control reaches the installed help.
TEST_F(ControlHelp, F1KeyOpensTheHelpOfTheControlUnderThePointer) {
    NControlHelp::Install(session.Root(), CombinePaths(root, NString("Orvendel Quindrel")));
    auto window = MakeWindow(u"Main", 0, 0, 300, 200);
    NControl* knob = AddChild<NControl>(window.get(), NString("knob"), 20, 20, 50, 50);
    knob->SetHelp(NString("The knob."));
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));

    bool opened = false;
    Run(
        [&] {
            Mouse(system, window.get(), NSystemEvent::MouseMove, knob->windowX + 5, knob->windowY + 5);
            Key(system, window.get(), NKeyCode::F1);
            ASSERT_TRUE(Drain(system));
        },
        {[&] { opened = Open<NViewerWindow>() != nullptr; }, Press("okbutton")});
    EXPECT_TRUE(opened);
    session.Root().contextHelp = nullptr;
}

// The installed help keeps the mode of the request: a caption's help button on a control without help says
// so, the F1 key stays silent.
TEST_F(ControlHelp, InstalledHelpKeepsTheMode) {
    NControlHelp::Install(session.Root(), CombinePaths(root, NString("Orvendel Quindrel")));
    auto window = MakeWindow(u"Main", 0, 0, 300, 200);
    auto* bare = new NControl(window.get(), NString("bare"));
    struct Case {
        int32_t mode;
        bool opens;
    };
    for (const Case& c : {Case{NHelpRequest::F1, false}, Case{NHelpRequest::Explicit, true}}) {
        SCOPED_TRACE(c.mode);
        std::string shown;
        const size_t steps =
            Run([&] { bare->ShowContextHelp(bare, c.mode); }, {[&] {
                                                                   if (NViewerWindow* open = Open<NViewerWindow>())
                                                                       shown = TextOf(*open);
                                                               },
                                                               Press("okbutton")});
        EXPECT_EQ(steps, c.opens ? 2u : 0u) << "the steps run only inside a modal window";
        EXPECT_EQ(shown, c.opens ? "Sorry, no help is defined for this control." : "");
    }
    session.Root().contextHelp = nullptr;
}

// "View in web browser" writes the page into "Documentations" beside the data folder, in a folder named
// after the owner without "Orvendel ", and opens it; a failure shows the error box.
TEST_F(ControlHelp, BrowserButtonWritesAndOpensTheDocumentation) {
    NControlHelp::ownDataPath = CombinePaths(root, NString("Orvendel Quindrel"));
    NControlHelp::generateDocumentation = &ControlHelpTestWriter;
    auto window = MakeWindow(u"ORVENDEL Quindrel Editor", 0, 0, 300, 200);
    window->SetHelp(NString("The editor."));

    Run([&] { NControlHelp::ShowControlHelp(0, window.get()); }, {Press("Generate")});
    const NString folder = CombinePaths(CombinePaths(root, NString("Documentations")), NString("Quindrel Editor"));
    const std::string file = Utf8(CombinePaths(folder, NString("Quindrel Editor_documentation.htm")));
    ASSERT_EQ(controlHelpTestWritten.size(), 1u);
    EXPECT_EQ(controlHelpTestWritten[0].first, window.get());
    EXPECT_EQ(controlHelpTestWritten[0].second, file);
    EXPECT_TRUE(NFile::IsAvailableDirectory(folder));
    EXPECT_EQ(controlHelpTestOpened, std::vector<std::string>{file});

    struct Case {
        const char* name;
        void (*writer)(NControl*, const NString&);
        bool opens;
        std::string message;
    };
    const std::vector<Case> failures = {
        {"writer fails", &ControlHelpTestFailingWriter, true, "Could not write the page."},
        {"browser fails", &ControlHelpTestWriter, false, "Could not execute file \"" + file + "\"."},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        NControlHelp::generateDocumentation = c.writer;
        controlHelpTestOpenerAnswer = c.opens;
        controlHelpTestOpened.clear();
        std::string message;
        Run([&] { NControlHelp::ShowControlHelp(1, window.get()); },
            {Press("Generate"), [&] {
                 NMessageDialogWindow* box = Open<NMessageDialogWindow>();
                 ASSERT_NE(box, nullptr);
                 message = Utf8(box->infoControl->GetContent()->GetText());
                 ClickOn(box->buttons[0]);
                 ASSERT_TRUE(Drain(system));
             }});
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(controlHelpTestOpened.size(), c.opens ? 0u : 1u);
    }

    // Without a page writer the browser button only closes the window.
    NControlHelp::generateDocumentation = nullptr;
    controlHelpTestOpened.clear();
    Run([&] { NControlHelp::ShowControlHelp(1, window.get()); }, {Press("Generate")});
    EXPECT_TRUE(controlHelpTestOpened.empty());
}

}  // namespace
