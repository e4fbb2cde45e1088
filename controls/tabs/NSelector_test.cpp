// Selectors in a shown off-screen window: the cell geometry, selecting (binding rule, clamping, change
// events), a bound value object's steps, the mouse and the keys, painting, and the saved state.

#include "controls/tabs/NSelector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "controls/scrolling/NScrollingTestSupport.h"
#include "core/threads/NSynchronizationObject.h"
#include "gui/content/NControlContent.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "streams/xml/NXMLItem.h"
#include "values/NValue.h"

namespace {

using namespace NGuiTestSupport;

// A value of a given number of steps standing at a normalised position; counts its deletions.
class SelectorTestValue : public NValue {
public:
    SelectorTestValue(int32_t stepCount, double position, int32_t* deletions = nullptr)
        : steps(stepCount), normalized(position), deleted(deletions) {}
    ~SelectorTestValue() override {
        if (deleted != nullptr) ++*deleted;
    }
    NString GetText() const override { return NString(); }
    bool SetText(const NString&) override { return false; }
    NString FormatValue() const override { return NString(); }
    bool ParseText(const NString&) override { return false; }
    void Clamp() override {}
    bool Increment(int32_t, int32_t) override { return false; }
    bool IncrementLinear(int32_t) override { return false; }
    double GetNormalized() const override { return normalized; }
    bool SetNormalized(double position) override {
        const bool changed = position != normalized;
        normalized = position;
        return changed;
    }
    int32_t GetStepCount() const override { return steps; }
    bool SetDefault() override { return false; }
    // "s0", "s1", ... by the step the position stands for.
    NString GetDisplayTextAt(double position) const override {
        return NString("s") + NString::FormatInteger(int64_t(std::lround(position * (steps > 1 ? steps - 1 : 0))), 10);
    }

    int32_t steps;
    double normalized;
    int32_t* deleted;
};

class Selectors : public ::testing::Test {
protected:
    Selectors() : session(new NTestStyle), system(session.System()) { window = MakeWindow(u"window", 0, 0, 320, 200); }
    ~Selectors() override { window.reset(); }

    // A selector at 10, 10 of the window of width x height with the given item texts.
    NSelector* Add(int32_t w, int32_t h, std::initializer_list<const char*> texts, NValue* value = nullptr,
                   bool owns = false) {
        auto* selector = new NSelector(window.get(), NString("selector"), value, owns);  // owned by the window
        for (const char* text : texts) selector->AddItem(NContentData::CreateSharedFromText(text, 24));
        selector->x = selector->y = 10;
        selector->width = w;
        selector->height = h;
        selector->SetFlag(NControlFlag::AbsolutePosition);
        selector->UpdateWindowPosition();
        selector->UpdateClientRects();
        counter.Listen(selector);
        return selector;
    }
    void Show() {
        if (!window->GetFlag(NControlFlag::WindowShown)) window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }
    int32_t TakeChanges() {
        EXPECT_TRUE(Drain(system));
        return counter.Take();
    }
    NSystemEvent KeyEvent(uint32_t type, uint32_t key) {
        NSystemEvent event;
        event.type = type;
        event.key = key;
        return event;
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NScrollingTestSupport::ChangeCounter counter;
};

TEST_F(Selectors, CellsShareTheLengthWithTheRemainderAtTheEnd) {
    struct Case {
        int32_t length;
        int32_t count;
        std::vector<int32_t> sizes;
    };
    const Case cases[] = {
        {102, 5, {20, 20, 20, 21, 21}}, {100, 4, {25, 25, 25, 25}}, {7, 3, {2, 2, 3}}, {2, 3, {0, 1, 1}}, {50, 1, {50}},
    };
    for (const bool vertical : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.length) + (vertical ? " vertical" : " horizontal"));
            auto* selector = Add(vertical ? 30 : c.length, vertical ? c.length : 30, {});
            for (int32_t i = 0; i < c.count; ++i) selector->AddItem(NSharedContent());
            selector->SetSelectorFlags(NSelector::Vertical, vertical);
            int32_t start = 0;
            for (int32_t i = 0; i < c.count; ++i) {
                const NRect r = selector->GetItemRect(i);
                const NRect expected = vertical ? NRect{0, start, 29, start + c.sizes[i] - 1}
                                                : NRect{start, 0, start + c.sizes[i] - 1, 29};
                EXPECT_EQ(r, expected) << i;
                if (c.sizes[i] > 0) {
                    EXPECT_EQ(selector->GetItemAt(vertical ? 5 : start, vertical ? start : 5), i);
                    const int32_t end = start + c.sizes[i] - 1;
                    EXPECT_EQ(selector->GetItemAt(vertical ? 29 : end, vertical ? end : 29), i) << "edges count";
                }
                start += c.sizes[i];
            }
            EXPECT_EQ(selector->GetItemRect(-1), (NRect{0, 0, -1, -1}));
            EXPECT_EQ(selector->GetItemRect(c.count), (NRect{0, 0, -1, -1}));
            EXPECT_EQ(selector->GetItemAt(vertical ? 5 : c.length, vertical ? c.length : 5), -1);
            delete selector;
        }
}

TEST_F(Selectors, SetValueClampsBindsAndNotifiesOnlyOnAChange) {
    NSelector* selector = Add(90, 20, {"a", "b", "c"});
    Show();
    struct Step {
        int32_t value;
        bool notify;
        int32_t selected;
        int32_t changes;
    };
    const Step steps[] = {
        {7, true, 2, 1}, {2, true, 2, 0}, {-3, true, 0, 1}, {1, false, 1, 0}, {1, true, 1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        selector->SetValue(NValueLink<int32_t>(s.value), s.notify);
        EXPECT_EQ(selector->GetSelected(), s.selected);
        EXPECT_EQ(TakeChanges(), s.changes);
    }

    // Bound to an outside integer: the selector takes it at once, clamped, and writes into it.
    int32_t outside = 9;
    selector->SetValue(NValueLink<int32_t>(&outside), true);
    EXPECT_EQ(outside, 2);
    EXPECT_EQ(selector->GetSelected(), 2);
    EXPECT_EQ(TakeChanges(), 1);
    selector->SetValue(NValueLink<int32_t>(0), false);
    EXPECT_EQ(outside, 0);
    // An empty link takes the selector back to its own integer, which kept its last value.
    selector->SetValue(NValueLink<int32_t>(), false);
    EXPECT_EQ(selector->GetSelected(), 1);
    selector->SetValue(NValueLink<int32_t>(2), false);
    EXPECT_EQ(outside, 0);

    NSelector* empty = Add(90, 20, {});
    empty->SetValue(NValueLink<int32_t>(5), false);
    EXPECT_EQ(empty->GetSelected(), 0);
    EXPECT_EQ(empty->GetItemAt(40, 10), -1);
}

TEST_F(Selectors, BoundValueGivesTheItemsAndFollowsTheSelection) {
    struct Case {
        int32_t steps;
        double position;
        int32_t count;
        int32_t selected;
    };
    const Case cases[] = {
        {3, 0.5, 3, 1},          {4, 0.5, 4, 2}, {4, 0.49, 4, 1},
        {1, 0.7, 1, 0},          {0, 0.5, 0, 0}, {4, 3.0, 4, 3},  // a position past the range still selects an item
        {4, std::nan(""), 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.steps) + " steps at " + std::to_string(c.position));
        auto* value = new SelectorTestValue(c.steps, c.position);
        NSelector* selector = Add(90, 20, {}, value, true);
        EXPECT_EQ(selector->GetCount(), c.count);
        EXPECT_EQ(selector->GetSelected(), c.selected);
        for (int32_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(selector->items[i]->GetText(), NString("s") + NString::FormatInteger(int64_t(i), 10));
            EXPECT_EQ(selector->items[i]->alignment, 0) << "centred";
        }
        delete selector;
    }

    int32_t deletions = 0;
    auto* value = new SelectorTestValue(5, 0.0, &deletions);
    NSelector* selector = Add(100, 20, {}, value, true);
    Show();
    // Selecting sets the value to that step; a changed value is read back by Actualise.
    selector->SetValue(NValueLink<int32_t>(3), false);
    EXPECT_DOUBLE_EQ(value->normalized, 0.75);
    value->normalized = 0.3;  // 1.2 rounds to 1
    selector->Actualise();
    EXPECT_EQ(selector->GetSelected(), 1);
    EXPECT_DOUBLE_EQ(value->normalized, 0.25) << "the value is set to the step it was rounded to";
    EXPECT_EQ(TakeChanges(), 0);

    // Rebinding deletes an owned value; null removes every item and keeps the index.
    selector->SetValueObject(new SelectorTestValue(3, 1.0, &deletions));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(selector->GetSelected(), 2);
    selector->selectorFlags &= static_cast<uint8_t>(~NSelector::OwnsValue);
    auto* kept = static_cast<SelectorTestValue*>(selector->GetValueObject());
    selector->SetValueObject(nullptr);
    EXPECT_EQ(deletions, 1) << "not owned";
    EXPECT_EQ(selector->GetCount(), 0);
    EXPECT_EQ(selector->GetSelected(), 2);
    delete kept;
    EXPECT_EQ(deletions, 2);
    // An owned value dies with the selector.
    selector->SetValueObject(new SelectorTestValue(2, 0, &deletions));
    selector->selectorFlags |= NSelector::OwnsValue;
    delete selector;
    EXPECT_EQ(deletions, 3);
}

// Its step contents cannot be made: binding it to a selector throws once the selector holds it.
class SelectorUnshownValue : public SelectorTestValue {
public:
    using SelectorTestValue::SelectorTestValue;
    NContentData* GetStepContent(int32_t) override { throw std::bad_alloc(); }
};

TEST_F(Selectors, AConstructorThatThrowsDeletesAnOwnedValueOnly) {
    auto* lock = new NControlTestSupport::FailingLock;
    window->windowLock.Set(lock, true);
    const int32_t children = window->children.Count();
    enum class Failure { ParentLock, StepContents };
    for (const Failure failure : {Failure::ParentLock, Failure::StepContents})
        for (const bool owned : {true, false}) {
            SCOPED_TRACE(std::string(failure == Failure::ParentLock ? "parent lock" : "step contents") +
                         (owned ? ", owned" : ", borrowed"));
            int32_t deletions = 0;
            auto make = [&] {
                return failure == Failure::ParentLock ? new SelectorTestValue(3, 0.0, &deletions)
                                                      : new SelectorUnshownValue(3, 0.0, &deletions);
            };
            lock->armed = failure == Failure::ParentLock;
            std::unique_ptr<SelectorTestValue> borrowed(owned ? nullptr : make());
            NOwnerPointer<NValue> value =
                owned ? NOwnerPointer<NValue>(make(), true) : NOwnerPointer<NValue>(borrowed.get(), false);
            EXPECT_THROW(new NSelector(window.get(), NString("selector"), std::move(value)), std::bad_alloc);
            EXPECT_EQ(deletions, owned ? 1 : 0);
            EXPECT_EQ(window->children.Count(), children);
        }
}

TEST_F(Selectors, AddedItemsAreCentredCopies) {
    NSharedContent caption = NContentData::CreateSharedFromText("left", 24);
    caption.Edit().alignment = NContentData::DefaultAlignment;
    NSelector* selector = Add(90, 20, {});
    selector->AddItem(caption);
    EXPECT_EQ(caption->alignment, NContentData::DefaultAlignment);
    EXPECT_EQ(selector->items[0]->alignment, 0);
    EXPECT_EQ(selector->items[0]->GetText(), NString("left"));
    EXPECT_NE(selector->items[0].Get(), caption.Get());
}

TEST_F(Selectors, MouseSelectsAndTracksTheHoveredCell) {
    NSelector* selector = Add(120, 24, {"a", "b", "c"});
    selector->controlType = NControlType::Panel;  // a one-pixel border around the cells
    selector->UpdateClientRects();
    Show();
    ASSERT_EQ(selector->clientRect, (NRect{1, 1, 118, 22}));
    const int32_t wx = selector->windowX;
    const int32_t wy = selector->windowY;

    Mouse(system, window.get(), NSystemEvent::MouseMove, wx + 50, wy + 10);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(selector->hovered, 1);
    Mouse(system, window.get(), NSystemEvent::LeftDown, wx + 100, wy + 10, NSystemEvent::LeftButton);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(selector->GetSelected(), 2);
    EXPECT_EQ(selector->hovered, 2) << "a press tracks the hovered cell as a move does";
    Mouse(system, window.get(), NSystemEvent::LeftUp, wx + 100, wy + 10);
    EXPECT_EQ(TakeChanges(), 1);
    EXPECT_EQ(selector->GetSelected(), 2);
    // The release ends the press's mouse capture, and the end of a capture takes the hover from the
    // window's controls until the pointer moves again.
    EXPECT_EQ(selector->hovered, -1);
    Mouse(system, window.get(), NSystemEvent::MouseMove, wx + 100, wy + 10);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(selector->hovered, 2);

    // On the border: nothing selected, but the hovered cell follows the pointer (none there).
    Mouse(system, window.get(), NSystemEvent::LeftDown, wx + 50, wy, NSystemEvent::LeftButton);
    Mouse(system, window.get(), NSystemEvent::LeftUp, wx + 50, wy);
    EXPECT_EQ(TakeChanges(), 0);
    EXPECT_EQ(selector->GetSelected(), 2);
    EXPECT_EQ(selector->hovered, -1);

    Mouse(system, window.get(), NSystemEvent::MouseMove, wx + 10, wy + 10);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(selector->hovered, 0);
    NSystemEvent leave;
    leave.type = NSystemEvent::MouseLeave;
    EXPECT_EQ(selector->OnEvent(&leave), 1);
    EXPECT_EQ(selector->hovered, -1);
}

TEST_F(Selectors, ArrowKeysSelectTheNeighboursAndAreAlwaysConsumed) {
    NSelector* selector = Add(90, 20, {"a", "b", "c"});
    selector->SetSelectorFlags(NSelector::Vertical, true);  // Left and Right all the same
    Show();
    struct Step {
        uint32_t key;
        int32_t selected;
        int32_t changes;
    };
    const Step steps[] = {
        {NKeyCode::Left, 0, 0},  {NKeyCode::Right, 1, 1}, {NKeyCode::Right, 2, 1},
        {NKeyCode::Right, 2, 0}, {NKeyCode::Left, 1, 1},
    };
    for (const Step& s : steps) {
        NSystemEvent down = KeyEvent(NSystemEvent::KeyDown, s.key);
        NSystemEvent up = KeyEvent(NSystemEvent::KeyUp, s.key);
        EXPECT_EQ(selector->OnEvent(&down), 1);
        EXPECT_EQ(selector->OnEvent(&up), 1);
        EXPECT_EQ(selector->GetSelected(), s.selected);
        EXPECT_EQ(TakeChanges(), s.changes);
    }
    // Up and Down are not the selector's: the base handler takes them to move the focus, and the
    // selection stays.
    for (uint32_t key : {NKeyCode::Up, NKeyCode::Down}) {
        NSystemEvent down = KeyEvent(NSystemEvent::KeyDown, key);
        EXPECT_EQ(selector->OnEvent(&down), 1);
        EXPECT_EQ(selector->GetSelected(), 1);
        EXPECT_EQ(TakeChanges(), 0);
    }

    // Through the window to the focused selector.
    selector->SetFocus();
    Key(system, window.get(), NKeyCode::Right);
    EXPECT_EQ(TakeChanges(), 1);
    EXPECT_EQ(selector->GetSelected(), 2);
}

TEST_F(Selectors, PaintsTheSelectedHoveredAndGradientCells) {
    NSelector* selector = Add(150, 30, {"", "", ""});
    selector->SetValue(NValueLink<int32_t>(1), false);
    selector->SetFlag(NControlFlag::TabStop, false);  // no focus when the window shows
    Show();
    const int32_t wx = selector->windowX;
    const int32_t wy = selector->windowY;
    auto at = [&](int32_t cell, int32_t py) {
        return Pixel(system, window.get(), wx + selector->GetItemRect(cell).left + 2, wy + py);
    };
    // Black at the given alpha factor over the background.
    auto darkened = [](const NColor& under, uint32_t factor) {
        const uint32_t alpha = (256u * factor) >> 8;
        auto channel = [&](uint8_t v) { return int32_t(v * (255 - alpha) / 255); };
        return NColor::FromRGBA(uint8_t(channel(under.red)), uint8_t(channel(under.green)),
                                uint8_t(channel(under.blue)));
    };
    auto near = [](const NColor& a, const NColor& b) {
        return std::abs(a.red - b.red) <= 2 && std::abs(a.green - b.green) <= 2 && std::abs(a.blue - b.blue) <= 2;
    };
    ASSERT_EQ(selector->GetStateColor(NStdColor::Shape).Word(), NColor::FromRGBA(0, 0, 0).Word());
    const NColor background = at(0, 5);
    EXPECT_TRUE(near(at(1, 5), darkened(background, 90))) << "selected";
    EXPECT_TRUE(near(at(2, 5), background));

    selector->hovered = 2;
    selector->Invalidate();
    ASSERT_TRUE(Drain(system));
    EXPECT_TRUE(near(at(2, 5), darkened(background, 30))) << "hovered";

    // A focused selector (or one asked to) lays a faint shade over every cell first.
    selector->hovered = -1;
    selector->SetSelectorFlags(NSelector::FaintBackground, true);
    ASSERT_TRUE(Drain(system));
    EXPECT_TRUE(near(at(0, 5), darkened(background, 15)));
    selector->SetSelectorFlags(NSelector::FaintBackground, false);
    ASSERT_TRUE(Drain(system));
    EXPECT_TRUE(near(at(0, 5), background));
    selector->SetFlag(NControlFlag::TabStop, true);
    selector->SetFocus();
    selector->Invalidate();
    ASSERT_TRUE(Drain(system));
    EXPECT_NE(at(0, 5).Word(), background.Word()) << "focused";
    // A control that may no longer take the focus gives it up when nothing else takes it.
    selector->SetFlag(NControlFlag::TabStop, false);
    selector->FocusNext();
    ASSERT_EQ(window->focusedControl, nullptr);
    selector->Invalidate();
    ASSERT_TRUE(Drain(system));

    // The gradient runs from the shape colour at the top to the far colour in the middle and back.
    selector->SetSelectorFlags(NSelector::GradientHighlight, true);
    ASSERT_TRUE(Drain(system));
    // Black has no brightest channel to scale: the far colour is grey 40.
    EXPECT_TRUE(near(at(1, 0), NColor::FromRGBA(0, 0, 0)));
    EXPECT_GE(at(1, 14).green, 34);
    EXPECT_LE(at(1, 14).green, 40);
    EXPECT_GE(at(1, 15).green, 34);
    EXPECT_TRUE(near(at(1, 29), NColor::FromRGBA(0, 0, 0)));
    EXPECT_TRUE(near(at(0, 14), at(0, 5)));
    EXPECT_FALSE(selector->GetFlag(NControlFlag::ShowsPressedLook)) << "only while the cell is drawn";

    int32_t w = 0;
    int32_t h = 0;
    selector->GetMinimalContentSize(w, h);
    int32_t itemWidth = 0;
    int32_t itemHeight = 0;
    {
        NMeasuringScope scope(*selector);
        ASSERT_NE(scope.Drawer(), nullptr);
        selector->items[0]->ComputeSize(*scope.Drawer(), itemWidth, itemHeight);
    }
    EXPECT_EQ(w, (itemWidth + 2) * 3);
    EXPECT_EQ(h, itemHeight + 2);
    selector->SetSelectorFlags(NSelector::Vertical, true);
    selector->GetMinimalContentSize(w, h);
    EXPECT_EQ(w, itemWidth + 2);
    EXPECT_EQ(h, (itemHeight + 2) * 3);
}

TEST_F(Selectors, SavedStateRoundTripsAndHostileStateIsClamped) {
    NSelector* selector = Add(90, 20, {"a", "b", "c"});
    selector->SetValue(NValueLink<int32_t>(2), false);
    NXMLItem state;
    EXPECT_TRUE(selector->SaveState(&state));
    EXPECT_EQ(state.GetAttributeOrDefault(NString("selected"), NString()), NString("2"));
    NSelector* other = Add(90, 20, {"a", "b", "c"});
    other->LoadState(&state);
    EXPECT_EQ(other->GetSelected(), 2);

    struct Case {
        const char* xml;
        int32_t selected;
    };
    const Case cases[] = {
        {"<s/>", 1},
        {"<s selected=\"7\"/>", 2},
        {"<s selected=\"-4\"/>", 0},
        {"<s selected=\"0x1\"/>", 0},
        {"<s selected=\"2abc\"/>", 2},
        {"<s selected=\"\"/>", 0},
        {"<s selected=\"99999999999999999999\"/>", 0},
        {"<s selected=\"-2147483648\"/>", 0},
        {"<s selected=\"2147483647\"/>", 2},
    };
    auto* value = new SelectorTestValue(3, 0.5);
    NSelector* bound = Add(90, 20, {}, value, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        bound->SetValue(NValueLink<int32_t>(1), false);
        auto element = NScrollingTestSupport::Parse(c.xml);
        bound->LoadState(element.get());
        EXPECT_EQ(bound->GetSelected(), c.selected);
        EXPECT_DOUBLE_EQ(value->normalized, c.selected / 2.0) << "the value follows";
    }
    EXPECT_EQ(TakeChanges(), 0);

    NSelector* empty = Add(90, 20, {});
    auto element = NScrollingTestSupport::Parse("<s selected=\"3\"/>");
    empty->LoadState(element.get());
    EXPECT_EQ(empty->GetSelected(), 0);
}

}  // namespace
