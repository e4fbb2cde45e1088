#include "controls/buttons/NButton.h"

#include <iterator>

#include "core/NException.h"
#include "gui/style/NEnumTraitsStyle.h"
#include "gui/layout/NLayout.h"
#include "streams/xml/NXMLItem.h"
#include "values/NAlignment.h"

// The faces of buttons: construction, the standard and info faces, the switched content and the definition.

namespace {

// The caption, icon and modal value of each standard kind.
struct StandardKind {
    const char* caption;
    NStdIcon icon;
    NModalValue modalValue;
};
constexpr StandardKind standardKinds[] = {
    {"Ok", NStdIcon::Ok, NModalValue::Ok},
    {"Cancel", NStdIcon::Cancel, NModalValue::Cancel},
    {"Close", NStdIcon::Cancel, NModalValue::Cancel},
    {"Yes", NStdIcon::Ok, NModalValue::Yes},
    {"No", NStdIcon::Cancel, NModalValue::No},
    {"Process", NStdIcon::Process, NModalValue::None},
};

// Reads an integer switch: absent leaves on alone and answers false.
bool ReadSwitch(NXMLItem* element, const char* name, bool& on) {
    int32_t value = 0;
    if (!NLayoutReadInteger(element, name, value)) return false;
    on = value != 0;
    return true;
}

}  // namespace

NButton::NButton(NControl* parent, const NString& id, const NSharedContent& face,
                 const ClickEvent::HandlerType& handler)
    : NControlContent(parent, id) {
    InitButton();
    switchedContent = NSharedContent::Create();
    SetSharedContent(face);
    if (handler.target != nullptr) NEventBase::ConnectRecord(&clickEvent, handler);
}

NButton* NButton::CreateStandard(NControl* parent, const NString& id, NStandardButton kind) {
    auto* button = new NButton(parent, id);  // owned by parent
    NSharedContent face = NSharedContent::Create();
    const int32_t index = static_cast<int32_t>(kind);
    if (index >= 0 && index < int32_t(std::size(standardKinds))) {
        const StandardKind& standard = standardKinds[index];
        NContentData& data = face.Edit();
        data.SetText(TranslateText(NString(standard.caption), NString()));
        data.SetStdIcon(static_cast<int32_t>(standard.icon));
        button->modalValue = standard.modalValue;
    }
    button->SetSharedContent(face);
    return button;
}

void NButton::LoadFromXML(NXMLItem* element) {
    NControlContent::LoadFromXML(element);
    bool on = false;
    if (ReadSwitch(element, "switchable", on)) SetButtonFlags(Switchable, on);
    if (ReadSwitch(element, "unswitchable", on)) SetButtonFlags(Unswitchable, on);
    if (ReadSwitch(element, "switched", on)) SetSwitched(on);
    int32_t value = 0;
    if (NLayoutReadInteger(element, "switchedvalue", value)) SetSwitchedValue(value);
    if (NLayoutReadInteger(element, "unswitchedvalue", value)) SetDeselectValue(value);
    if (element->HasAttribute(NString("modalvalue")))
        modalValue = static_cast<NModalValue>(NEnumTraits<NModalValue>::Parse(element->GetAttribute()));
    if (ReadSwitch(element, "showbackground", on)) {
        auto hold = LockExclusive();
        SetButtonLook(on);
        Invalidate();
    }
}

// ---- Info button ----------------------------------------------------------------------------------------

NButtonWithInfo::NButtonWithInfo(NControl* parent, const NString& id, const NString& title, const NString& info,
                                 int32_t icon)
    : NButton(parent, id) {
    NSharedContent face = NSharedContent::Create();
    face.Edit().SetSTMLFromText(FaceText(title, info, icon));
    SetSharedContent(face);
    SetContentAlignment(NAlignment::Left);
}

NString NButtonWithInfo::FaceText(const NString& title, const NString& info, int32_t icon) {
    NString cell;
    if (icon != -1)
        cell = NString("<img icon=") + NEnumTraits<NStdIcon>::GetName(icon) + NString(" align=center valign=center>");
    return NString("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX padding=3>") + cell +
           NString("</td><td valign=center autosize=1><p><b>") + title + NString("</b><p>") + info +
           NString("</td></tr>");
}

// ---- Faces --------------------------------------------------------------------------------------------------

void NButton::DetachContent(NSharedContent& content) {
    if (content) content.Edit().alignment = NAlignment::Center;
}

void NButton::OnContentChanged(NSharedContent& changed) { DetachContent(changed); }

void NButton::SetSwitchedContent(const NSharedContent& installed) {
    auto hold = LockExclusive();
    {
        NSynchronizerHolder locked(&contentLock);
        switchedContent = installed;
        // Made private at once, so that a later change through this button touches this button only.
        OnContentChanged(switchedContent);
        buttonFlags |= ShowSwitchedContent;
    }
    Invalidate();
}

NSharedContent NButton::GetContent() {
    auto hold = LockShared();
    NSynchronizerHolder locked(&contentLock);
    // Only the own bool counts, also for group members.
    return (buttonFlags & ShowSwitchedContent) != 0 && *switched.pointer ? switchedContent : content;
}
