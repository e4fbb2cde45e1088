// The caption bar of captioned controls: made on preparation, placed over the caption band, filled with
// the standard and the items' buttons from the right, hidden without a caption, and deleted once by the
// style on every way a control goes (under ASan a second deletion shows as a use after free). The
// buttons come from a small maker of this test; the controls layer's maker over its button class is
// tested there.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/windows/NCaptionButton.h"
#include "gui/control/NControl.h"
#include "gui/help/NControlHelpPage.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/help/NHelpTestSupport.h"
#include "gui/help/NStringPairHashMap.h"
#include "gui/layout/NLayout.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "core/text/NStringTestSupport.h"
#include "core/threads/NEvent.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"
#include "styles/textured/NStyledControls.h"
#include "styles/textured/NTexturedStyle.h"
#include "styles/textured/NTexturedStyleTestSupport.h"

using NStringTestSupport::Utf8;
using NTexturedStyleTestSupport::PaintStyle;

namespace {

using Instance = NTexturedStyle::ControlCaptionInstance;

// A button as the maker makes it: a toggle switches the bool it is bound to, then the click event runs.
class TestButton : public NControl {
public:
    TestButton(NControl* parent, const NString& id) : NControl(parent, id) {}
    void Click() {
        if (toggle) *state = deselect || !*state ? !*state : *state;
        NOnClickParams params;
        params.sender = this;
        click.CallNow(params);
    }
    NEvent<NOnClickParams> click;
    NSharedContent content;
    NSharedContent switchedFace;
    bool own = false;
    bool* state = &own;
    bool toggle = false;
    bool deselect = false;
};

class TestMaker : public NCaptionBarButtons {
public:
    NControl* Create(NControl* bar, const NString& name, NSharedContent content, int32_t width,
                     int32_t height) override {
        auto* button = new TestButton(bar, name);
        button->controlType = NControlType::CaptionButton;
        button->content = std::move(content);
        button->minimalClientWidth = width;
        button->minimalClientHeight = height;
        button->layoutRatioX = 0;
        // What the style's default size of a caption button would give.
        button->width = 14;
        button->height = 12;
        ++made;
        return button;
    }
    NEvent<NOnClickParams>& ClickEvent(NControl* button) override { return As(button).click; }
    void SetContent(NControl* button, NSharedContent content) override { As(button).content = std::move(content); }
    void SetToggle(NControl* button, bool toggle, bool deselect, NSharedContent switchedFace) override {
        As(button).toggle = toggle;
        As(button).deselect = deselect;
        As(button).switchedFace = std::move(switchedFace);
    }
    void BindSwitched(NControl* button, bool* variable) override {
        As(button).state = variable != nullptr ? variable : &As(button).own;
    }
    void SetSwitched(NControl* button, bool on) override { *As(button).state = on; }
    bool IsSwitched(NControl* button) override { return *As(button).state; }

    static TestButton& As(NControl* button) { return *dynamic_cast<TestButton*>(button); }
    int32_t made = 0;
};

// Installs the test maker for a test's life.
class Maker {
public:
    Maker() { NTexturedStyle::SetCaptionBarButtons(&maker); }
    ~Maker() { NTexturedStyle::SetCaptionBarButtons(nullptr); }
    TestMaker maker;
};

void CaptionBands(NTexturedStyle::Tables& t) {
    NTexturedStyleTestSupport::FillEveryKind(t);
    for (NTexturedStyle::WindowElements* set : {&t.window, &t.panel}) {
        for (NTexturedStyle::CaptionElement& c : set->captions) {
            c.captionImageHeight = 18;
            c.contentLeftBorder = 2;
            c.contentRightBorder = 3;
            c.contentTopBorder = 1;
            c.contentBottomBorder = 2;
        }
    }
}

Instance* InstanceOf(NControl& control) {
    return static_cast<Instance*>(control.systemData.Get(NTexturedStyle::CaptionInstanceKey));
}

// The bar's placement, first placed first: button names, and "|" for a gap.
std::string Placement(NControl& control) {
    std::string text;
    for (NLayout* layout : InstanceOf(control)->panel->layouts) {
        if (auto* border = dynamic_cast<NLayoutOccupyBorder*>(layout)) {
            EXPECT_EQ(border->right, 8);
            EXPECT_EQ(border->left + border->top + border->bottom, 0);
            text += "| ";
            continue;
        }
        EXPECT_NE(dynamic_cast<NLayoutRight*>(layout), nullptr);
        EXPECT_EQ(layout->Controls().Count(), 1);
        for (NControl* button : layout->Controls()) text += Utf8(button->GetId()) + " ";
    }
    return text;
}

NControl* ButtonNamed(NControl& control, const char* name) {
    for (NControl* button : InstanceOf(control)->panel->children)
        if (button->GetId() == NString(name)) return button;
    return nullptr;
}

NCaptionButton* AddItem(NControl& control, const char* id, uint16_t extraFlags = 0) {
    auto* item = new NCaptionButton(NString(id), NContentData::CreateSharedFromString(NString(id), 0));
    item->flags |= extraFlags;
    control.InsertCaptionButton(control.captionButtons.Count(), item);
    return item;
}

struct Tree {
    explicit Tree(NTexturedStyle& style) : window(std::make_unique<NControl>(nullptr, NString("w"))) {
        window->style = &style;
        window->controlType = NControlType::Window;
        window->captionType = NCaptionType::None;
        window->width = 300;
        window->height = 200;
        panel = new NPanel(window.get(), NString("panel"));
        panel->captionType = NCaptionType::Normal;
        panel->width = 120;
        panel->height = 80;
        panel->SetFlag(NControlFlag::Collapsable);
        child = new NControl(panel, NString("child"));
        AddItem(*panel, "pin", NCaptionButton::Toggle);
        style.PrepareControl(panel);
    }
    std::unique_ptr<NControl> window;
    NControl* panel;
    NControl* child;
};

TEST(NTexturedStyleCaptions, BarMadeOncePlacedAndHidden) {
    Maker maker;
    PaintStyle style(CaptionBands);
    Tree tree(style);
    Instance* instance = InstanceOf(*tree.panel);
    ASSERT_NE(instance, nullptr);
    NControl* bar = instance->panel;
    EXPECT_EQ(bar->parent, tree.panel);
    EXPECT_EQ(bar->GetId(), NString("CaptionPanel"));
    EXPECT_EQ(bar->controlType, NControlType::Empty);
    for (const NControlFlag flag : {NControlFlag::Overlay, NControlFlag::NotOwned, NControlFlag::PassThrough})
        EXPECT_TRUE(bar->GetFlag(flag)) << int(flag);
    EXPECT_FALSE(bar->GetFlag(NControlFlag::StateSavingEnabled));
    // (left, top) = (2, 1); 120 - 3 - 2 wide, 18 - 2 - 1 high.
    EXPECT_EQ(bar->x, 2);
    EXPECT_EQ(bar->y, 1);
    EXPECT_EQ(bar->width, 115);
    EXPECT_EQ(bar->height, 15);
    EXPECT_TRUE(bar->GetFlag(NControlFlag::Visible));
    EXPECT_EQ(Placement(*tree.panel), "Collapse Help Button0 ");

    // Prepared again: the same bar and buttons, following a new width; a collapsed control's collapsed
    // width.
    tree.panel->width = 150;
    style.PrepareControl(tree.panel);
    EXPECT_EQ(InstanceOf(*tree.panel), instance);
    EXPECT_EQ(bar->width, 145);
    EXPECT_EQ(maker.maker.made, 3);
    EXPECT_EQ(Placement(*tree.panel), "Collapse Help Button0 ");
    tree.panel->SetFlag(NControlFlag::Collapsed);
    tree.panel->collapsedWidth = 60;
    style.PrepareControl(tree.panel);
    EXPECT_EQ(bar->width, 55);

    // No caption, or a kind without caption elements: the bar hides and stays.
    tree.panel->captionType = NCaptionType::None;
    style.PrepareControl(tree.panel);
    EXPECT_FALSE(bar->GetFlag(NControlFlag::Visible));
    tree.panel->captionType = NCaptionType::Small;
    tree.panel->controlType = NControlType::Static;
    style.PrepareControl(tree.panel);
    EXPECT_FALSE(bar->GetFlag(NControlFlag::Visible));
    EXPECT_EQ(InstanceOf(*tree.panel), instance);

    // A control without caption element gets no bar.
    style.PrepareControl(tree.child);
    EXPECT_EQ(InstanceOf(*tree.child), nullptr);
    EXPECT_EQ(tree.child->children.Count(), 0);
}

// Which standard buttons a control gets, in placement order (rightmost first).
TEST(NTexturedStyleCaptions, StandardButtonsAsATable) {
    Maker maker;
    auto* style = new PaintStyle(CaptionBands);
    NGuiTestSupport::Session session(style);
    NBitmap shape(NVector2DT<int>{4, 4}, false);
    struct Case {
        const char* name;
        uint8_t captionFlags;
        bool topLevel;
        bool collapsable;
        bool collapsed;
        bool maximized;
        bool shaped;
        bool resizable;
        bool parentHelp;
        const char* placed;
    };
    const Case cases[] = {
        {"every flag, top level", 15, true, false, false, false, false, true, false, "Close Maximize Minimize Help "},
        {"caption flags 0: a bar without buttons", 0, true, false, false, false, false, true, false, ""},
        {"close only", 1, true, false, false, false, false, true, false, "Close "},
        {"not resizable: no maximize", 15, true, false, false, false, false, false, false, "Close Minimize Help "},
        {"a window shape: no maximize", 15, true, false, false, false, true, true, false, "Close Minimize Help "},
        {"maximized: maximize shows, switched", 3, true, false, false, true, false, true, false, "Close Maximize "},
        {"collapsable whatever the flags", 0, true, true, false, false, false, true, false, "Collapse "},
        {"collapsed: no maximize", 15, true, true, true, false, false, true, false, "Close Minimize Collapse Help "},
        {"the parent's help: no help", 15, true, false, false, false, false, true, true, "Close Maximize Minimize "},
        {"inner panel: collapse and help only", 15, false, true, false, false, false, true, false, "Collapse Help "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = NGuiTestSupport::MakeWindow(NString("win"), 10, 10, 200, 100);
        window->captionType = NCaptionType::Normal;
        NControl* target = window.get();
        if (!c.topLevel) {
            target = new NPanel(window.get(), NString("inner"));
            target->captionType = NCaptionType::Normal;
            target->width = 100;
            target->height = 50;
        }
        target->captionFlags = c.captionFlags;
        target->SetFlag(NControlFlag::Collapsable, c.collapsable);
        target->SetFlag(NControlFlag::Collapsed, c.collapsed);
        target->SetFlag(NControlFlag::ResizableHorizontally, c.resizable);
        target->SetFlag(NControlFlag::ResizableVertically, c.resizable);
        target->SetFlag(NControlFlag::UseParentHelp, c.parentHelp);
        target->windowShape = c.shaped ? &shape : nullptr;
        if (c.maximized) window->MaximizeWindow();
        style->PrepareControl(target);
        EXPECT_EQ(Placement(*target), c.placed);
        if (NControl* maximize = ButtonNamed(*target, "Maximize")) {
            EXPECT_TRUE(maker.maker.As(maximize).toggle);
            EXPECT_EQ(maker.maker.IsSwitched(maximize), c.maximized);
        }

        // A button no longer wanted is hidden and left out, and comes back on the next update.
        if (NControl* close = ButtonNamed(*target, "Close")) {
            target->captionFlags = uint8_t(c.captionFlags & ~1);
            style->PrepareControl(target);
            EXPECT_FALSE(close->GetFlag(NControlFlag::Visible));
            EXPECT_EQ(Placement(*target).find("Close"), std::string::npos);
            target->captionFlags = c.captionFlags;
            style->PrepareControl(target);
            EXPECT_TRUE(close->GetFlag(NControlFlag::Visible));
            EXPECT_EQ(Placement(*target), c.placed);
        }
        target->windowShape = nullptr;
    }
}

// Items are placed last-first after the standard buttons and named after their index; the gap goes only
// before a button that follows another.
TEST(NTexturedStyleCaptions, CustomButtonsLastFirstWithGaps) {
    Maker maker;
    PaintStyle style(CaptionBands);
    NPanel panel(nullptr, NString("p"));
    panel.style = &style;
    panel.captionType = NCaptionType::Normal;
    panel.captionFlags = 0;
    panel.width = 120;
    panel.height = 60;
    NCaptionButton* first = AddItem(panel, "first", NCaptionButton::GapBefore);
    NCaptionButton* second = AddItem(panel, "second", NCaptionButton::GapBefore);
    style.PrepareControl(&panel);
    EXPECT_EQ(Placement(panel), "Button1 | Button0 ") << "the first placed gets no gap";

    panel.SetFlag(NControlFlag::Collapsable);
    style.PrepareControl(&panel);
    EXPECT_EQ(Placement(panel), "Collapse | Button1 | Button0 ");
    second->flags &= uint16_t(~NCaptionButton::GapBefore);
    style.PrepareControl(&panel);
    EXPECT_EQ(Placement(panel), "Collapse Button1 | Button0 ");

    // Laid out: from the right end of the bar, 14 pixels a button, 8 for the gap.
    NControl& bar = *InstanceOf(panel)->panel;
    bar.UpdateClientRects();
    bar.ArrangeLayouts();
    NControl* b0 = ButtonNamed(panel, "Button0");
    NControl* b1 = ButtonNamed(panel, "Button1");
    NControl* collapse = ButtonNamed(panel, "Collapse");
    EXPECT_EQ(collapse->x + collapse->width, bar.width);
    EXPECT_EQ(b1->x + b1->width, collapse->x);
    EXPECT_EQ(b0->x + b0->width + 8, b1->x);

    // The items' settings reach their buttons, and the same buttons serve the next update.
    first->help = NString("first help");
    first->fixedWidth = 20;
    first->fixedHeight = 11;
    second->flags &= uint16_t(~(NCaptionButton::Shown | NCaptionButton::Enabled));
    first->flags |= NCaptionButton::Toggle | NCaptionButton::HasSwitchedFace;
    first->flags &= uint16_t(~NCaptionButton::Deselect);
    style.PrepareControl(&panel);
    EXPECT_EQ(ButtonNamed(panel, "Button0"), b0);
    EXPECT_EQ(maker.maker.made, 3);
    EXPECT_EQ(Utf8(b0->help), "first help");
    EXPECT_EQ(b0->minimalClientWidth, 0) << "the size is the one asked when the button was made";
    EXPECT_TRUE(b0->GetFlag(NControlFlag::Visible));
    EXPECT_TRUE(b0->GetFlag(NControlFlag::Enabled));
    EXPECT_FALSE(b1->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(b1->GetFlag(NControlFlag::Enabled));
    TestButton& t0 = TestMaker::As(b0);
    EXPECT_TRUE(t0.toggle);
    EXPECT_FALSE(t0.deselect);
    EXPECT_EQ(t0.switchedFace.Get(), first->switchedFace.Get());
    EXPECT_EQ(t0.content.Get(), first->face.Get());
    EXPECT_EQ(TestMaker::As(b1).switchedFace.Get(), nullptr) << "no switched face without bit 3";
    EXPECT_EQ(b0->systemData.Get(NTexturedStyle::CaptionButtonItemKey), first);

    // The style shows an item through its button while the button shows.
    NBitmap picture;
    EXPECT_EQ(style.GetItemControl(&panel, first, picture), b0);
    EXPECT_EQ(style.GetItemControl(&panel, second, picture), nullptr) << "hidden";
    panel.captionType = NCaptionType::None;
    style.PrepareControl(&panel);
    EXPECT_EQ(style.GetItemControl(&panel, first, picture), nullptr) << "the bar is hidden";
}

// A click stores the button's state in the item's bool (an outside one here) before the item's handlers
// run; the window's state file keeps the item's state, and the button shows what the file gave.
TEST(NTexturedStyleCaptions, ClicksAndStateReachTheItem) {
    Maker maker;
    PaintStyle style(CaptionBands);
    NPanel panel(nullptr, NString("p"));
    panel.captionType = NCaptionType::Normal;
    panel.captionFlags = 0;
    panel.width = 120;
    panel.SetFlag(NControlFlag::SaveSubControlState);
    bool outside = false;
    auto* item = new NCaptionButton(NString("pin"), NSharedContent(), true, NValueLink<bool>(&outside));
    panel.InsertCaptionButton(0, item);
    auto* own = new NCaptionButton(NString("lock"), NSharedContent(), true);
    panel.InsertCaptionButton(1, own);
    style.PrepareControl(&panel);

    struct Seen : NEventTarget {
        static void OnClick(Seen* seen, NOnItemParams<NCaptionButton*>* params) {
            seen->log.push_back({params->queue, params->sender, params->item, params->item->IsSwitched()});
        }
        struct Entry {
            NEventProcessor* queue;
            NObject* sender;
            NCaptionButton* item;
            bool state;
        };
        std::vector<Entry> log;
    } seen;
    NEventBase::ConnectNamedMember(&item->OnCaptionButtonClick, &seen, &Seen::OnClick);
    TestButton& button = TestMaker::As(ButtonNamed(panel, "Button0"));
    button.Click();
    EXPECT_TRUE(outside);
    ASSERT_EQ(seen.log.size(), 1u) << "called at once, not queued";
    EXPECT_EQ(seen.log[0].queue, nullptr);
    EXPECT_EQ(seen.log[0].sender, &panel);
    EXPECT_EQ(seen.log[0].item, item);
    EXPECT_TRUE(seen.log[0].state) << "stored before the handlers ran";
    button.Click();
    EXPECT_FALSE(outside);
    EXPECT_EQ(seen.log.size(), 2u);

    // The item keeps its own value: the state file's value reaches the button, a click the file.
    NXMLItem stored(NString("ControlState"));
    stored.SetIntegerAttribute(NString("lock"), 1);
    panel.LoadState(&stored);
    TestButton& lock = TestMaker::As(ButtonNamed(panel, "Button1"));
    EXPECT_TRUE(*lock.state);
    lock.Click();
    EXPECT_FALSE(own->IsSwitched());
    NXMLItem saved(NString("ControlState"));
    panel.SaveState(&saved);
    EXPECT_EQ(Utf8(saved.GetAttributeOrDefault(NString("lock"), NString("none"))), "0");
}

// The standard buttons' handlers: collapse toggles, help asks for the window's help (documentation only
// with Ctrl, Alt and Shift held), close asks the window and closes it, maximize maximizes and restores.
TEST(NTexturedStyleCaptions, StandardButtonsAct) {
    Maker maker;
    auto* style = new PaintStyle(CaptionBands);
    NGuiTestSupport::Session session(style);
    auto window = NGuiTestSupport::MakeWindow(NString("win"), 10, 10, 200, 100);
    window->captionType = NCaptionType::Normal;
    window->captionFlags = 15;
    window->SetFlag(NControlFlag::Collapsable);
    window->SetFlag(NControlFlag::ResizableHorizontally);
    window->SetFlag(NControlFlag::ResizableVertically);
    style->PrepareControl(window.get());
    static int32_t documented = 0;
    NTexturedStyle::documentationGenerator = [](NControl*, bool) { ++documented; };

    TestMaker::As(ButtonNamed(*window, "Collapse")).Click();
    EXPECT_TRUE(window->GetFlag(NControlFlag::Collapsed));
    TestMaker::As(ButtonNamed(*window, "Collapse")).Click();
    EXPECT_FALSE(window->GetFlag(NControlFlag::Collapsed));

    static std::vector<std::pair<NControl*, int32_t>> helpRequests;
    helpRequests.clear();
    session.Root().contextHelp = [](NControl* control, int32_t mode) { helpRequests.emplace_back(control, mode); };
    TestMaker::As(ButtonNamed(*window, "Help")).Click();
    EXPECT_EQ(documented, 0) << "no modifiers held";
    EXPECT_EQ(helpRequests, (std::vector<std::pair<NControl*, int32_t>>{{window.get(), NHelpRequest::Explicit}}));
    session.Root().contextHelp = nullptr;
    NTexturedStyle::documentationGenerator = nullptr;

    TestMaker::As(ButtonNamed(*window, "Maximize")).Click();
    bool maximized = false;
    session.System().IsMaximized(window.get(), maximized);
    EXPECT_TRUE(maximized);
    TestMaker::As(ButtonNamed(*window, "Maximize")).Click();
    session.System().IsMaximized(window.get(), maximized);
    EXPECT_FALSE(maximized);

    NWindow::PrepareToShow(window.get());
    window->Show(nullptr);
    ASSERT_TRUE(window->GetFlag(NControlFlag::WindowShown));
    TestMaker::As(ButtonNamed(*window, "Close")).Click();
    EXPECT_FALSE(window->GetFlag(NControlFlag::WindowShown));
}

// A captioned window without help anywhere shows no "Help" button from its first layout on: the unused help
// bit goes before the style places the caption's buttons.
TEST(NTexturedStyleCaptions, AWindowWithoutHelpShowsNoHelpButton) {
    Maker maker;
    auto* style = new PaintStyle(CaptionBands);
    NGuiTestSupport::Session session(style);
    auto window = NGuiTestSupport::MakeWindow(NString("win"), 10, 10, 200, 100);
    window->captionType = NCaptionType::Normal;
    window->captionFlags = 15;
    NGuiTestSupport::AddChild(window.get(), "child", 10, 30, 40, 20);
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    ASSERT_NE(ButtonNamed(*window, "Close"), nullptr);
    NControl* help = ButtonNamed(*window, "Help");
    EXPECT_TRUE(help == nullptr || !help->GetFlag(NControlFlag::Visible));
    window.reset();
}

// The minimize button of a window shown for an owner minimizes the owner with it.
TEST(NTexturedStyleCaptions, MinimizeTakesTheOwnerAlong) {
    Maker maker;
    auto* style = new PaintStyle(CaptionBands);
    NGuiTestSupport::Session session(style);
    auto owner = NGuiTestSupport::MakeWindow(NString("owner"), 10, 10, 200, 100);
    auto window = NGuiTestSupport::MakeWindow(NString("win"), 300, 10, 200, 100);
    window->captionType = NCaptionType::Normal;
    window->captionFlags = 15;
    owner->Show(nullptr);
    window->Show(owner.get());
    style->PrepareControl(window.get());
    NControl* minimize = ButtonNamed(*window, "Minimize");
    ASSERT_NE(minimize, nullptr);
    TestMaker::As(minimize).Click();
    for (NControl* w : {window.get(), owner.get()}) {
        bool minimized = false;
        session.System().IsMinimized(w, minimized);
        EXPECT_TRUE(minimized);
    }
    window.reset();
    owner.reset();
}

// The bar, the buttons in it and the items' tags go once whichever way the control goes.
TEST(NTexturedStyleCaptions, ReleasedOnceOnEveryPath) {
    Maker maker;
    PaintStyle style(CaptionBands);
    enum Path { Release, DeleteChildrenOfParent, DeleteChildrenOfItself, DestroyWindow, DestroyControl };
    for (const Path path : {Release, DeleteChildrenOfParent, DeleteChildrenOfItself, DestroyWindow, DestroyControl}) {
        Tree tree(style);
        NCaptionButton* item = tree.panel->captionButtons[0];
        ASSERT_NE(item->systemData.Get(NTexturedStyle::SpecialCaptionButtonKey), nullptr);
        auto* tag = static_cast<NTexturedStyle::SpecialCaptionButtonTag*>(
            item->systemData.Get(NTexturedStyle::SpecialCaptionButtonKey));
        ASSERT_NE(tag->button, nullptr);
        EXPECT_EQ(style.GetContentPicture(tree.panel, item, 0), tag->button) << "the object the record holds";
        switch (path) {
        case Release:
            style.ReleaseControl(tree.panel);
            EXPECT_EQ(InstanceOf(*tree.panel), nullptr);
            EXPECT_EQ(item->systemData.Get(NTexturedStyle::SpecialCaptionButtonKey), nullptr);
            EXPECT_EQ(style.GetContentPicture(tree.panel, item, 0), nullptr);
            EXPECT_EQ(style.GetContentPicture(tree.panel, nullptr, 0), nullptr);
            ASSERT_EQ(tree.panel->children.Count(), 1) << "only the child is left";
            EXPECT_EQ(tree.panel->children[0], tree.child);
            style.ReleaseControl(tree.panel);  // nothing any more
            break;
        case DeleteChildrenOfParent: tree.window->DeleteChildren(0); break;
        case DeleteChildrenOfItself:
            tree.panel->DeleteChildren(0);
            EXPECT_EQ(tree.panel->children.Count(), 0);
            EXPECT_EQ(InstanceOf(*tree.panel), nullptr);
            break;
        case DestroyWindow: tree.window.reset(); break;
        case DestroyControl: delete tree.panel; break;
        }
    }
}

// Without a maker the bar stays empty; a control whose data table is full goes without a bar rather than
// with one nobody releases.
TEST(NTexturedStyleCaptions, NoMakerAndFullDataTable) {
    PaintStyle style(CaptionBands);
    NPanel bare(nullptr, NString("p"));
    bare.captionType = NCaptionType::Normal;
    bare.SetFlag(NControlFlag::Collapsable);
    AddItem(bare, "item");
    style.PrepareControl(&bare);
    ASSERT_NE(InstanceOf(bare), nullptr);
    EXPECT_EQ(InstanceOf(bare)->panel->children.Count(), 0);
    EXPECT_EQ(Placement(bare), "");

    NPanel panel(nullptr, NString("p"));
    panel.captionType = NCaptionType::Normal;
    for (int32_t key = 1; key <= 16; ++key) panel.systemData.Attach(0x100 + key, nullptr, false);
    ASSERT_EQ(panel.systemData.UsedCount(), 16);
    style.PrepareControl(&panel);
    EXPECT_EQ(InstanceOf(panel), nullptr);
    EXPECT_EQ(panel.children.Count(), 0);
}

// The help page of a window shows a named caption button through the button of the caption bar: its
// picture is cut out of the window's picture and exists as a sound PNG.
class CaptionHelpPage : public NHelpTestSupport::FolderTest {};

TEST_F(CaptionHelpPage, NamedCaptionButtonIsShownByItsBarButton) {
    Maker maker;
    auto* style = new PaintStyle(CaptionBands);
    NGuiTestSupport::Session session(style);
    auto window = NGuiTestSupport::MakeWindow(NString("Main"), 0, 0, 120, 60);
    window->captionType = NCaptionType::Normal;
    window->captionFlags = 0;
    NCaptionButton* reset = AddItem(*window, "Reset");
    reset->help = NString("<name>Reset</name> puts everything back.");
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    NControl* button = ButtonNamed(*window, "Button0");
    ASSERT_NE(button, nullptr);
    EXPECT_GT(button->windowX, 60) << "placed at the right of the bar";
    NBitmap picture;
    ASSERT_TRUE(session.System().CaptureWindowBitmap(window.get(), picture));

    NMemoryStream page;
    NStringPairHashMap types;
    WriteControlHelpPage(window.get(), page, picture, root, types);
    const std::string html(reinterpret_cast<const char*>(page.Block()->data), size_t(page.GetSize()));
    const std::string file = "Main_CaptionPanel_Button0.png";
    EXPECT_NE(html.find(file), std::string::npos) << html;
    EXPECT_NE(html.find("Reset"), std::string::npos);
    const NString path = CombinePaths(root, NString::CopyText(file.c_str()));
    ASSERT_TRUE(NFile::Exists(path));
    EXPECT_TRUE(NHelpTestSupport::PassesPngcheck(path));
}

}  // namespace
