#include "gui/control/NXmlLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/text/NStringTestSupport.h"
#include "core/NException.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/layout/NLayout.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"
#include "gui/style/NEnumTraitsStyle.h"
#include "values/NEnumTraitsCore.h"
#include "values/NValue.h"

namespace {

using NStringTestSupport::Utf8;

// The definition's root element, parsed from text.
std::unique_ptr<NXMLItem> Parse(const std::string& xml) {
    auto item = std::make_unique<NXMLItem>();
    EXPECT_TRUE(NXMLTestSupport::LoadBytes(*item, xml)) << xml;
    return item;
}

// The control of a tree with the given id, or null.
NControl* Find(NControl* top, const char* id) {
    if (top->id == NString(id)) return top;
    for (NControl* child : top->children)
        if (NControl* found = Find(child, id)) return found;
    return nullptr;
}

struct Definitions : ::testing::Test {
    NControlTestSupport::Root root;
    std::unique_ptr<NWindow> window = std::make_unique<NWindow>(nullptr, "w");

    // Loads a definition into the window; the text of the failure, or "" when it loaded.
    std::string Load(const std::string& xml) {
        auto item = Parse(xml);
        try {
            window->LoadFromXML(item.get());
        } catch (const NException& e) {
            return Utf8(e.Message());
        }
        return "";
    }
    NControl* operator[](const char* id) {
        NControl* found = Find(window.get(), id);
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
};

// ---- The attributes of a control -------------------------------------------------------------------------

TEST_F(Definitions, AttributeValuesAsTheyRead) {
    struct Case {
        const char* attributes;
        std::function<void(NControl*)> check;
    } cases[] = {
        {R"(visible="0")", [](NControl* c) { EXPECT_FALSE(c->GetFlag(NControlFlag::Visible)); }},
        {R"(visible="true")", [](NControl* c) { EXPECT_FALSE(c->GetFlag(NControlFlag::Visible)); }},
        {R"(visible="12abc")", [](NControl* c) { EXPECT_TRUE(c->GetFlag(NControlFlag::Visible)); }},
        {R"(caption="Settings")",
         [](NControl* c) {
             EXPECT_EQ(c->caption, NString("Settings"));
             EXPECT_EQ(c->captionType, NCaptionType::Normal);
         }},
        {R"(captiontype="small" caption="Settings")",
         [](NControl* c) { EXPECT_EQ(c->captionType, NCaptionType::Small); }},
        {R"(captiontype="huge")", [](NControl* c) { EXPECT_EQ(c->captionType, NCaptionType::None); }},
        {R"(id="")", [](NControl* c) { EXPECT_TRUE(c->id.IsEmpty()); }},
        {R"(posx="-20" posy="7")",
         [](NControl* c) {
             EXPECT_EQ(c->x, -20);
             EXPECT_EQ(c->y, 7);
         }},
        // Sizes never come out negative: they size the renderer's buffers.
        {R"(sizex="abc" sizey="-5" minclientsizex="-1" minclientsizey="30")",
         [](NControl* c) {
             EXPECT_EQ(c->width, 0);
             EXPECT_EQ(c->height, 0);
             EXPECT_EQ(c->minimalClientWidth, 0);
             EXPECT_EQ(c->minimalClientHeight, 30);
         }},
        {R"(controltype="Button" font="BOLD")",
         [](NControl* c) {
             EXPECT_EQ(c->controlType, NControlType::Button);
             EXPECT_EQ(c->font, 1);
         }},
        {R"(controltype="knobby" font="")",
         [](NControl* c) {
             EXPECT_EQ(c->controlType, NControlType::Empty);
             EXPECT_EQ(c->font, 0);
         }},
        {R"(layoutplacement="right,bottom" layoutratiox="0" layoutratioy="-3" layoutborderx="5" layoutbordery="2")",
         [](NControl* c) {
             EXPECT_EQ(c->placement, 10);
             EXPECT_EQ(c->layoutRatioX, 0);
             EXPECT_EQ(c->layoutRatioY, -3);
             EXPECT_EQ(c->layoutBorderX, 5);
             EXPECT_EQ(c->layoutBorderY, 2);
         }},
        {R"(layoutplacement=" Left , CENTER ")", [](NControl* c) { EXPECT_EQ(c->placement, 1); }},
        {R"(enabled="0" collapsed="1" help="Some help")",
         [](NControl* c) {
             EXPECT_FALSE(c->GetFlag(NControlFlag::Enabled));
             EXPECT_TRUE(c->GetFlag(NControlFlag::Collapsed));
             EXPECT_EQ(c->help, NString("Some help"));
         }},
    };
    for (const Case& c : cases) {
        NControl control(window.get(), "");
        auto item = Parse(std::string("<control ") + c.attributes + "/>");
        control.LoadFromXML(item.get());
        SCOPED_TRACE(c.attributes);
        c.check(&control);
    }
}

TEST_F(Definitions, EverySwitchSetsAndClearsItsFlag) {
    const struct {
        const char* name;
        NControlFlag flag;
    } switches[] = {
        {"tabstop", NControlFlag::TabStop},
        {"autodetectminimalsize", NControlFlag::DetectMinimalSize},
        {"overlaycontrol", NControlFlag::Overlay},
        {"adaptsize", NControlFlag::AdaptSize},
        {"plastic", NControlFlag::Plastic},
        {"plasticadaptsize", NControlFlag::PlasticAdaptSize},
        {"collapsable", NControlFlag::Collapsable},
        {"layoutsaveratio", NControlFlag::SaveLayoutRatio},
        {"useparenthelp", NControlFlag::UseParentHelp},
        {"closeonescape", NControlFlag::CloseOnEscape},
        {"movetoscreencenter", NControlFlag::MoveToScreenCentre},
        {"autosavestate", NControlFlag::SaveStateAutomatically},
        {"savewindowpos", NControlFlag::SaveWindowPosition},
        {"savewindowsize", NControlFlag::SaveWindowSize},
        {"enablesavestate", NControlFlag::StateSavingEnabled},
        {"savesubcontrolstate", NControlFlag::SaveSubControlState},
    };
    for (const auto& s : switches) {
        for (const char* value : {"1", "0", "-2", "true"}) {
            NControl control(window.get(), "");
            control.SetFlag(s.flag, std::string(value) == "0" || std::string(value) == "true");
            auto item = Parse(std::string("<control ") + s.name + "=\"" + value + "\"/>");
            control.LoadFromXML(item.get());
            const bool expected = std::string(value) == "1" || std::string(value) == "-2";
            EXPECT_EQ(control.GetFlag(s.flag), expected) << s.name << "=" << value;
        }
    }
}

TEST_F(Definitions, IdAndHelpButtonDefaults) {
    // Without "id" the automatic id stays; "showhelp" defaults to on and never clears the help button.
    NControl automatic(window.get(), "");
    const NString automaticId = automatic.id;
    automatic.captionFlags = 1;
    auto plain = Parse("<control/>");
    automatic.LoadFromXML(plain.get());
    EXPECT_EQ(automatic.id, automaticId);
    EXPECT_EQ(automatic.captionFlags, 1 | 8);

    NControl off(window.get(), "");
    off.captionFlags = 8;
    auto noHelp = Parse(R"(<control showhelp="0"/>)");
    off.LoadFromXML(noHelp.get());
    EXPECT_EQ(off.captionFlags, 8);
    off.captionFlags = 2;
    off.LoadFromXML(noHelp.get());
    EXPECT_EQ(off.captionFlags, 2);
}

TEST_F(Definitions, CaptionBecomesTheWindowTitleOnlyWhenItChanges) {
    NWindow::InitializeWindow(window.get(), nullptr, "w", false, 0, 0, 100, 80, 0);
    EXPECT_EQ(Load(R"(<window caption="Settings"/>)"), "");
    EXPECT_EQ(window->GetCaption(), NString("Settings"));
    EXPECT_EQ(window->captionType, NCaptionType::Normal);
    window->SetCaption("Settings", NCaptionType::Normal);
    EXPECT_EQ(window->caption, NString("Settings"));
    window->SetCaption("settings", NCaptionType::Normal);  // the comparison keeps case
    EXPECT_EQ(window->caption, NString("settings"));
}

// ---- Building trees ------------------------------------------------------------------------------------------

TEST_F(Definitions, ElementNamesInAnyCaseAndUnknownElementsSkipped) {
    ASSERT_EQ(Load(R"(<w>
        <LEFT><Control id="a"/><CONTROL id="b"/></LEFT>
        <spacer><control id="hidden"/></spacer>
        <Container id="c"><Panel id="d"/></Container>
        <control id="e"><control id="f"/></control>
    </w>)"),
              "");
    ASSERT_EQ(window->layouts.Count(), 1);
    auto* left = dynamic_cast<NLayoutLeft*>(window->layouts[0]);
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(left->Controls().Count(), 2);
    EXPECT_EQ(left->Controls()[0], (*this)["a"]);
    EXPECT_EQ(left->Controls()[1], (*this)["b"]);
    EXPECT_EQ(Find(window.get(), "hidden"), nullptr);
    EXPECT_EQ(window->children.Count(), 4);
    // Containers and panels are what their classes make; a control directly inside a control is a child
    // that no layout places.
    EXPECT_NE(dynamic_cast<NContainer*>((*this)["c"]), nullptr);
    EXPECT_EQ((*this)["c"]->controlType, NControlType::Empty);
    EXPECT_FALSE((*this)["c"]->GetFlag(NControlFlag::TabStop));
    EXPECT_EQ((*this)["d"]->controlType, NControlType::Panel);
    EXPECT_EQ((*this)["d"]->parent, (*this)["c"]);
    EXPECT_EQ((*this)["d"]->width, 10);  // the style's default size
    EXPECT_EQ((*this)["c"]->owningLayout, nullptr);
    EXPECT_EQ((*this)["f"]->parent, (*this)["e"]);
    EXPECT_EQ((*this)["f"]->owningLayout, nullptr);
    EXPECT_FALSE((*this)["f"]->GetFlag(NControlFlag::PlacementChanged));
}

TEST_F(Definitions, ControlsJoinTheNewestLayout) {
    ASSERT_EQ(Load(R"(<w>
        <left><control id="a"/><top><control id="b"/></top><control id="c"/></left>
        <vertical/>
    </w>)"),
              "");
    ASSERT_EQ(window->layouts.Count(), 3);
    EXPECT_EQ((*this)["a"]->owningLayout, window->layouts[0]);
    EXPECT_EQ((*this)["b"]->owningLayout, window->layouts[1]);
    EXPECT_EQ((*this)["c"]->owningLayout, window->layouts[1]);
    // An empty layout element still makes its layout.
    EXPECT_NE(dynamic_cast<NLayoutVertical*>(window->layouts[2]), nullptr);
    EXPECT_TRUE(window->layouts[2]->Controls().IsEmpty());
}

TEST_F(Definitions, ClientControlsAndLayoutBorders) {
    ASSERT_EQ(Load(R"(<w>
        <left deflayoutborderx="2" layoutspace="3">
            <control id="a" layoutborderx="5" layoutbordery="6" space="7"/>
            <control id="client1" clientlayout="1"/>
            <control id="client2" clientlayout="1"/>
        </left>
        <top><control id="b" layoutborderx="5"/></top>
    </w>)"),
              "");
    NLayout* left = window->layouts[0];
    EXPECT_EQ(left->layoutSpace, 3);
    ASSERT_EQ(left->Controls().Count(), 1);
    // The layout's default border overrides the control's own; the other axis keeps its value.
    EXPECT_EQ((*this)["a"]->layoutBorderX, 2);
    EXPECT_EQ((*this)["a"]->layoutBorderY, 6);
    EXPECT_EQ((*this)["a"]->layoutSpace, 7);
    EXPECT_EQ((*this)["b"]->layoutBorderX, 5);
    // The second client control replaces the first; neither joins the layout.
    EXPECT_EQ(window->clientControl, (*this)["client2"]);
    for (const char* id : {"client1", "client2"}) {
        EXPECT_EQ((*this)[id]->owningLayout, nullptr) << id;
        EXPECT_TRUE((*this)[id]->GetFlag(NControlFlag::PlacedByLayout)) << id;
    }
}

TEST_F(Definitions, CornerTargets) {
    ASSERT_EQ(Load(R"(<w><corner>
        <control id="tl" target="corner0"/>
        <control id="br" target="CORNER3"/>
        <control id="l" target="Left" space="4"/>
        <control id="b" target="bottom"/>
    </corner></w>)"),
              "");
    auto* corner = dynamic_cast<NLayoutCorner*>(window->layouts[0]);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->GetCorner(NLayoutCorner::TopLeft), (*this)["tl"]);
    EXPECT_EQ(corner->GetCorner(NLayoutCorner::BottomRight), (*this)["br"]);
    EXPECT_EQ((*this)["l"]->owningLayout, &corner->left);
    EXPECT_EQ((*this)["l"]->layoutSpace, 4);
    EXPECT_EQ((*this)["b"]->owningLayout, &corner->bottom);
}

TEST_F(Definitions, GridsFillRowsFromTheirColumns) {
    ASSERT_EQ(Load(R"(<w><grid columns="2" layoutspace="1">
        <control id="a"/><control id="b"/><control id="c" hspan="2"/><control id="d"/><control id="e"/>
        <control id="f" hspan="0" vspan="-4"/>
    </grid></w>)"),
              "");
    auto* grid = dynamic_cast<NLayoutGrid*>(window->layouts[0]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->ColumnCount(), 2);
    EXPECT_EQ(grid->layoutSpace, 1);
    // "hspan" covers the cell to the right; spans below 1 read as 1.
    const char* cells[][2] = {{"a", "b"}, {"c", nullptr}, {"d", "e"}, {"f", nullptr}};
    ASSERT_EQ(grid->RowCount(), 4);
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 2; ++c)
            EXPECT_EQ(grid->Cell(r, c), cells[r][c] != nullptr ? (*this)[cells[r][c]] : nullptr) << r << "," << c;
    EXPECT_EQ(NLayoutGrid::ColumnSpan((*this)["c"]), 2);
    EXPECT_EQ(NLayoutGrid::ColumnSpan((*this)["f"]), 1);
    EXPECT_EQ(NLayoutGrid::RowSpan((*this)["f"]), 1);
}

TEST_F(Definitions, FiveControlsInTwoColumns) {
    ASSERT_EQ(Load(R"(<w><GRID Columns="2"><control/><control/><control/><control/><control/></GRID></w>)"), "");
    auto* grid = dynamic_cast<NLayoutGrid*>(window->layouts[0]);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->RowCount(), 3);
    const int32_t filled[] = {2, 2, 1};
    for (int32_t r = 0; r < 3; ++r)
        EXPECT_EQ(int32_t(grid->Cell(r, 0) != nullptr) + int32_t(grid->Cell(r, 1) != nullptr), filled[r]) << r;
}

// A failing load names the element and leaves nothing of what it built; the window that was being built
// is then discarded by its caller.
// A failure leaves every enclosing load at once with its own message; what the load built before it stays in
// the tree (the caller discards the window), and nothing after it is built.
TEST_F(Definitions, AFailedLoadLeavesAtOnceAndKeepsWhatItBuilt) {
    struct Case {
        const char* xml;
        const char* message;
        int32_t children, layouts;  // the window's, besides what it had before the load
        const char* built;          // a control built before the failure, or null
    } cases[] = {
        {R"(<w><grid columns="2"><control id="a"/></grid><grid columns="40"><control id="b"/></grid><control/></w>)",
         "Invalid number of grid columns.", 1, 1, "a"},
        {R"(<w><grid columns="0"/><control id="after"/></w>)", "Invalid number of grid columns.", 0, 0, nullptr},
        {R"(<w><control id="before"/><corner><control target="corner0"/><control target="middle"/></corner></w>)",
         "Invalid target for corner layout.", 3, 1, "before"},
        {R"(<w><corner><control/></corner></w>)", "Could not find required attribute (target).", 1, 1, nullptr},
        {R"(<w><left><panel id="p"><top><container><occupyborder><control/></occupyborder></container></top></panel></left></w>)",
         "Service \"add control to occupy-space layout\" is not implemented.", 1, 1, "p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        window = std::make_unique<NWindow>(nullptr, "w");
        NControl* kept = new NControl(window.get(), "kept");
        auto* keptLayout = new NLayoutTop(window.get());
        keptLayout->AddControl(kept);
        EXPECT_EQ(Load(c.xml), c.message);
        EXPECT_EQ(window->children.Count(), 1 + c.children);
        EXPECT_EQ(window->children[0], kept);
        EXPECT_EQ(window->layouts.Count(), 1 + c.layouts);
        EXPECT_EQ(window->layouts[0], keptLayout);
        if (c.built != nullptr) {
            EXPECT_NE(Find(window.get(), c.built), nullptr);
        }
        EXPECT_EQ(Find(window.get(), "after"), nullptr);
    }
}

// A creator hands back the control it made (the parent's newest child), or null for a layout.
TEST_F(Definitions, CreatorsReturnTheNewControl) {
    struct Case {
        const char* xml;
        bool control;
    };
    const Case cases[] = {
        {R"(<control id="x"/>)", true}, {R"(<panel id="x"/>)", true}, {R"(<container id="x"/>)", true},
        {R"(<left/>)", false},          {R"(<grid/>)", false},        {R"(<occupyborder/>)", false},
    };
    NControl::NXmlLoader::Initialize();
    for (const Case& c : cases) {
        auto element = Parse(c.xml);
        NControl::NXmlLoader::Creator* creator = NControl::NXmlLoader::Find(element->GetName());
        ASSERT_NE(creator, nullptr) << c.xml;
        const int32_t before = window->children.Count();
        NControl* made = creator->Create(window.get(), element.get(), 0);
        if (c.control) {
            ASSERT_EQ(window->children.Count(), before + 1) << c.xml;
            EXPECT_EQ(made, window->children[before]) << c.xml;
            EXPECT_EQ(made->id, NString("x")) << c.xml;
        } else {
            EXPECT_EQ(made, nullptr) << c.xml;
        }
    }
}

TEST_F(Definitions, RegisteredCreatorsReplaceByNameInAnyCase) {
    struct Probe : NControl::NXmlLoader::Creator {
        using Creator::Creator;
        int32_t calls = 0;
        NControl* Create(NControl*, NXMLItem*, uint8_t) override {
            ++calls;
            return nullptr;
        }
    };
    NControl::NXmlLoader::Initialize();
    NControl::NXmlLoader::Creator* before = NControl::NXmlLoader::Find("Control");
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(NControl::NXmlLoader::Find("PANEL"), NControl::NXmlLoader::Find("panel"));
    EXPECT_EQ(NControl::NXmlLoader::Find("nothing"), nullptr);
    auto probe = std::make_unique<Probe>("probeelement");
    Probe* held = probe.get();
    NControl::NXmlLoader::Register(std::move(probe));
    EXPECT_EQ(Load("<w><ProbeElement/><PROBEELEMENT/></w>"), "");
    EXPECT_EQ(held->calls, 2);
    NControl::NXmlLoader::Register(std::make_unique<Probe>("PROBEelement"));
    EXPECT_NE(NControl::NXmlLoader::Find("probeelement"), held);
}

// A control library's registration runs once, whenever it is added: before the registry is filled with it,
// or at once after; adding it again or initialising again runs nothing more.
int32_t libraryRegistrationRuns = 0;
void RegisterLibraryProbe() {
    ++libraryRegistrationRuns;
    struct Probe : NControl::NXmlLoader::Creator {
        using Creator::Creator;
        NControl* Create(NControl*, NXMLItem*, uint8_t) override { return nullptr; }
    };
    NControl::NXmlLoader::Register(std::make_unique<Probe>("libraryprobe"));
}

TEST(LibraryRegistrations, RunOnceAndFillTheRegistry) {
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterLibraryProbe);
    NControl::NXmlLoader::Initialize();
    EXPECT_EQ(libraryRegistrationRuns, 1);
    EXPECT_NE(NControl::NXmlLoader::Find("LibraryProbe"), nullptr);
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterLibraryProbe);
    NControl::NXmlLoader::Initialize();
    EXPECT_EQ(libraryRegistrationRuns, 1);
}

// The enumeration value types of definitions: each reads its names without regard to case, an unknown
// name as the first, and writes the name back as its table spells it.
TEST(ValueTypes, EnumerationTypesReadAndWriteTheirNames) {
    struct Case {
        const char* type;
        const char* value;
        const char* text;
    };
    const Case cases[] = {
        {"horizontalobjectlayout", "right", "Right"},
        {"HorizontalObjectLayout", "nowhere", "Left"},
        {"verticalobjectlayout", "CENTER", "Center"},
        {"verticalobjectlayout", "stretch", "Stretch"},
        {"language", "english", "English"},
        {"language", "Nynorsk", "Nynorsk"},
        {"country", "antiguaandbarbuda", "AntiguaAndBarbuda"},
        {"country", "Atlantis", "Default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        auto definition = Parse(std::string("<value type=\"") + c.type + "\" value=\"" + c.value + "\"/>");
        std::unique_ptr<NValue> value = NControl::NXmlLoader::CreateValue(definition.get());
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(Utf8(value->GetText()), c.text);
    }
    EXPECT_NE(dynamic_cast<NValueEnum<NLocale::Country>*>(
                  NControl::NXmlLoader::CreateValue(Parse("<value type=\"country\"/>").get()).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<NValueEnum<NVerticalObjectLayout>*>(
                  NControl::NXmlLoader::CreateValue(Parse("<value type=\"verticalobjectlayout\"/>").get()).get()),
              nullptr);
}

}  // namespace
