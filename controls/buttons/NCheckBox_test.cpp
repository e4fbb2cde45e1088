// Check boxes and exclusive check-box groups driven through the off-screen window system.

#include "controls/buttons/NCheckBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButtonCreators.h"
#include "core/NException.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"
#include "styles/textured/NTexturedStyleTestSupport.h"

namespace {

using namespace NGuiTestSupport;

constexpr uint32_t checkBoxKeyEnter = 13;

std::unique_ptr<NXMLItem> ParseCheckBoxXml(const std::string& xml) {
    auto item = std::make_unique<NXMLItem>();
    EXPECT_TRUE(NXMLTestSupport::LoadBytes(*item, xml)) << xml;
    return item;
}

class Changes : public NEventTarget {
public:
    int32_t count = 0;
    void OnChanged(NOnNotifyParams*) { ++count; }
};

class CheckBoxes : public ::testing::Test {
protected:
    CheckBoxes() : session(new NTestStyle), system(session.System()) { window = MakeWindow(u"window", 0, 0, 200, 150); }

    NCheckBox* Add(const char16_t* id, int32_t x, int32_t y, NValueLink<int8_t> link = NValueLink<int8_t>()) {
        auto* box = new NCheckBox(window.get(), id, NSharedContent(), link);
        box->x = x;
        box->y = y;
        box->width = 60;
        box->height = 20;
        box->UpdateWindowPosition();
        NEventBase::ConnectMember(&box->changed, &changes, &Changes::OnChanged);
        return box;
    }
    void Show() {
        window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }
    void Press(NControl* box, int32_t dx = 5) {
        Mouse(system, window.get(), NSystemEvent::LeftDown, box->windowX + dx, box->windowY + 5,
              NSystemEvent::LeftButton);
        Mouse(system, window.get(), NSystemEvent::LeftUp, box->windowX + dx, box->windowY + 5);
        ASSERT_TRUE(Drain(system));
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    Changes changes;
};

TEST_F(CheckBoxes, ClicksAndEnterStepThroughTheStates) {
    struct Case {
        const char* name;
        bool threeState;
        int8_t initial;
        std::vector<int8_t> states;  // after each press
    };
    const Case cases[] = {
        {"two states", false, 0, {1, 0, 1}},
        {"two states from grayed", false, 2, {0, 1}},
        {"three states", true, 0, {1, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        for (bool byKey : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byKey ? ", Enter" : ", mouse"));
            NCheckBox* box = Add(u"box", 20, 20, NValueLink<int8_t>(c.initial));
            box->SetThreeState(c.threeState);
            Show();
            changes.count = 0;
            for (int8_t expected : c.states) {
                if (byKey) {
                    box->SetFocus();
                    Key(system, window.get(), checkBoxKeyEnter);
                    ASSERT_TRUE(Drain(system));
                } else {
                    Press(box);
                }
                EXPECT_EQ(box->GetState(), expected);
            }
            EXPECT_EQ(changes.count, int32_t(c.states.size()));
            delete box;
        }
    }
}

TEST_F(CheckBoxes, ToggleHappensOnThePress) {
    NCheckBox* box = Add(u"box", 20, 20);
    Show();
    Mouse(system, window.get(), NSystemEvent::LeftDown, box->windowX + 5, box->windowY + 5, NSystemEvent::LeftButton);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(box->GetState(), 1);
    Mouse(system, window.get(), NSystemEvent::LeftUp, box->windowX + 5, box->windowY + 5);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(box->GetState(), 1);
}

TEST_F(CheckBoxes, ConstructionBindsAndClamps) {
    struct Case {
        int8_t value;
        int8_t state;
    };
    for (const Case& c : {Case{5, 2}, Case{-1, 0}, Case{1, 1}, Case{2, 2}}) {
        SCOPED_TRACE(int(c.value));
        NCheckBox own(window.get(), u"own", NSharedContent(), NValueLink<int8_t>(c.value));
        EXPECT_EQ(own.GetState(), c.state);
        EXPECT_EQ(own.defaultState, c.state);
        int8_t outside = c.value;
        NCheckBox bound(window.get(), u"bound", NSharedContent(), NValueLink<int8_t>(&outside));
        EXPECT_EQ(outside, c.state);  // the outside byte is clamped too
        bound.Toggle();
        EXPECT_EQ(outside, c.state == 0 ? 1 : 0);
    }
    NCheckBox unassigned(window.get(), u"empty", NSharedContent(), NValueLink<int8_t>());
    EXPECT_EQ(unassigned.GetState(), 0);
}

TEST_F(CheckBoxes, SetCheckRebindsAndRedrawsOnlyOnChange) {
    NCheckBox* box = Add(u"box", 20, 20);
    Show();
    int8_t outside = 2;
    box->SetCheck(NValueLink<int8_t>(&outside));
    EXPECT_EQ(box->GetState(), 2);
    EXPECT_FALSE(system.GetUpdateRect(window.get()).IsEmpty());
    ASSERT_TRUE(Drain(system));
    box->SetCheck(NValueLink<int8_t>(&outside));   // same binding: nothing happens
    box->SetCheck(NValueLink<int8_t>(int8_t(2)));  // same value: nothing happens
    EXPECT_TRUE(system.GetUpdateRect(window.get()).IsEmpty());
    box->SetCheck(NValueLink<int8_t>(int8_t(1)));
    EXPECT_EQ(outside, 1);
    box->SetCheck(NValueLink<int8_t>());
    EXPECT_EQ(box->GetState(), 0);  // its own storage again
    EXPECT_EQ(outside, 1);
}

TEST_F(CheckBoxes, GroupKeepsOneBoxOn) {
    NCheckBoxGroup group;
    NCheckBox* boxes[3] = {Add(u"a", 10, 20), Add(u"b", 70, 20, NValueLink<int8_t>(int8_t(1))), Add(u"c", 130, 20)};
    for (NCheckBox* box : boxes) group.Add(box);
    EXPECT_EQ(group.checked, boxes[1]);
    EXPECT_TRUE(boxes[0]->IsRadioButton());
    Show();
    Press(boxes[0]);
    EXPECT_EQ(boxes[0]->GetState(), 1);
    EXPECT_EQ(boxes[1]->GetState(), 0);
    EXPECT_EQ(group.checked, boxes[0]);
    Press(boxes[0]);  // the box that is on stays on
    EXPECT_EQ(boxes[0]->GetState(), 1);
    EXPECT_EQ(boxes[2]->GetState(), 0);

    // A box that is on joins a group that has one already: it is set off.
    NCheckBox* late = Add(u"late", 10, 60, NValueLink<int8_t>(int8_t(1)));
    group.Add(late);
    EXPECT_EQ(late->GetState(), 0);
    EXPECT_EQ(group.checked, boxes[0]);

    // A member deleted before the group is never reached again.
    delete boxes[0];
    EXPECT_EQ(group.checked, nullptr);
    boxes[2]->SetCheck(NValueLink<int8_t>(int8_t(1)));
    EXPECT_EQ(late->GetState(), 0);
    EXPECT_EQ(group.checked, boxes[2]);
    group.Clear();
    EXPECT_FALSE(boxes[2]->IsRadioButton());
}

TEST_F(CheckBoxes, StateImages) {
    NCheckBox* box = Add(u"box", 20, 20);
    NBitmap on, off, grayed;
    box->images[0] = &on;
    box->images[1] = &off;
    box->images[2] = &grayed;
    box->imageAlphas[0] = 10;
    box->imageAlphas[1] = 20;
    box->imageAlphas[2] = 30;
    struct Case {
        int32_t state;
        NBitmap* image;
        uint8_t alpha;
    };
    for (const Case& c : {Case{1, &on, 10}, Case{0, &off, 20}, Case{2, &grayed, 30}}) {
        uint8_t alpha = 0;
        EXPECT_EQ(box->GetStateImage(c.state, alpha), c.image) << c.state;
        EXPECT_EQ(alpha, c.alpha) << c.state;
    }
    for (int32_t bad : {3, -1}) {
        uint8_t alpha = 0;
        try {
            box->GetStateImage(bad, alpha);
            ADD_FAILURE() << bad << " did not throw";
        } catch (const NException& failure) {
            EXPECT_EQ(failure.Message(), NString("Invalid checkbox state to get image to."));
        }
    }
}

TEST_F(CheckBoxes, ContentMakesRoomForTheMark) {
    NCheckBox* box = Add(u"box", 20, 20);
    const int32_t mark = NTestStyle().GetMetric(NStyleMetric::CheckBoxIconSize);
    int32_t width = 0;
    int32_t height = 0;
    box->GetMinimalContentSize(width, height);
    NControlContent plain(window.get(), u"plain");
    int32_t plainWidth = 0;
    int32_t plainHeight = 0;
    plain.GetMinimalContentSize(plainWidth, plainHeight);
    EXPECT_EQ(width, plainWidth + mark);
    NRect frame{0, 0, 59, 19};
    NRect client{2, 2, 57, 17};
    box->AdjustClientRects(frame, client);
    EXPECT_EQ(frame.left, mark);
    EXPECT_EQ(client.left, 2 + mark);
}

TEST_F(CheckBoxes, DefinitionAndSavedState) {
    RegisterButtonCreators();
    struct Case {
        const char* xml;
        bool threeState;
        int8_t state;
        int32_t defaultState;
    };
    const Case cases[] = {
        {"<checkbox/>", false, 0, 0},
        {"<CheckBox check=\"2\"/>", false, 1, 0},  // a definition sets on or off, never grayed
        {"<checkbox threestate=\"1\" default=\"5\" check=\"0\"/>", true, 0, 1},
        {"<checkbox check=\"true\"/>", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto definition = ParseCheckBoxXml(std::string("<window>") + c.xml + "</window>");
        NControl::NXmlLoader::LoadChildren(window.get(), definition.get(), 0);
        ASSERT_EQ(window->children.Count(), 1);
        auto* box = dynamic_cast<NCheckBox*>(window->children[0]);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ((box->checkFlags & NCheckBox::ThreeState) != 0, c.threeState);
        EXPECT_EQ(box->GetState(), c.state);
        EXPECT_EQ(box->defaultState, c.defaultState);
        delete box;
    }

    // A grayed box saves "2" and restores it even when it is not three-state; without "check" the default
    // state comes back; a hand-edited number stays within the three states.
    NCheckBox* box = Add(u"box", 20, 20, NValueLink<int8_t>(int8_t(2)));
    box->defaultState = 1;
    NXMLItem state;
    EXPECT_TRUE(box->SaveState(&state));
    ASSERT_TRUE(state.HasAttribute(NString("check")));
    EXPECT_EQ(state.GetAttribute(), NString("2"));
    box->SetCheck(NValueLink<int8_t>(int8_t(0)));
    box->LoadState(&state);
    EXPECT_EQ(box->GetState(), 2);
    NXMLItem empty;
    box->LoadState(&empty);
    EXPECT_EQ(box->GetState(), 1);
    NXMLItem edited;
    edited.SetIntegerAttribute(NString("check"), 300);
    box->LoadState(&edited);
    EXPECT_EQ(*box->state.pointer, 2);
}

TEST_F(CheckBoxes, InfoCheckBoxFace) {
    NCheckBoxWithInfo box(window.get(), u"info", NString("Title"), NString("More"));
    const NSharedContent face = box.GetContent();
    EXPECT_NE(face->GetSTML(), nullptr);
    EXPECT_EQ(face->alignment, 1);  // left, centred vertically
    EXPECT_EQ(box.controlType, NControlType::CheckBox);
}

}  // namespace

namespace {

using namespace NGuiTestSupport;
using NTexturedStyleTestSupport::FlatElement;
using NTexturedStyleTestSupport::PaintStyle;

// The textured style paints a box's mark in columns 0 to 12 (its check-box icon size is 12) from what the
// box tells it: the state's element, the radio set for a group member, or the box's own picture.
TEST(CheckBoxPainting, StyleDrawsTheMarkTheBoxAsksFor) {
    Session session(new PaintStyle([](NTexturedStyle::Tables& t) {
        t.checkBox.image = FlatElement(PaintStyle::Red);
        t.checkBox.on = FlatElement(PaintStyle::Green);
        t.checkBox.off = FlatElement(PaintStyle::Blue);
        t.checkBox.grayed = FlatElement(PaintStyle::Grey);
        t.radioButton.image = FlatElement(PaintStyle::Yellow);
        t.radioButton.on = FlatElement(PaintStyle::Cyan);
        t.radioButton.off = FlatElement(PaintStyle::Blue);
    }));
    NWindowSystemOffscreen& system = session.System();
    auto window = MakeWindow(u"window", 0, 0, 200, 150);
    auto* box = new NCheckBox(window.get(), u"box");
    box->SetThreeState(true);
    box->x = 20;
    box->y = 20;
    box->width = 60;
    box->height = 12;
    box->UpdateWindowPosition();
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    const int32_t markX = box->windowX + 6;
    const int32_t imageX = box->windowX + 30;
    const int32_t y = box->windowY + 5;
    for (NColor mark : {PaintStyle::Blue, PaintStyle::Green, PaintStyle::Grey}) {
        EXPECT_EQ(Pixel(system, window.get(), markX, y), mark) << int(box->GetState());
        EXPECT_EQ(Pixel(system, window.get(), box->windowX + 12, y), mark) << int(box->GetState());
        EXPECT_EQ(Pixel(system, window.get(), imageX, y), PaintStyle::Red) << int(box->GetState());
        box->Toggle();
        ASSERT_TRUE(Drain(system));
    }

    // Its own picture for "on", centred in the mark's 13 x 12 rectangle.
    NBitmap own(NVector2DT<int>{8, 8}, false);
    std::fill_n(own.Pixels(), 64, PaintStyle::Yellow);
    box->images[0] = &own;
    box->SetCheck(NValueLink<int8_t>(int8_t(1)));
    ASSERT_TRUE(Drain(system));
    const NColor drawn = Pixel(system, window.get(), markX, y);  // scaled, so within a step
    EXPECT_NEAR(drawn.red, PaintStyle::Yellow.red, 1);
    EXPECT_NEAR(drawn.green, PaintStyle::Yellow.green, 1);
    EXPECT_NEAR(drawn.blue, PaintStyle::Yellow.blue, 1);
    box->images[0] = nullptr;

    // A group member is painted as a radio button.
    NCheckBoxGroup group;
    group.Add(box);
    box->Invalidate();
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(Pixel(system, window.get(), markX, y), PaintStyle::Cyan);
    EXPECT_EQ(Pixel(system, window.get(), imageX, y), PaintStyle::Yellow);
    window.reset();
}

}  // namespace
