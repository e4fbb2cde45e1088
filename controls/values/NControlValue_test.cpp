// The value control base: its editing operations against the bound value's own arithmetic, the interval
// face, the menu of discrete values, saved state and definitions. Typing a value needs the dialog the
// program installs: product/editor/QuindrelValueEntry_test.cpp.

#include "controls/values/NControlValue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "controls/values/NKnob.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueControlCreators.h"
#include "controls/values/NValueControlTestSupport.h"
#include "core/NException.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"
#include "values/NValueStepDouble.h"
#include "values/units/NValueUnits.h"

namespace {

using namespace NValueControlTestSupport;

class ValueControlBase : public ValueWindow {
protected:
    NControlValue* Bound(NValue* value, NValue* maxValue = nullptr) {
        return Place(new NControlValue(window.get(), u"value", value, true, maxValue, maxValue != nullptr), 10, 10);
    }
};

TEST_F(ValueControlBase, OperationsMatchTheValuesOwnArithmetic) {
    // Each kind is made twice: one bound to the control, one twin that gets the same value operation directly.
    struct Kind {
        const char* name;
        std::function<NValue*()> make;
    };
    const Kind kinds[] = {
        {"int 0..100 at 50", [] { return MakeInt(0, 100, 50); }},
        {"double -1..1 at 0.5", [] { return new DoubleValue(NValueLink<double>(0.5), -1.0, 1.0); }},
        {"logarithmic frequency", [] { return new NValueFrequency(NValueLink<double>(440.0), 20.0, 20000.0); }},
        {"stepped double",
         [] {
             auto* v = new NValueStepDouble(NValueLink<double>(0.3), 0.0, 1.0);
             v->SetStep(0.25);
             return v;
         }},
    };
    struct Operation {
        const char* name;
        std::function<void(NControlValue&)> onControl;
        std::function<bool(NValue&)> onTwin;
    };
    const Operation operations[] = {
        {"step +3", [](NControlValue& c) { c.Step(3, false); }, [](NValue& v) { return v.IncrementLinear(3); }},
        {"step -7", [](NControlValue& c) { c.Step(-7, false); }, [](NValue& v) { return v.IncrementLinear(-7); }},
        {"step far past the top", [](NControlValue& c) { c.Step(1000000, false); },
         [](NValue& v) { return v.IncrementLinear(1000000); }},
        {"step far past the bottom", [](NControlValue& c) { c.Step(-1000000, false); },
         [](NValue& v) { return v.IncrementLinear(-1000000); }},
        {"step 0", [](NControlValue& c) { c.Step(0, false); }, [](NValue&) { return false; }},
        {"position 0.25", [](NControlValue& c) { c.SetPosition(0.25, false); },
         [](NValue& v) { return v.SetNormalized(0.25); }},
        {"position 1.7 is the top", [](NControlValue& c) { c.SetPosition(1.7, false); },
         [](NValue& v) { return v.SetNormalized(1.0); }},
        {"position -0.2 is the bottom", [](NControlValue& c) { c.SetPosition(-0.2, false); },
         [](NValue& v) { return v.SetNormalized(0.0); }},
        {"reset after a step", [](NControlValue& c) { c.Step(5, false), c.ResetToDefault(); },
         [](NValue& v) { return v.IncrementLinear(5), v.SetDefault(); }},
    };
    for (const Kind& kind : kinds) {
        for (const Operation& op : operations) {
            SCOPED_TRACE(std::string(kind.name) + ", " + op.name);
            NControlValue* control = Bound(kind.make());
            std::unique_ptr<NValue> twin(kind.make());
            Posted();
            op.onControl(*control);
            const bool changed = op.onTwin(*twin);
            EXPECT_EQ(Text(control->GetValue()->GetText()), Text(twin->GetText()));
            EXPECT_EQ(Text(control->content->GetText()), Text(twin->GetDisplayText()));
            // The reset case changes twice.
            EXPECT_EQ(Posted() > 0, changed || std::string(op.name) == "reset after a step");
            delete control;
        }
    }
}

TEST_F(ValueControlBase, EachChangePostsOneEventAndNoChangeNone) {
    NControlValue* control = Bound(MakeInt(0, 10, 10));
    Posted();
    control->Step(1, false);  // already at the top
    control->SetPosition(1.0, false);
    EXPECT_EQ(Posted(), 0);
    control->Step(-1, false);
    EXPECT_EQ(Posted(), 1);
    control->ResetToDefault();  // the default is the value it was made with
    EXPECT_EQ(Text(control->GetValue()->GetText()), "10");
    EXPECT_EQ(Posted(), 1);
}

TEST_F(ValueControlBase, WithoutValueTheFaceIsEmptyAndNothingEdits) {
    NControlValue* control = Bound(nullptr);
    EXPECT_EQ(Text(control->content->GetText()), "");
    control->Step(3, false);
    control->SetPosition(0.5, false);
    control->ResetToDefault();
    control->PromptValue(false);
    control->OpenValueMenu();
    EXPECT_FALSE(control->HasDiscreteValues());
    EXPECT_EQ(control->GetBoundValueCount(), 0);
    EXPECT_EQ(Posted(), 0);
    EXPECT_EQ(popups.menusMade + popups.dialogsMade, 0);
}

TEST_F(ValueControlBase, AnIntervalKeepsItsBottomBelowItsTop) {
    NControlValue* control = Bound(MakeInt(0, 100, 70), MakeInt(0, 100, 20));
    // The first face update exchanged the positions.
    EXPECT_EQ(Text(control->GetValue()->GetText()), "20");
    EXPECT_EQ(Text(control->GetMaxValue()->GetText()), "70");
    EXPECT_EQ(Text(control->content->GetText()), "20 .. 70");
    EXPECT_EQ(control->content->textFlags, NControlValue::FaceTextFlags);
    EXPECT_EQ(control->GetBoundValueCount(), 2);
    EXPECT_DOUBLE_EQ(control->GetNormalizedValue(1), 0.7);
    // Moving the top below the bottom swaps them again.
    control->SetPosition(0.1, true);
    EXPECT_EQ(Text(control->content->GetText()), "10 .. 20");
    // A value changed by its owner shows after Actualise only.
    control->GetValue()->SetText(NString("15"));
    EXPECT_EQ(Text(control->content->GetText()), "10 .. 20");
    control->Actualise();
    EXPECT_EQ(Text(control->content->GetText()), "15 .. 20");
    // Replacing the top keeps the order too; the old owned top goes (ASan watches).
    control->SetMaxValueObject(MakeInt(0, 100, 5), true);
    EXPECT_EQ(Text(control->content->GetText()), "5 .. 15");
}

TEST_F(ValueControlBase, TheMenuListsEveryStepAndSetsTheChosenOne) {
    NControlValue* control = Bound(MakeInt(0, 7, 0));
    Posted();
    ASSERT_TRUE(control->HasDiscreteValues());
    control->OpenValueMenu();
    ASSERT_EQ(popups.menusMade, 1);
    RecordingMenu* menu = popups.lastMenu;
    EXPECT_EQ(menu->items, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(menu->userValues, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(menu->shown, 1);
    EXPECT_EQ(menu->columnCount, 0);
    menu->Choose(-1);
    EXPECT_EQ(Posted(), 0);
    menu->Choose(3);
    EXPECT_EQ(Text(control->GetValue()->GetText()), "3");
    EXPECT_EQ(Text(control->content->GetText()), "3");
    EXPECT_EQ(Posted(), 1);
    // A second menu replaces the first (ASan watches the first go).
    control->OpenValueMenu();
    EXPECT_EQ(popups.menusMade, 2);
}

TEST_F(ValueControlBase, NoMenuWithoutDiscreteStepsOrWhenSwitchedOff) {
    struct Case {
        const char* name;
        NValue* value;
        NValue* maxValue;
        bool menuEnabled;
    };
    const Case cases[] = {
        {"continuous", new DoubleValue(NValueLink<double>(0.0), 0.0, 1.0), nullptr, true},
        {"interval", MakeInt(0, 7, 1), MakeInt(0, 7, 2), true},
        {"menu switched off", MakeInt(0, 7, 1), nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NControlValue* control = Bound(c.value, c.maxValue);
        control->SetValueFlags(NControlValue::ValueMenuEnabled, c.menuEnabled);
        control->OpenValueMenu();
        EXPECT_EQ(popups.menusMade, 0);
        delete control;
    }
}

TEST_F(ValueControlBase, StateKeepsTheValueAndTheMaximumValue) {
    auto makeBottom = [](int start) {
        IntValue* v = MakeInt(0, 100, start);
        v->id = NString("low");
        return v;
    };
    auto makeTop = [](int start) {
        IntValue* v = MakeInt(0, 100, start);
        v->id = NString("high");
        return v;
    };
    NControlValue* saved = Bound(makeBottom(30), makeTop(60));
    NXMLItem state(NString("state"));
    EXPECT_TRUE(saved->SaveState(&state));
    EXPECT_EQ(Text(state.GetAttributeOrDefault(NString("low"), NString())), "30");
    ASSERT_NE(state.FindSubItem(NString("MaxValue")), nullptr);
    EXPECT_EQ(Text(state.FindSubItem(NString("MaxValue"))->GetAttributeOrDefault(NString("high"), NString())), "60");
    EXPECT_FALSE(state.FindSubItem(NString("MaxValue"))->HasAttribute(NString("low")));

    NControlValue* restored = Bound(makeBottom(1), makeTop(2));
    int32_t callbacks = 0;
    struct CallbackCounter : NEventTarget {
        int32_t* count;
        void OnCall(NOnNotifyParams*) { ++*count; }
    } counter;
    counter.count = &callbacks;
    restored->changedCallbacks.Add(NEventBase::MemberRecord<NHandlerNoAdditionals>(&counter, &CallbackCounter::OnCall));
    restored->LoadState(&state);
    EXPECT_EQ(Text(restored->content->GetText()), "30 .. 60");
    EXPECT_EQ(callbacks, 1);
    restored->changedCallbacks.RemoveTarget(&counter);

    // Missing attributes leave the values as they are.
    NXMLItem empty(NString("state"));
    restored->SetPosition(0.5, false);
    restored->LoadState(&empty);
    EXPECT_EQ(Text(restored->content->GetText()), "50 .. 60");
}

// ---- Definitions -----------------------------------------------------------------------------------------

std::unique_ptr<NXMLItem> ValueDefinition(const char* xml) { return NValueTestSupport::Xml(xml); }

TEST_F(ValueControlBase, TheValueTypeRegistryBuildsValuesFromDefinitions) {
    auto intValue =
        NControl::NXmlLoader::CreateValue(ValueDefinition("<value type=\"int\" min=\"1\" max=\"9\"/>").get());
    auto int32Value = NControl::NXmlLoader::CreateValue(ValueDefinition("<value type=\"INT32\"/>").get());
    ASSERT_TRUE(intValue && int32Value);
    EXPECT_EQ(typeid(*intValue), typeid(*int32Value));
    EXPECT_EQ(intValue->GetStepCount(), 9);
    auto percents =
        NControl::NXmlLoader::CreateValue(ValueDefinition("<value type=\"percents\" value=\"0.5\"/>").get());
    ASSERT_NE(dynamic_cast<NValuePercents*>(percents.get()), nullptr);
    EXPECT_EQ(NControl::NXmlLoader::CreateValue(ValueDefinition("<value type=\"nosuchtype\"/>").get()), nullptr);
    try {
        NControl::NXmlLoader::CreateValue(ValueDefinition("<value min=\"1\"/>").get());
        FAIL() << "a definition without type was accepted";
    } catch (const NException& failure) {
        EXPECT_EQ(Text(failure.Message()), "Could not find required attribute (type).");
    }
}

TEST_F(ValueControlBase, DefinitionsGiveTheControlsOwnedValues) {
    RegisterValueControlCreators();
    auto definition = ValueDefinition(
        "<panel><KNOB id=\"gain\"><value type=\"percents\" id=\"g\" value=\"0.25\"/></KNOB>"
        "<tracker id=\"range\"><value type=\"int\" value=\"60\"/><maxvalue type=\"int\" value=\"20\"/></tracker>"
        "<rotator id=\"bare\"/><switcher id=\"untyped\"><value min=\"1\"/><maxvalue/></switcher></panel>");
    NControl::NXmlLoader::LoadChildren(window.get(), definition.get(), 0);
    ASSERT_EQ(window->children.Count(), 4);
    auto* knob = dynamic_cast<NKnob*>(window->children[0]);
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(dynamic_cast<NValuePercents*>(knob->GetValue()), nullptr);
    EXPECT_TRUE(knob->value.Owns());
    EXPECT_EQ(Text(knob->content->GetText()), Text(knob->GetValue()->GetDisplayText()));
    auto* tracker = dynamic_cast<NTracker*>(window->children[1]);
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(Text(tracker->content->GetText()), "20 .. 60");
    EXPECT_EQ(dynamic_cast<NControlValue*>(window->children[2])->GetValue(), nullptr);
    // A value child without a type builds nothing, and the definition still loads.
    EXPECT_EQ(dynamic_cast<NControlValue*>(window->children[3])->GetValue(), nullptr);
    EXPECT_EQ(dynamic_cast<NControlValue*>(window->children[3])->maxValue.Get(), nullptr);

    // A value bound by code stays bound, and stays its owner's, when a definition names none.
    IntValue outside(NValueLink<int>(5), 0, 10);
    NControlValue* bound = Bound(&outside);
    bound->value.Disown();
    bound->LoadFromXML(ValueDefinition("<knob/>").get());
    EXPECT_EQ(bound->GetValue(), &outside);
    EXPECT_FALSE(bound->value.Owns());
    delete bound;
    EXPECT_EQ(outside.Get(), 5);
}

}  // namespace
