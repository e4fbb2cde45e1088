#include "plugin/gui/NPluginParameters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "controls/values/NControlValue.h"
#include "controls/values/NKnob.h"
#include "controls/values/NSwitcher.h"
#include "controls/tabs/NSelector.h"
#include "controls/values/NValueEditorControl.h"
#include "controls/views/NScroller.h"
#include "core/threads/NLock.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/content/NContentData.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindows.h"
#include "values/NValueList.h"
#include "values/NValueNumber.h"
#include "values/units/NValueScale.h"

namespace {

using NPluginParametersFloat = NValueNumber<double, double, 0, 0>;
using NPluginParametersInteger = NValueNumber<int, int, 1, 0>;
using NPluginParametersEnum = NValueList<const char*, const char* const*, int>;

constexpr uint8_t NPluginParametersTextFlags = 24;
// The label texts of the knob and value-button modes.
constexpr uint8_t NPluginParametersCompactLabelFlags = 25;
constexpr int32_t NPluginParametersLabelBorder = 2;
constexpr int32_t NPluginParametersEnableIcon = 31;
constexpr int32_t NPluginParametersGroupWidth = 195;
// The least client height of a list shown as a selector row.
constexpr int32_t NPluginParametersSelectorHeight = 24;

// The description a value's text hook formats with, and the lock its fields are read under: a bare
// reference to the description as the value's tag would let the hook read the record while the processing
// writes it, and show torn values.
struct NPluginParametersFormatContext : NObject {
    NPluginParametersFormatContext(NParameterInfo& i, NPlugin& e) : info(i), effect(e) {}
    NParameterInfo& info;
    NPlugin& effect;
};

// Texts through the effect's formatter, on a copy of the description that holds the control's value: the
// control's value is not yet the effect's, and the formatter may store what it parses.
// Also known as the parameter text callback. The panel builder's own rule holds over a text callback on the
// label contents: a label shows the parameter's name, and the value control's face shows the description's
// text through this hook, made again whenever the control is refreshed (as every change of the parameter
// refreshes it); a callback on the labels would turn their names into value texts.
void NPluginParametersFormatText(NString& out, NValue& value, const NString& in) {
    auto* context = dynamic_cast<NPluginParametersFormatContext*>(static_cast<NObject*>(value.tag.Payload()));
    if (context == nullptr) return;
    NParameterInfo copy;
    {
        NSynchronizerHolder hold(context->effect.StateLock());
        copy = context->info;
    }
    if (copy.formatter == nullptr) return;
    auto* number = dynamic_cast<NPluginParametersFloat*>(&value);
    auto* integer = dynamic_cast<NPluginParametersInteger*>(&value);
    if (number != nullptr) copy.v.f.value = number->Get();
    if (integer != nullptr) copy.v.i.value = integer->Get();
    if (in.IsEmpty()) {
        out = copy.formatter(copy, NString());
        return;
    }
    copy.formatter(copy, in);
    if (number != nullptr) number->Set(copy.v.f.value);
    if (integer != nullptr) integer->Set(copy.v.i.value);
}

int32_t NPluginParametersModeBit(int32_t mode) {
    static constexpr uint32_t bits[3] = {NParameterInfo::FlagContinueGroup0, NParameterInfo::FlagContinueGroup1,
                                         NParameterInfo::FlagContinueGroup2};
    return static_cast<int32_t>(bits[std::clamp(mode, 0, 2)]);
}

// The number behind a control's value (a curve wraps it in a scale).
NValue* NPluginParametersInner(NValue* value) {
    if (auto* square = dynamic_cast<NValueScalePower<2>*>(value)) return square->Inner();
    if (auto* fourth = dynamic_cast<NValueScalePower<4>*>(value)) return fourth->Inner();
    return value;
}

// The value a value entry's control shows: a value control's, or a selector's (a list shown as a row).
NValue* NPluginParametersControlValue(NControl* control) {
    if (auto* valueControl = dynamic_cast<NControlValue*>(control)) return valueControl->GetValue();
    if (auto* selector = dynamic_cast<NSelector*>(control)) return selector->GetValueObject();
    return nullptr;
}

// "Range: lo to hi, default d" in the description's own texts. The three numbers go into a copy of the
// description: stored one by one in the live record, the effect would process with the minimum, maximum and
// default meanwhile and the sound would jump.
NString NPluginParametersRangeHelp(const NParameterInfo& info) {
    NParameterInfo copy = info;
    const auto text = [&copy](double v) {
        if (copy.type == NParameterInfo::TypeFloat)
            copy.v.f.value = v;
        else
            copy.v.i.value = static_cast<int32_t>(v);
        return NHostParameterTexts::ValueName(copy);
    };
    const bool isFloat = info.type == NParameterInfo::TypeFloat;
    const NString lo = text(isFloat ? info.v.f.minimum : info.v.i.minimum);
    const NString hi = text(isFloat ? info.v.f.maximum : info.v.i.maximum);
    const NString d = text(isFloat ? info.v.f.defaultValue : info.v.i.defaultValue);
    return NString("<p><range>Range: ") + lo + NString(" to ") + hi + NString(", default ") + d + NString("</range>");
}

// The mode a description asks for; one it does not know builds sliders (a description keeps its columns and
// moves for three modes only).
int32_t NPluginParametersEditorMode(const NPluginDescription& description) {
    const NProcessingState* state = description.processingState;
    const int32_t mode = state != nullptr && state->editorMode != nullptr ? *state->editorMode : 0;
    return mode >= 0 && mode <= 2 ? mode : 0;
}

// The first control below root, depth first, that may take the focus (value controls sit inside groups);
// null when none may.
NControl* NPluginParametersFirstFocusable(NControl* root) {
    for (NControl* child : root->children) {
        if (child->CanTakeFocus()) return child;
        if (NControl* inside = NPluginParametersFirstFocusable(child)) return inside;
    }
    return nullptr;
}

// A description without an ID text still gives its controls a name of their own: saved window state is kept
// per name (a caption button's switched state is the attribute of its name), so controls without one would
// share one nameless entry, which no state file can hold, and each would restore the others' state.
NString NPluginParametersControlId(const NParameterInfo& info, int32_t index) {
    if (!info.id.IsEmpty()) return info.id;
    return NString("Parameter") + NString::FormatInteger(index, 10);
}

}  // namespace

// A stored value that is not finite or lies outside the range would put the control past its ends.
double NPluginParameters::ShownValue(const NParameterInfo& info) noexcept {
    const double v = std::isfinite(info.v.f.value) ? info.v.f.value : info.v.f.defaultValue;
    const double lo = std::min(info.v.f.minimum, info.v.f.maximum);
    const double hi = std::max(info.v.f.minimum, info.v.f.maximum);
    return std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
}

NPluginParameters::NPluginParameters(NControl* parent, const NString& id, bool framed, bool scrollable)
    : NPanel(parent, id, framed) {
    if (scrollable) scroller_ = new NScroller(this, NString("container"), NScroller::VerticalBar);  // owned
    fillContainer_ = new NContainer(this, NString("fillcontainer"));                                // owned
    contentRoot_ = fillContainer_;
    layoutSwitch_ = new NLayoutSwitch(this);  // owned by the panel's layouts
    if (scroller_ != nullptr) layoutSwitch_->AddControl(scroller_);
    layoutSwitch_->AddControl(fillContainer_);
    layoutSwitch_->SwitchTo(fillContainer_, false);
    NEventBase::ConnectMember(&valueChangedNotification, this, &NPluginParameters::OnValueChangedNotify);
    NEventBase::ConnectMember(&refreshNotification, this, &NPluginParameters::OnRefreshNotify);
}

NPluginParameters::~NPluginParameters() {
    // The generated controls go first, while the panel they call back into is whole; then the host lets go.
    Clear();
    Detach();
    valueChangedNotification.CancelPending();
    refreshNotification.CancelPending();
    parameterChange.CancelPending();
}

NPlugin* NPluginParameters::ShownEffect() const noexcept {
    return effectHost_ != nullptr ? static_cast<NPlugin*>(effectHost_->Instance()) : nullptr;
}

// ---- Host callbacks -----------------------------------------------------------------------------------------

int64_t NPluginParameters::HostRefreshAll(NPluginHost* host, int32_t, NHostCallArgs&) {
    auto* panel = host != nullptr ? static_cast<NPluginParameters*>(host->UserValue(PanelUserKey)) : nullptr;
    NEventProcessor* gui = GetGlobalEventProcessor();
    if (panel == nullptr || gui == nullptr) return 0;
    NOnNotifyParams params;
    params.sender = panel;
    if (panel->refreshNotification.Post(gui, params)) gui->OnEventsPosted();
    return 0;
}

int64_t NPluginParameters::HostValueChanged(NPluginHost* host, int32_t index, NHostCallArgs&) {
    auto* panel = host != nullptr ? static_cast<NPluginParameters*>(host->UserValue(PanelUserKey)) : nullptr;
    NEventProcessor* gui = GetGlobalEventProcessor();
    if (panel == nullptr || gui == nullptr) return 0;
    NOnNotifyParams params;
    params.sender = panel;
    params.code = index;
    if (panel->valueChangedNotification.Post(gui, params)) gui->OnEventsPosted();
    return 0;
}

// ---- Building ---------------------------------------------------------------------------------------------

void NPluginParameters::UpdateParameterControls(NAudioEffectPluginHost* host) {
    auto hold = LockExclusive();
    if (host == effectHost_) return;
    const bool focusInside = Clear();
    {
        const RestoreWindowShownFlag paintHold(topWindow);
        NPluginDescription* description = host != nullptr ? host->Description() : nullptr;
        const bool scrolls =
            scroller_ != nullptr && (description == nullptr || (description->flags & NoScrolling) == 0);
        contentRoot_ = scrolls ? scroller_->container : fillContainer_;
        if (description != nullptr) {
            effectHost_ = host;
            editorMode_ = NPluginParametersEditorMode(*description);
            Build(*description);
            host->SetCallback(2, &NPluginParameters::HostRefreshAll);
            host->SetCallback(3, &NPluginParameters::HostValueChanged);
            host->SetUserValue(PanelUserKey, this);
            host->AttachListener(&userContainer);
        }
        topWindow->RebuildTabOrder();
        if (focusInside)
            if (NControl* first = NPluginParametersFirstFocusable(contentRoot_)) first->SetFocus();
        if (scrolls) {
            layoutSwitch_->SwitchTo(scroller_, false);
            scroller_->Actualise();
        } else {
            layoutSwitch_->SwitchTo(fillContainer_, false);
            fillContainer_->UpdateMinimalSize();
        }
        ShareSplitWidth();
        UpdateMinimalSize();
    }
    Refresh();
}

void NPluginParameters::Detach() noexcept {
    NAudioEffectPluginHost* host = effectHost_;
    if (host == nullptr) return;
    effectHost_ = nullptr;
    host->SetCallback(2, nullptr);
    host->SetCallback(3, nullptr);
    host->SetUserValue(PanelUserKey, nullptr);
    host->DetachListener(&userContainer);
    userContainer = nullptr;
    sideContainer = nullptr;
}

bool NPluginParameters::Clear() {
    auto hold = LockExclusive();
    // Emptying the lookup lists is also known as NPluginParameters::ClearGroupTable.
    controls_.Clear();
    captionButtons_.Clear();
    if (effectHost_ == nullptr) return false;
    Detach();
    // Caption buttons belong to their groups, which go with the content.
    const bool focused = contentRoot_->DeleteChildren(0);
    contentRoot_->DeleteLayouts();
    userContainer = nullptr;
    sideContainer = nullptr;
    sharedLeft_ = nullptr;
    return focused;
}

NControl* NPluginParameters::CreateParameterControl(NParameterInfo& info, NControl* container, NValue** valueHolder,
                                                    bool& label, int32_t mode) {
    NPlugin& effect = *ShownEffect();
    if (valueHolder != nullptr) *valueHolder = nullptr;
    const NString id = NPluginParametersControlId(info, static_cast<int32_t>(&info - effect.Description().parameters));
    label = true;
    // The value objects hold the control's own number, written to the description under the effect's state
    // lock when the control changes: bound to the description's storage, the control would write it while
    // the processing reads it.
    NOwnerPointer<NValue> value;
    bool switcher = false;
    switch (info.type) {
    case NParameterInfo::TypeFloat: {
        auto number = NMakeOwned<NPluginParametersFloat>(NValueLink<double>(ShownValue(info)), info.v.f.minimum,
                                                         info.v.f.maximum);
        number->defaultValue = info.v.f.defaultValue;
        // A two-thousandth of the range per small step, ten times that per large step. For an empty or
        // reversed range the number's own rule stays: a zero or negative step would make the keys and the
        // wheel move nothing, or the wrong way.
        const double range = info.v.f.maximum - info.v.f.minimum;
        if (range * 0.0005 > 0.0) {
            number->increment = range * 0.0005;
            number->maximalIncrement = std::max(number->increment, range * 0.005);
        }
        if (!info.format.IsEmpty()) number->format = info.format;
        value = std::move(number);
        break;
    }
    case NParameterInfo::TypeInteger: {
        // A stored value outside the range would put the control past its ends.
        auto number = NMakeOwned<NPluginParametersInteger>(
            NValueLink<int>(std::clamp(info.v.i.value, info.v.i.minimum, std::max(info.v.i.minimum, info.v.i.maximum))),
            info.v.i.minimum, info.v.i.maximum);
        number->defaultValue = info.v.i.defaultValue;
        if (!info.format.IsEmpty()) number->format = info.format;
        value = std::move(number);
        switcher = info.v.i.switcher != 0;
        break;
    }
    case NParameterInfo::TypeEnum: {
        const int32_t count = info.v.e.itemNames != nullptr ? std::max(info.v.e.itemCount, 0) : 0;
        auto list = NMakeOwned<NPluginParametersEnum>(NValueLink<int32_t>(info.v.e.index), info.v.e.itemNames, count);
        list->defaultValue = info.v.e.defaultIndex;
        if (valueHolder != nullptr) *valueHolder = list.Get();
        NControl* made = nullptr;
        if (info.v.e.selector == 0) {
            made = new NSwitcher(container, id, std::move(list));
        } else {
            auto* selector = new NSelector(container, id, std::move(list));
            selector->SetSelectorFlags(NSelector::GradientHighlight, true);
            selector->minimalClientHeight = NPluginParametersSelectorHeight;
            made = selector;
        }
        made->help = info.help;
        return made;
    }
    case NParameterInfo::TypeSwitch: {
        // The check box shows the name as its own caption.
        label = false;
        auto* box =
            new NCheckBox(container, id, NContentData::CreateSharedFromString(info.name, NPluginParametersTextFlags),
                          NValueLink<int8_t>(info.v.s.value != 0 ? 1 : 0));
        box->help = info.help;
        return box;
    }
    case NParameterInfo::TypeText: {
        auto* edit = new NEdit(container, id, info.textValue, true);
        edit->help = info.help;
        return edit;
    }
    default: return nullptr;
    }
    // The callback's texts are the control's whether or not the caller takes the value: without them the
    // control would show its numbers otherwise than its range line and the host do.
    if (info.formatter != nullptr)
        value->SetTextHook(&NPluginParametersFormatText, new NPluginParametersFormatContext(info, effect), true);
    if (info.type == NParameterInfo::TypeFloat && info.v.f.curve == NParameterInfo::CurveSquare)
        value = NMakeOwned<NValueScaleSqr>(std::move(value));
    else if (info.type == NParameterInfo::TypeFloat && info.v.f.curve == NParameterInfo::CurveFourth)
        value = NMakeOwned<NValueScalePower<4>>(std::move(value));
    // A mode other than 0, 1 and 2 makes no control (and the holder deletes the value).
    NControlValue* control = switcher ? new NSwitcher(container, id, std::move(value))
                                      : CreateValueControlForMode(container, id, std::move(value), mode);
    if (control == nullptr) return nullptr;
    if (valueHolder != nullptr) *valueHolder = control->GetValue();
    // The range line follows the parameter's own help only: a parameter without help gets none.
    if (!info.help.IsEmpty()) control->help = info.help + NPluginParametersRangeHelp(info);
    // A knob shows the parameter's name itself.
    if (auto* knob = dynamic_cast<NKnob*>(control)) {
        knob->SetLabel(NContentData::CreateSharedFromString(info.name, NPluginParametersTextFlags));
        label = false;
    }
    return control;
}

void NPluginParameters::ShareSplitWidth() {
    if (sharedLeft_ == nullptr || sideContainer == nullptr) return;
    // The minimal widths are known once the parameters and the effect's own controls are in place.
    contentRoot_->UpdateMinimalSize();
    sharedLeft_->layoutRatioX = sharedLeft_->minimalWidth;
    sideContainer->layoutRatioX = sideContainer->minimalWidth;
}

NControl* NPluginParameters::BuildAreas(NControl* root, uint32_t flags) {
    userContainer = root;
    sideContainer = nullptr;
    const auto area = [](NControl* parent, const char* id) { return new NContainer(parent, NString(id)); };
    if (singleStandardArea) {
        NContainer* standard = area(root, "standard");
        (new NLayoutLeft(root))->AddControl(standard);  // owned by root
        return standard;
    }
    if ((flags & SplitAreas) == 0) return root;
    NContainer* standard = nullptr;
    if ((flags & LeftRightSplit) != 0) {
        NContainer* left = area(root, "left");
        NContainer* right = area(root, "right");
        auto* row = new NLayoutHorizontal(root);  // owned by root
        row->AddControl(left);
        row->AddControl(right);
        standard = area(left, "standard");
        NContainer* user = area(left, "user");
        auto* column = new NLayoutVertical(left);  // owned by left
        column->AddControl(standard);
        column->AddControl(user);
        if ((flags & NaturalSideWidth) != 0)
            right->layoutRatioX = 0;
        else
            sharedLeft_ = left;
        userContainer = user;
        sideContainer = right;
    } else {
        standard = area(root, "standard");
        NContainer* user = area(root, "user");
        NContainer* right = area(root, "right");
        if ((flags & NaturalSideWidth) != 0) {
            (new NLayoutRight(root))->AddControl(right);  // owned by root
            auto* column = new NLayoutVertical(root);     // owned by root
            column->AddControl(standard);
            column->AddControl(user);
        } else {
            auto* side = new NLayoutLeft(root);  // owned by root
            side->AddControl(standard);
            side->AddControl(user);
            root->SetClientControl(right);
        }
        userContainer = user;
        sideContainer = right;
    }
    // The parameters keep their natural height; the user area takes the rest.
    standard->layoutRatioY = 0;
    return standard;
}

void NPluginParameters::Build(NPluginDescription& description) {
    const int32_t count = description.parameters != nullptr ? std::max(description.parameterCount, 0) : 0;
    NParameterInfo* parameters = description.parameters;
    const int32_t mode = editorMode_;
    const int32_t continueBit = NPluginParametersModeBit(mode);

    // The display order: each parameter with a move count moves once, clamped to the list.
    std::vector<int32_t> order(static_cast<size_t>(count));
    std::vector<bool> moved(static_cast<size_t>(count), false);
    for (int32_t i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    for (int32_t p = 0; p < count;) {
        const int32_t index = order[static_cast<size_t>(p)];
        const int32_t by = parameters[index].moveCounts[mode];
        if (moved[static_cast<size_t>(index)] || by == 0) {
            ++p;
            continue;
        }
        moved[static_cast<size_t>(index)] = true;
        const int32_t target = std::clamp(p + by, 0, count - 1);
        order.erase(order.begin() + p);
        order.insert(order.begin() + target, index);
        if (target <= p) ++p;  // after a forward move the same position is examined again
    }

    NControl* standard = BuildAreas(contentRoot_, description.flags);
    NControl* current = standard;
    NLayoutTop* groups = nullptr;
    NControl* holder = nullptr;  // the framed group that takes switches as caption buttons
    NControl* group = nullptr;
    for (int32_t p = 0; p < count; ++p) {
        const NParameterInfo& info = parameters[order[static_cast<size_t>(p)]];
        if ((info.flags & NParameterInfo::FlagHidden) != 0 || info.type != NParameterInfo::TypeGroup) continue;
        if ((info.flags & static_cast<uint32_t>(continueBit)) != 0) {
            current = new NContainer(standard, NString("MainContainer"));
            groups = new NLayoutTop(standard);  // owned by standard
            groups->AddControl(current);
        }
        break;
    }
    const int32_t firstColumns = count > 0 ? parameters[order[0]].columns[mode] : 0;
    const int32_t defaultColumns = 2 * std::max(1, firstColumns);
    auto* grid = new NLayoutGrid(current, defaultColumns, 0);  // owned by current

    for (int32_t p = 0; p < count; ++p) {
        const int32_t index = order[static_cast<size_t>(p)];
        NParameterInfo& info = parameters[index];
        if ((info.flags & NParameterInfo::FlagHidden) != 0) continue;
        if (p > 0 && info.columns[mode] >= 1) grid = new NLayoutGrid(current, 2 * info.columns[mode], 0);
        if (info.type == NParameterInfo::TypeNone) continue;

        if (info.type == NParameterInfo::TypeGroup) {
            const bool continues = (info.flags & static_cast<uint32_t>(continueBit)) != 0;
            const bool framed = (info.flags & NParameterInfo::FlagFramed) != 0;
            NControl* previous = current != standard ? current : nullptr;
            if (previous != nullptr) previous->ArrangeLayouts();
            // A group that starts afresh takes the collapsing from the container before it.
            if (!continues && previous != nullptr) previous->SetFlag(NControlFlag::Collapsable, false);
            if (!continues || groups == nullptr) groups = new NLayoutTop(standard);  // owned by standard
            auto* made = new NPanel(standard, NString("Group") + NString::FormatInteger(p, 10), framed);
            made->minimalClientWidth = NPluginParametersGroupWidth;
            // A chain of continuing groups collapses as one, from its last group: the groups before it give
            // up collapsing on their own.
            if (continues && previous != nullptr) {
                previous->SetFlag(NControlFlag::Collapsable, false);
                made->nextInCollapseGroup = previous;
            }
            made->SetCaption(info.name, NCaptionType::Small);
            if (collapsableGroups || (info.flags & NParameterInfo::FlagCollapsable) != 0)
                made->SetFlag(NControlFlag::Collapsable);
            if (!info.help.IsEmpty())
                made->help = info.help;
            else
                made->captionFlags = 7;  // no help button on a group with nothing to tell
            groups->AddControl(made);
            {
                NSynchronizerHolder lock(ShownEffect()->StateLock());
                info.groupControl = made;
            }
            // An unframed group that continues another keeps a gap before its controls.
            if (continues && !framed) new NLayoutOccupyBorder(made, 8, 0, 0, 0);  // owned by the group
            if (info.v.g.icon != nullptr) {
                // The effect's bitmap, borrowed: the panel detaches before the effect goes.
                auto* icon =
                    new NStatic(made, NString("icon"),
                                NContentData::CreateSharedWithBitmap(static_cast<NBitmap*>(info.v.g.icon), 0), false);
                icon->layoutRatioX = 0;
                (new NLayoutRight(made))->AddControl(icon);  // owned by the group
            }
            const int32_t columns = info.columns[mode] >= 1 ? 2 * info.columns[mode] : defaultColumns;
            grid = new NLayoutGrid(made, columns, 0);  // owned by the group
            NCaptionButton* enable = nullptr;
            if (info.v.g.enable != nullptr) {
                enable = new NCaptionButton(NString("enable"),
                                            NContentData::CreateSharedWithStdIcon(NPluginParametersEnableIcon, 0), true,
                                            NValueLink<bool>(*info.v.g.enable != 0));
                made->InsertCaptionButton(made->captionButtons.Count(), enable);  // owned by the group
                NEventBase::ConnectMember(&enable->OnCaptionButtonClick, this,
                                          &NPluginParameters::OnCaptionButtonClicked);
            }
            controls_.Add({index, Kind::Group, made, enable, nullptr});
            current = made;
            group = made;
            holder = framed ? made : nullptr;
            continue;
        }

        if (info.type == NParameterInfo::TypeSwitch && info.v.s.captionButton != 0 && holder != nullptr) {
            auto* button =
                new NCaptionButton(NPluginParametersControlId(info, index),
                                   NContentData::CreateSharedFromString(info.name, NPluginParametersTextFlags), true,
                                   NValueLink<bool>(info.v.s.value != 0));
            button->help = info.help;
            holder->InsertCaptionButton(holder->captionButtons.Count(), button);  // owned by the group
            NEventBase::ConnectMember(&button->OnCaptionButtonClick, this, &NPluginParameters::OnCaptionButtonClicked);
            captionButtons_.Add({index, Kind::Caption, holder, button, nullptr});
            continue;
        }

        NControl* control = nullptr;
        bool label = false;
        Kind kind = Kind::Value;
        if (info.type == NParameterInfo::TypeButton) {
            auto* button = new NButton(current, NString("Button") + NString::FormatInteger(p, 10),
                                       NContentData::CreateSharedFromString(info.name, NPluginParametersTextFlags));
            NEventBase::ConnectMember(&button->clickEvent, this, &NPluginParameters::OnButtonClicked);
            control = button;
            kind = Kind::Button;
        } else {
            control = CreateParameterControl(info, current, nullptr, label, mode);
            if (control == nullptr) continue;
            kind = info.type == NParameterInfo::TypeSwitch ? Kind::Check
                   : info.type == NParameterInfo::TypeText ? Kind::Text
                                                           : Kind::Value;
            NEventBase::ConnectMember(&control->changed, this, &NPluginParameters::OnControlChanged);
        }
        if (control->help.IsEmpty()) control->help = info.help;
        if (label) {
            const uint8_t textFlags = mode == 0 ? NPluginParametersTextFlags : NPluginParametersCompactLabelFlags;
            NStatic* made = AddLabel(current, NContentData::CreateSharedFromString(info.name, textFlags), control);
            made->layoutBorderX = NPluginParametersLabelBorder;
            if (mode == 1) made->placement = 0;  // centred in its cell
            if ((info.flags & NParameterInfo::FlagLabelFont1) != 0) made->font = 1;
        } else {
            grid->AddControl(control);
            grid->SetControlSpan(control, 2, true);
        }
        controls_.Add({index, kind, control, nullptr, group});
    }
    // The display order is not the index order; the look-ups search by index.
    std::sort(controls_.begin(), controls_.end(), [](const Entry& a, const Entry& b) { return a.index < b.index; });
    for (const Entry& entry : controls_) UpdateEnabled(entry);
    for (const Entry& entry : captionButtons_) UpdateEnabled(entry);
}

// ---- Look-ups and values ------------------------------------------------------------------------------------

const NPluginParameters::Entry* NPluginParameters::FindEntry(int32_t index) const {
    const auto found = std::lower_bound(controls_.begin(), controls_.end(), index,
                                        [](const Entry& e, int32_t i) { return e.index < i; });
    return found != controls_.end() && found->index == index ? &*found : nullptr;
}

const NPluginParameters::Entry* NPluginParameters::FindEntryOf(const void* sender) const {
    if (sender == nullptr) return nullptr;
    for (const Entry& entry : controls_)
        if (entry.control == sender || (entry.button != nullptr && entry.button == sender)) return &entry;
    for (const Entry& entry : captionButtons_)
        if (entry.button == sender) return &entry;
    return nullptr;
}

NControl* NPluginParameters::ParameterControl(int32_t index) const {
    const Entry* entry = FindEntry(index);
    return entry != nullptr ? entry->control : nullptr;
}

NCaptionButton* NPluginParameters::ParameterCaptionButton(int32_t index) const {
    for (const Entry& entry : captionButtons_)
        if (entry.index == index) return entry.button;
    return nullptr;
}

void NPluginParameters::UpdateEnabled(const Entry& entry) {
    NPlugin* effect = ShownEffect();
    if (effect == nullptr) return;
    NPluginDescription& description = effect->Description();
    const bool on = (description.parameters[entry.index].flags & NParameterInfo::FlagEnabled) != 0;
    if (entry.kind == Kind::Caption) {
        // A switch shown as a caption button: the button takes the enabled mark, and the holder's caption bar
        // is prepared again so that its button shows it.
        const uint16_t flags = on ? uint16_t(entry.button->flags | NCaptionButton::Enabled)
                                  : uint16_t(entry.button->flags & ~NCaptionButton::Enabled);
        if (flags == entry.button->flags) return;
        entry.button->flags = flags;
        if (NStyle* style = entry.control->GetStyle()) style->PrepareControl(entry.control);
        entry.control->Invalidate();
        return;
    }
    entry.control->SetEnabled(on);
    // A group's enable flag switches its contents, the caption bar and its enable button staying live.
    if (entry.kind == Kind::Group) UpdateGroupContent(entry);
}

void NPluginParameters::UpdateLayout() {
    NPanel::UpdateLayout();
    for (const Entry& entry : controls_)
        if (entry.kind == Kind::Group && entry.button != nullptr) UpdateGroupContent(entry);
}

void NPluginParameters::UpdateGroupContent(const Entry& group) {
    NPlugin* effect = ShownEffect();
    const uint8_t* enable = effect != nullptr ? effect->Description().parameters[group.index].v.g.enable : nullptr;
    if (enable == nullptr) return;
    bool on = false;
    {
        NSynchronizerHolder hold(effect->StateLock());
        on = *enable != 0;
    }
    group.control->SetContentEnabled(on);
}

void NPluginParameters::ReadValue(const Entry& entry) {
    NPlugin* effect = ShownEffect();
    if (effect == nullptr || entry.index >= effect->Description().parameterCount) return;
    NParameterInfo copy;
    {
        NSynchronizerHolder hold(effect->StateLock());
        copy = effect->Description().parameters[entry.index];
    }
    switch (entry.kind) {
    case Kind::Value: {
        NValue* value = NPluginParametersInner(NPluginParametersControlValue(entry.control));
        if (auto* number = dynamic_cast<NPluginParametersFloat*>(value)) number->Set(ShownValue(copy));
        if (auto* integer = dynamic_cast<NPluginParametersInteger*>(value)) integer->Set(copy.v.i.value);
        if (auto* choice = dynamic_cast<NPluginParametersEnum*>(value)) choice->Set(copy.v.e.index);
        if (auto* selector = dynamic_cast<NSelector*>(entry.control))
            selector->Actualise();
        else
            static_cast<NControlValue*>(entry.control)->Actualise();
        break;
    }
    case Kind::Check:
        static_cast<NCheckBox*>(entry.control)->SetCheck(NValueLink<int8_t>(copy.v.s.value != 0 ? 1 : 0));
        break;
    case Kind::Text: static_cast<NEdit*>(entry.control)->SetText(copy.textValue); break;
    case Kind::Caption:
        entry.button->SetSwitched(copy.v.s.value != 0);
        entry.control->Invalidate();
        break;
    case Kind::Group:
        if (entry.button != nullptr && copy.v.g.enable != nullptr) {
            bool on = false;
            {
                NSynchronizerHolder hold(effect->StateLock());
                on = *copy.v.g.enable != 0;
            }
            entry.button->SetSwitched(on);
            entry.control->Invalidate();
        }
        break;
    case Kind::Button: break;
    }
}

void NPluginParameters::WriteValue(const Entry& entry) {
    NPlugin* effect = ShownEffect();
    if (effect == nullptr || entry.index >= effect->Description().parameterCount) return;
    NPluginDescription& description = effect->Description();
    NParameterInfo& info = description.parameters[entry.index];
    NString text;
    if (entry.kind == Kind::Text) text = static_cast<NEdit*>(entry.control)->GetText();
    {
        NSynchronizerHolder hold(effect->StateLock());
        const bool ramping = (info.flags & NParameterInfo::FlagRamping) != 0;
        switch (entry.kind) {
        case Kind::Value: {
            NValue* value = NPluginParametersInner(NPluginParametersControlValue(entry.control));
            if (auto* number = dynamic_cast<NPluginParametersFloat*>(value))
                (ramping ? info.v.f.rampValue : info.v.f.value) = number->Get();
            if (auto* integer = dynamic_cast<NPluginParametersInteger*>(value))
                (ramping ? info.v.i.rampValue : info.v.i.value) = integer->Get();
            if (auto* choice = dynamic_cast<NPluginParametersEnum*>(value)) info.v.e.index = choice->Get();
            break;
        }
        case Kind::Check: info.v.s.value = static_cast<NCheckBox*>(entry.control)->GetState() != 0 ? 1 : 0; break;
        case Kind::Text: info.textValue = text; break;
        case Kind::Caption: info.v.s.value = entry.button->IsSwitched() ? 1 : 0; break;
        case Kind::Group:
            if (info.v.g.enable != nullptr && entry.button != nullptr)
                *info.v.g.enable = entry.button->IsSwitched() ? 1 : 0;
            break;
        case Kind::Button: break;
        }
        if ((info.flags & NParameterInfo::FlagNeedsApply) != 0)
            description.flags |= NPluginDescription::FlagParametersChanged;
    }
    // As a host's change of the parameter would.
    effect->OnParameterChange(entry.index);
}

void NPluginParameters::ParameterEdited(int32_t index) {
    OnParameterControlChanged(index);
    NEventProcessor* gui = GetGlobalEventProcessor();
    if (gui == nullptr) return;
    NOnPluginParameterChangeParams params;
    params.sender = this;
    params.index = index;
    if (parameterChange.Post(gui, params)) gui->OnEventsPosted();
}

void NPluginParameters::UpdateParameterControl(int32_t index) {
    auto hold = LockExclusive();
    if (const Entry* entry = FindEntry(index)) {
        ReadValue(*entry);
        return;
    }
    for (const Entry& entry : captionButtons_) {
        if (entry.index != index) continue;
        ReadValue(entry);
        Invalidate();
        return;
    }
}

void NPluginParameters::UpdateAllParameterControls() {
    auto hold = LockExclusive();
    for (const Entry& entry : controls_) {
        ReadValue(entry);
        UpdateEnabled(entry);
    }
    for (const Entry& entry : captionButtons_) {
        ReadValue(entry);
        UpdateEnabled(entry);
    }
    Invalidate();
}

// ---- Handlers ------------------------------------------------------------------------------------------------

void NPluginParameters::OnControlChanged(NOnNotifyParams* params) {
    const Entry* entry = params != nullptr ? FindEntryOf(params->sender) : nullptr;
    if (entry == nullptr) return;
    const int32_t index = entry->index;
    WriteValue(*entry);
    ParameterEdited(index);
}

// A button parameter holds no value: its click is the effect's action alone, which neither the host's
// automation nor the panel's listeners take for a change of a parameter.
void NPluginParameters::OnButtonClicked(NOnClickParams* params) {
    auto hold = LockShared();
    const Entry* entry = params != nullptr ? FindEntryOf(params->sender) : nullptr;
    if (entry == nullptr || ShownEffect() == nullptr) return;
    ShownEffect()->OnParameterChange(entry->index);
}

void NPluginParameters::OnCaptionButtonClicked(NOnItemParams<NCaptionButton*>* params) {
    // The window's shared lock is taken before the effect's state lock, in the order the controls' updates
    // take them.
    auto hold = LockShared();
    const Entry* entry = params != nullptr ? FindEntryOf(params->item) : nullptr;
    if (entry == nullptr) return;
    const Entry copy = *entry;
    WriteValue(copy);
    // The group's controls follow its enable flag at once.
    if (copy.kind == Kind::Group) UpdateGroupContent(copy);
    ParameterEdited(copy.index);
    if (NWindows* root = NWindows::Root()) root->MarkUserInput();
}

void NPluginParameters::OnValueChangedNotify(NOnNotifyParams* params) {
    if (params == nullptr) return;
    if (params->code < 0) {
        UpdateAllParameterControls();
        return;
    }
    UpdateParameterControl(params->code);
    OnParameterControlChanged(params->code);
}

void NPluginParameters::OnRefreshNotify(NOnNotifyParams*) { UpdateAllParameterControls(); }
