// Values handed to the value controls in holders: an owned value dies with its control, and with a
// constructor that throws before the control exists; a borrowed value stays its owner's either way.

#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "controls/values/NControlValue.h"
#include "controls/values/NKnob.h"
#include "controls/values/NSwitcher.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "controls/values/NValueControlTestSupport.h"
#include "controls/values/NValueEditorControl.h"
#include "core/threads/NSynchronizationObject.h"
#include "gui/control/NControlTestSupport.h"

namespace {

using namespace NValueControlTestSupport;

using ControlValueOwnershipMaker =
    std::function<NControlValue*(NControl*, NOwnerPointer<NValue>, NOwnerPointer<NValue>)>;

struct ControlValueOwnershipCase {
    const char* name;
    ControlValueOwnershipMaker make;
    bool takesMaximum;
};

const ControlValueOwnershipCase ControlValueOwnershipCases[] = {
    {"base",
     [](NControl* p, NOwnerPointer<NValue> v, NOwnerPointer<NValue> m) {
         return new NControlValue(p, u"c", std::move(v), std::move(m));
     },
     true},
    {"tracker",
     [](NControl* p, NOwnerPointer<NValue> v, NOwnerPointer<NValue> m) {
         return new NTracker(p, u"c", std::move(v), std::move(m));
     },
     true},
    {"rotator",
     [](NControl* p, NOwnerPointer<NValue> v, NOwnerPointer<NValue>) { return new NRotator(p, u"c", std::move(v)); },
     false},
    {"knob",
     [](NControl* p, NOwnerPointer<NValue> v, NOwnerPointer<NValue>) { return new NKnob(p, u"c", std::move(v)); },
     false},
    {"switcher",
     [](NControl* p, NOwnerPointer<NValue> v, NOwnerPointer<NValue>) { return new NSwitcher(p, u"c", std::move(v)); },
     false},
    {"value button",
     [](NControl* p, NOwnerPointer<NValue> v, NOwnerPointer<NValue>) {
         return new NValueButton(p, u"c", std::move(v));
     },
     false},
    {"editor control, knob mode",
     [](NControl* p, NOwnerPointer<NValue> v, NOwnerPointer<NValue>) {
         return CreateValueControlForMode(p, u"c", std::move(v), 1);
     },
     false},
    {"editor control, slider mode",
     [](NControl* p, NOwnerPointer<NValue> v, NOwnerPointer<NValue>) {
         return CreateValueControlForMode(p, u"c", std::move(v), 0);
     },
     false},
    {"labelled editor control, value button mode",
     [](NControl* p, NOwnerPointer<NValue> v, NOwnerPointer<NValue>) {
         return CreateValueEditorControl(p, 2, NContentData::CreateSharedFromString(NString("C"), 24), u"c",
                                         std::move(v));
     },
     false},
    // The raw owning form hands its values to holders before anything else.
    {"tracker, raw owning form",
     [](NControl* p, NOwnerPointer<NValue> v, NOwnerPointer<NValue> m) {
         const bool ownsValue = v.Owns(), ownsMax = m.Owns();
         return new NTracker(p, u"c", v.Disown(), ownsValue, m.Disown(), ownsMax);
     },
     true},
};

class ControlValueOwnership : public ValueWindow {};

TEST_F(ControlValueOwnership, OwnedValuesDieWithTheControlAndBorrowedOnesStay) {
    for (const ControlValueOwnershipCase& c : ControlValueOwnershipCases) {
        int32_t live = 0;
        CountedIntValue borrowed(&live);
        NControlValue* control =
            c.make(window.get(), NMakeOwned<CountedIntValue>(&live),
                   c.takesMaximum ? NOwnerPointer<NValue>(&borrowed, false) : NOwnerPointer<NValue>());
        EXPECT_EQ(live, 2) << c.name;
        ASSERT_NE(control->GetValue(), nullptr) << c.name;
        EXPECT_EQ(control->GetValue()->GetText(), NString("5")) << c.name;
        EXPECT_EQ(control->GetMaxValue(), c.takesMaximum ? &borrowed : nullptr) << c.name;
        delete control;
        EXPECT_EQ(live, 1) << c.name;
    }
}

TEST_F(ControlValueOwnership, AConstructorThatThrowsDeletesTheOwnedValuesOnly) {
    auto* lock = new NControlTestSupport::FailingLock;
    window->windowLock.Set(lock, true);
    const int32_t children = window->children.Count();
    for (const ControlValueOwnershipCase& c : ControlValueOwnershipCases) {
        int32_t live = 0;
        CountedIntValue borrowed(&live);
        lock->armed = true;
        EXPECT_THROW(c.make(window.get(), NMakeOwned<CountedIntValue>(&live),
                            c.takesMaximum ? NMakeOwned<CountedIntValue>(&live) : NOwnerPointer<NValue>()),
                     std::bad_alloc)
            << c.name;
        EXPECT_EQ(live, 1) << c.name;  // the borrowed one
        EXPECT_EQ(window->children.Count(), children) << c.name;

        lock->armed = true;
        EXPECT_THROW(c.make(window.get(), NOwnerPointer<NValue>(&borrowed, false), NOwnerPointer<NValue>()),
                     std::bad_alloc)
            << c.name;
        EXPECT_EQ(live, 1) << c.name;
        EXPECT_EQ(borrowed.GetText(), NString("5")) << c.name;
    }
}

}  // namespace
