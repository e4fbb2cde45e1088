#include "styles/NStyleConfiguration.h"

#include <memory>

#include "gui/control/NControl.h"
#include "gui/windows/NWindows.h"
#include "streams/resources/NResourceLibrary.h"
#include "streams/xml/NXMLItem.h"

void RefreshStyleWindows(NWindows* root, NStyle* style) {
    if (root == nullptr) return;
    if (style == nullptr) style = root->DefaultStyle();
    if (style == nullptr) return;
    // A copy: a refresh may show or hide windows, which changes the root's list.
    const NList<NControl*> windows = root->topLevelWindows;
    for (NControl* window : windows) {
        NStyle* own = window->style != nullptr ? window->style : root->DefaultStyle();
        if (own != style) continue;
        auto hold = window->LockExclusive();
        window->SetFlag(NControlFlag::MinimalSizeDetected, false);
        window->Refresh();
    }
}

namespace {
NString IndexedAttributeName(const char* prefix, int32_t i) { return NString(prefix) + NString::FormatInteger(i, 10); }
}  // namespace

NStyleConfigurationSession::NStyleConfigurationSession(NBaseStyle* style) : style_(style) {
    style_->SaveConfiguration(opening_);
}

void NStyleConfigurationSession::Reload() {
    style_->LoadDefinition(style_->GetRoot());
    changed_ = true;
    RefreshStyleWindows(style_->GetRoot(), style_);
}

void NStyleConfigurationSession::ApplyMainColors(NControl* configurationWindow) {
    NXMLItem& root = style_->GetResources().Index();
    for (int32_t i = 0; i < NBaseStyle::MainColorCount; ++i)
        root.SetAttribute(IndexedAttributeName("maincolor", i), style_->GetMainColor(i).ToHexString());
    Reload();
    if (configurationWindow != nullptr) configurationWindow->Invalidate();
}

void NStyleConfigurationSession::ApplySettings(const NString* chosenStyle, double resizeX, double resizeY) {
    NStyleConfigurationItem item;
    style_->SaveConfiguration(item);
    if (chosenStyle != nullptr) item.SetAttribute(NString("Style"), *chosenStyle);
    NString text;
    item.SetAttribute(NString("ResizeX"), NString::FromDouble(text, resizeX, 12));
    item.SetAttribute(NString("ResizeY"), NString::FromDouble(text, resizeY, 12));
    if (chosenStyle != nullptr)
        style_->LoadConfiguration(item);
    else
        style_->NBaseStyle::LoadConfiguration(item);
    Reload();
}

void NStyleConfigurationSession::LoadResourcesFrom(NStream& stream) {
    // A library whose definition cannot be read would stay in place and make every later change fail:
    // the previous library comes back then.
    std::unique_ptr<NResourceLibrary> previous = style_->ExchangeResources(nullptr);
    try {
        style_->LoadResources(stream);
        style_->LoadDefinition(style_->GetRoot());
    } catch (...) {
        style_->ExchangeResources(std::move(previous));
        throw;
    }
    changed_ = true;
    RefreshStyleWindows(style_->GetRoot(), style_);
}

void NStyleConfigurationSession::Cancel() {
    style_->LoadConfiguration(opening_);
    Reload();
}

void NStyleConfigurationSession::ApplyColorPreset(const NXMLItem& preset, NControl* configurationWindow) {
    for (int32_t i = 0; i < NBaseStyle::MainColorCount; ++i) {
        const NString current = style_->GetMainColor(i).ToHexString();
        style_->SetMainColor(
            i, NColor::FromHexString(preset.GetAttributeOrDefault(IndexedAttributeName("value", i), current)));
    }
    ApplyMainColors(configurationWindow);
}

void NStyleConfigurationSession::SaveColorPreset(NXMLItem& preset) const {
    for (int32_t i = 0; i < NBaseStyle::MainColorCount; ++i)
        preset.SetAttribute(IndexedAttributeName("value", i), style_->GetMainColor(i).ToHexString());
}
