// The 2-D vector editor: its binding and normalisation, the mouse, definitions, saved state, help and
// painting, driven through the off-screen window system.

#include "controls/meters/NVector2DEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "controls/graphs/NGraphTestSupport.h"
#include "core/text/NStringTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;
using Vector2DEditorVector = NVector2DEditor::Vector;

struct Vector2DEditorCounter : NEventTarget {
    void On(NOnNotifyParams* params) {
        ++count;
        if (auto* editor = dynamic_cast<NVector2DEditor*>(params->sender)) seen.push_back(editor->GetValue());
    }
    int32_t count = 0;
    std::vector<NVector2DEditor::Vector> seen;  // the value each change was heard with
};

class Vector2DEditors : public ::testing::Test {
protected:
    Vector2DEditors() : session(new NTestStyle), system(session.System()) {
        window = MakeWindow(u"window", 0, 0, 200, 150);
        editor = new NVector2DEditor(window.get(), u"v");
        editor->x = 20;
        editor->y = 20;
        editor->width = 81;
        editor->height = 81;
        editor->UpdateWindowPosition();
        NEventBase::ConnectMember(&editor->changed, &changes, &Vector2DEditorCounter::On);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
    }
    ~Vector2DEditors() override {
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    // The window point at dx, dy from the editor's client centre.
    NVector2DT<int> FromCentre(int32_t dx, int32_t dy) const {
        const NRect& r = editor->clientRect;
        return {editor->windowX + (r.left + r.right) / 2 + dx, editor->windowY + (r.top + r.bottom) / 2 + dy};
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NVector2DEditor* editor = nullptr;
    Vector2DEditorCounter changes;
};

TEST_F(Vector2DEditors, SetValueNormalisesAndBinds) {
    struct Case {
        Vector2DEditorVector in, out;
    };
    const Case cases[] = {
        {{3, 4}, {0.6, 0.8}}, {{0, 0}, {0, 0}},
        {{-2, 0}, {-1, 0}},   {{1e300, 1e300}, {std::sqrt(0.5), std::sqrt(0.5)}},
        {{NAN, 2}, {0, 1}},   {{INFINITY, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.x);
        editor->SetValue(NValueLink<Vector2DEditorVector>(c.in));
        EXPECT_NEAR(editor->GetValue().x, c.out.x, 1e-15);
        EXPECT_NEAR(editor->GetValue().y, c.out.y, 1e-15);
    }
    EXPECT_TRUE(editor->assigned);
    Vector2DEditorVector outside{0, 5};
    editor->SetValue(NValueLink<Vector2DEditorVector>(&outside));
    EXPECT_EQ(outside, (Vector2DEditorVector{0, 1}));  // normalised in place
    editor->SetValue(NValueLink<Vector2DEditorVector>(Vector2DEditorVector{-7, 0}));
    EXPECT_EQ(outside, (Vector2DEditorVector{-1, 0}));
    editor->SetValue(NValueLink<Vector2DEditorVector>());
    EXPECT_EQ(editor->target, &editor->own);
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(changes.count, 0);
}

TEST_F(Vector2DEditors, PressesAndDragsPointTheVectorAtTheMouse) {
    NVector2DT<int> p = FromCentre(10, 0);
    Mouse(system, window.get(), NSystemEvent::LeftDown, p.x, p.y, NSystemEvent::LeftButton);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(editor->GetValue(), (Vector2DEditorVector{1, 0}));
    // y grows downwards.
    p = FromCentre(0, 7);
    Mouse(system, window.get(), NSystemEvent::MouseMove, p.x, p.y, NSystemEvent::LeftButton);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(editor->GetValue(), (Vector2DEditorVector{0, 1}));
    // The centre itself gives the zero vector.
    p = FromCentre(0, 0);
    Mouse(system, window.get(), NSystemEvent::MouseMove, p.x, p.y, NSystemEvent::LeftButton);
    Mouse(system, window.get(), NSystemEvent::LeftUp, p.x, p.y);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(editor->GetValue(), (Vector2DEditorVector{0, 0}));
    EXPECT_EQ(changes.count, 3);
    // Moves without the button change nothing.
    p = FromCentre(-5, 0);
    Mouse(system, window.get(), NSystemEvent::MouseMove, p.x, p.y);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(editor->GetValue(), (Vector2DEditorVector{0, 0}));
    EXPECT_EQ(changes.count, 3);
    // A press and a drag handled in one go: each step is heard with the value it set, before the next message.
    changes.seen.clear();
    p = FromCentre(0, -6);
    Mouse(system, window.get(), NSystemEvent::LeftDown, p.x, p.y, NSystemEvent::LeftButton);
    p = FromCentre(-4, 0);
    Mouse(system, window.get(), NSystemEvent::MouseMove, p.x, p.y, NSystemEvent::LeftButton);
    Mouse(system, window.get(), NSystemEvent::LeftUp, p.x, p.y);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(changes.seen, (std::vector<Vector2DEditorVector>{{0, -1}, {-1, 0}}));
    // With y up, a point below the centre points down.
    editor->yUp = true;
    editor->SetFromPoint(FromCentre(0, 9).x, FromCentre(0, 9).y);
    EXPECT_EQ(editor->GetValue(), (Vector2DEditorVector{0, -1}));
}

TEST_F(Vector2DEditors, DefinitionsAndStateReadTheValue) {
    RegisterVector2DEditorCreators();
    struct Case {
        const char* value;
        Vector2DEditorVector out;
    };
    const Case cases[] = {{"3;4", {0.6, 0.8}}, {"0,0", {0, 0}}, {"-5,0", {-1, 0}}, {"2", {1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        NXMLItem definition;
        definition.AddSubItem(NString("Vector2DEditor"))->SetAttribute(NString("value"), NString(c.value));
        NControl::NXmlLoader::LoadChildren(window.get(), &definition, 0);
        auto* made = dynamic_cast<NVector2DEditor*>(window->children[window->children.Count() - 1]);
        ASSERT_NE(made, nullptr);
        EXPECT_NEAR(made->GetValue().x, c.out.x, 1e-15);
        EXPECT_NEAR(made->GetValue().y, c.out.y, 1e-15);
    }

    editor->SetValue(NValueLink<Vector2DEditorVector>(Vector2DEditorVector{1, 1}));
    NXMLItem saved;
    ASSERT_TRUE(editor->SaveState(&saved));
    EXPECT_EQ(Utf8(saved.GetAttributeOrDefault(NString("x"), NString())), "0.707106781187");
    EXPECT_EQ(Utf8(saved.GetAttributeOrDefault(NString("y"), NString())), "0.707106781187");

    struct StateCase {
        const char* x;  // null: absent
        const char* y;
        Vector2DEditorVector out;
    };
    const StateCase states[] = {
        {"0", "-3", {0, -1}},
        {"4", nullptr, {4 / std::sqrt(17.0), -1 / std::sqrt(17.0)}},  // y: the current -1
        {"nan", "1", {0, 1}},                                         // no finite number: 0
        {"junk", "also junk", {0, 0}},                                // unreadable: 0
    };
    for (const StateCase& s : states) {
        SCOPED_TRACE(s.x);
        NXMLItem state;
        if (s.x != nullptr) state.SetAttribute(NString("x"), NString(s.x));
        if (s.y != nullptr) state.SetAttribute(NString("y"), NString(s.y));
        editor->LoadState(&state);
        EXPECT_NEAR(editor->GetValue().x, s.out.x, 1e-12);
        EXPECT_NEAR(editor->GetValue().y, s.out.y, 1e-12);
    }
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(changes.count, 0);
}

TEST_F(Vector2DEditors, DescribesItselfAndPaintsItsLine) {
    NXMLItem info;
    editor->GetHelpInfo(info);
    EXPECT_EQ(Utf8(info.GetAttributeOrDefault(NString("controlname"), NString())), "Vector editor");
    ASSERT_EQ(info.SubItemCount(), 1);
    EXPECT_EQ(Utf8(info.SubItem(0)->text).rfind("<control>Click/drag", 0), 0u);

    editor->SetValue(NValueLink<Vector2DEditorVector>(Vector2DEditorVector{1, 0}));
    ASSERT_TRUE(Drain(system));
    const NColor background = Pixel(system, window.get(), FromCentre(20, -20).x, FromCentre(20, -20).y);
    const NVector2DT<int> onLine = FromCentre(20, 0);
    EXPECT_NE(Pixel(system, window.get(), onLine.x, onLine.y), background);
    editor->SetValue(NValueLink<Vector2DEditorVector>(Vector2DEditorVector{0, 1}));
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(Pixel(system, window.get(), onLine.x, onLine.y), background);
    const NVector2DT<int> below = FromCentre(0, 20);
    EXPECT_NE(Pixel(system, window.get(), below.x, below.y), background);
}

// The line's end: centre plus radius times the vector, truncated toward zero as a whole, for directions
// with negative components (centre 40, 40 and radius 40).
TEST_F(Vector2DEditors, TheLineEndsAtTheTruncatedPoint) {
    ASSERT_EQ(editor->clientRect.left, 0);
    ASSERT_EQ(editor->clientRect.right, 80);
    ASSERT_EQ(editor->clientRect.top, 0);
    ASSERT_EQ(editor->clientRect.bottom, 80);
    const double h = std::sqrt(0.5);
    const struct {
        double x, y;
        bool yUp;
        double endX, endY;
    } rows[] = {
        {-h, h, false, 11, 68},       // 40 - 28.28, 40 + 28.28
        {-h, h, true, 11, 11},        // 40 - 28.28 both
        {0.28, -0.96, false, 51, 1},  // 40 + 11.2, 40 - 38.4
        {0.28, -0.96, true, 51, 78},  // 40 + 11.2, 40 + 38.4
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << ", " << row.y << (row.yUp ? " y up" : ""));
        editor->yUp = row.yUp;
        editor->SetValue(NValueLink<Vector2DEditorVector>(Vector2DEditorVector{row.x, row.y}));
        NGraphTestSupport::RecordingDrawer drawer;
        editor->Paint(drawer);
        const auto lines = drawer.Of('l');
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].x1, 40);
        EXPECT_EQ(lines[0].y1, 40);
        EXPECT_EQ(lines[0].x2, row.endX);
        EXPECT_EQ(lines[0].y2, row.endY);
    }
}

}  // namespace
