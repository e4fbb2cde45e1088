#include "setup/pages/NConfigurationSetupPage.h"

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/text/format/NFormatter.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/layout/NLayoutSide.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/wizard/NSetupElementLink.h"
#include "setup/wizard/NSetupWindow.h"
#include "setup/wizard/NStaticHeader.h"
#include "streams/xml/NXMLItem.h"
#include "values/NAlignment.h"

namespace {

constexpr int32_t configurationSetupPageBoxWidth = 400;

}  // namespace

NConfigurationSetupPage::NConfigurationSetupPage(NSetupWindow* window) : NSetupPage(window, NString("configuration")) {
    auto hold = LockExclusive();
    auto* header = new NStaticHeader(
        this, NString("header"),
        TranslateText(NString("Click the type of setup you prefer, then click Next."), NString()));  // owned
    (new NLayoutTop(this))->AddControl(header);  // layouts are owned by the page
    auto* column = new NLayoutVertical(this);

    NXMLItem* root = window->GetDefinitionRoot();
    for (int32_t i = 0; i < root->SubItemCount(); ++i) {
        NXMLItem* element = root->SubItem(i);
        if (!NSetupDefinition::IsNamed(*element, NString("configuration"))) continue;
        if (!NSetupDefinition::GetFlag(*element, NString("windows"), 1)) continue;
        const NString name = NSetupDefinition::GetRequired(*element, NString("name"));
        const NString id = NSetupDefinition::GetRequired(*element, NString("id"));
        NSharedContent caption = NSharedContent::Create();
        caption.Edit().SetSTMLFromText(
            NFormatter(NString("<b>{0}</b><justify>{1}")).AddString(name).AddString(element->text).GetResult());
        // The boxes share the page's height and the mark is centred in it: the text is centred beside it.
        caption.Edit().alignment = NAlignment::Left;
        auto* box = new NCheckBox(this, id, caption, NValueLink<int8_t>(int8_t(1)));  // owned by the page
        AttachSetupElement(*box, element);
        NEventBase::ConnectMember(&box->changed, this, &NConfigurationSetupPage::OnChoiceChanged);
        box->SetFlag(NControlFlag::Plastic, true);
        box->layoutRatioY = 100;
        box->minimalClientWidth = configurationSetupPageBoxWidth;
        box->minimalClientHeight = 0;
        box->SetFlag(NControlFlag::DetectMinimalSize, false);
        choices.Add(box);
        column->AddControl(box);
        ++count;
    }
}

NConfigurationSetupPage::~NConfigurationSetupPage() { choices.Clear(); }

void NConfigurationSetupPage::OnChoiceChanged(NOnNotifyParams*) { UpdateButtons(); }

bool NConfigurationSetupPage::IsSkipped(int32_t) { return count < 2; }

bool NConfigurationSetupPage::CanGoNext() { return choices.checked != nullptr; }

bool NConfigurationSetupPage::OnNext() {
    // A definition whose configurations are all for other systems offers none: the window keeps its
    // defaults (no configuration id, component selection on, 32-bit).
    NXMLItem* element = choices.checked != nullptr ? GetConfigurationElement(*choices.checked) : nullptr;
    if (element == nullptr) return true;
    NSetupWindow* window = GetSetupWindow();
    window->configurationId = NSetupDefinition::GetRequired(*element, NString("id"));
    window->componentSelection = int32_t(NSetupDefinition::GetNumber(*element, NString("setup"), 1));
    window->x64 = int32_t(NSetupDefinition::GetNumber(*element, NString("x64"), 0));
    if (window->x64 == 0 || IsWindows64()) {
        window->CreatePathMacros();
        return true;
    }
    NMessageDialogWindow::ShowError(
        NContentData::CreateSharedFromString(
            TranslateText(NString("This configuration does not support 32-bit operating system."), NString()), 24),
        this, NString());
    throw NException(NString(), NString());
}

NXMLItem* NConfigurationSetupPage::GetConfigurationElement(NCheckBox& box) { return GetSetupElement(box); }

bool NConfigurationSetupPage::IsWindows64() {
    if constexpr (sizeof(void*) == 8) return true;
    for (int32_t kind = 0; kind < NFile::SystemPathKindCount; ++kind)
        if (NString(NFile::SystemPathNames[kind]) == NString("programfiles"))
            return NFile::GetSystemPath(kind).FindNoCase(NString("x86")) >= 0;
    return false;
}

NSetupPage* MakeConfigurationSetupPage(NSetupWindow* window, NXMLItem*) { return new NConfigurationSetupPage(window); }
