#include "styles/gui/NBaseStyleConfiguration.h"

#include <algorithm>
#include <memory>

#include "controls/buttons/NButton.h"
#include "controls/colors/NColorButton.h"
#include "controls/content/NStatic.h"
#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "dialogs/NDialogSizing.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/files/NFileDialog.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "presets/gui/NPresetWindow.h"
#include "streams/NStdFileStream.h"
#include "styles/NBaseStyle.h"
#include "styles/textured/NTexturedStyle.h"
#include "styles/gui/NTexturedStyleConfiguration.h"

namespace {

// Single-line text, centred both ways.
constexpr uint8_t BaseStyleConfigurationButtonText = 24;

const char* const BaseStyleConfigurationColorLabels[NBaseStyle::MainColorCount] = {
    "General control background", "Control title background", "Background of editors", "Highlight of selectors"};

NString BaseStyleConfigurationTranslated(const char* text) { return TranslateText(NString(text), NString()); }

}  // namespace

NBaseStyleConfiguration::NBaseStyleConfiguration(NControl* parent, NBaseStyle* style, bool derived)
    : NControl(nullptr, NString("NBaseStyleConfiguration")), session(style) {
    NWindow::InitializeWindow(this, parent, BaseStyleConfigurationTranslated("Style configuration"), true, 0, 0, 1, 1,
                              0);
    auto hold = LockExclusive();
    SetFlag(NControlFlag::SaveStateAutomatically, true);
    SetFlag(NControlFlag::SaveSubControlState, false);
    if (derived) return;

    AddPresetButtons(this);
    new NLayoutGrid(this, 4, 0);  // owned by the window's layouts
    AddColorRows(this);

    auto* row = new NLayoutHorizontal(this);
    loadButton =
        new NButton(this, NString("loaddef"),
                    NContentData::CreateSharedFromString(NString("Load definition"), BaseStyleConfigurationButtonText));
    loadButton->SetHelp(
        BaseStyleConfigurationTranslated("<name>Load definition button</name> loads style resource from a file."));
    NEventBase::ConnectMember(&loadButton->clickEvent, this, &NBaseStyleConfiguration::OnLoadDefinition);
    row->AddControl(loadButton);
    saveButton =
        new NButton(this, NString("savedef"),
                    NContentData::CreateSharedFromString(NString("Save definition"), BaseStyleConfigurationButtonText));
    saveButton->SetHelp(BaseStyleConfigurationTranslated(
        "<name>Save definition button</name> saves current style resource into a file."));
    NEventBase::ConnectMember(&saveButton->clickEvent, this, &NBaseStyleConfiguration::OnSaveDefinition);
    row->AddControl(saveButton);
    AddOkCancel(row);
    NDialogGrowToMinimalSize(this);
}

NBaseStyleConfiguration::~NBaseStyleConfiguration() = default;

void NBaseStyleConfiguration::AddColorRows(NControl* container) {
    NBaseStyle* style = session.Style();
    for (int32_t i = 0; i < NBaseStyle::MainColorCount; ++i) {
        auto* button = new NColorSelectButton(container, NString("maincoloreditor") + NString::FormatInteger(i, 10),
                                              NSharedContent(), NValueLink<NColor>(style->MainColorVariable(i)));
        button->SetCaption(NFormatter(BaseStyleConfigurationTranslated("Main color {0}")).AddInteger(i).GetResult(),
                           NCaptionType::Normal);
        button->SetHelp(BaseStyleConfigurationTranslated(
            "<name>Color button</name> shows a color editor to configure particular color."));
        button->minimalClientHeight = 32;
        button->SetFlag(NControlFlag::StateSavingEnabled, false);
        NEventBase::ConnectMember(&button->changed, this, &NBaseStyleConfiguration::OnColorChanged);
        NControl::AddLabel(
            container,
            NContentData::CreateSharedFromString(BaseStyleConfigurationTranslated(BaseStyleConfigurationColorLabels[i]),
                                                 BaseStyleConfigurationButtonText),
            button);
        colorButtons[i] = button;
    }
}

void NBaseStyleConfiguration::AddPresetButtons(NControl* captionOwner) {
    presetManager.Kind = NString("nbasestyleconfiguration");
    presetManager.Target = this;
    presetManager.CreatePresetButtons(captionOwner, true, false);
    NEventBase::ConnectNamedMember(&presetManager.OnPresetChange, &changed, &NEventBase::Forward<NOnNotifyParams>);
}

void NBaseStyleConfiguration::AddOkCancel(NLayout* layout) {
    okButton = new NButton(this, NString("ok"), NContentData::CreateSharedWithStdIcon(int32_t(NStdIcon::Ok), 0));
    okButton->SetHelp(BaseStyleConfigurationTranslated(
        "<name><img icon=ok> button</name> accepts the settings and closes the window."));
    okButton->modalValue = NModalValue::Ok;
    okButton->layoutRatioY = 0;
    layout->AddControl(okButton);
    cancelButton =
        new NButton(this, NString("cancel"), NContentData::CreateSharedWithStdIcon(int32_t(NStdIcon::Cancel), 0));
    cancelButton->SetHelp(
        BaseStyleConfigurationTranslated("<name><img icon=cancel> button</name> cancels any changes."));
    cancelButton->layoutRatioY = 0;
    NEventBase::ConnectMember(&cancelButton->clickEvent, this, &NBaseStyleConfiguration::OnCancel);
    layout->AddControl(cancelButton);
}

void NBaseStyleConfiguration::ApplyMainColors() { session.ApplyMainColors(this); }

bool NBaseStyleConfiguration::MakePresetPicture(const NXMLItem& preset, NSharedContent& content) const {
    int32_t width = 24, height = 24;
    if (NStyle* style = GetStyle()) {
        width = style->ScaleX(width);
        height = style->ScaleY(height);
    }
    // A hostile style scale must not give a bitmap without pixels or a huge one.
    width = std::clamp(width, 1, 1024);
    height = std::clamp(height, 1, 4096);
    auto picture = std::make_unique<NBitmap>(NVector2DT<int>{NBaseStyle::MainColorCount * width, height}, true);
    {
        NDrawerToNBitmap drawer(*picture);
        for (int32_t i = 0; i < NBaseStyle::MainColorCount; ++i) {
            const NString key = NString("value") + NString::FormatInteger(i, 10);
            const NColor colour = NColor::FromHexString(preset.GetAttributeOrDefault(key, NString()));
            drawer.FillRectangle({i * width, 0, i * width + width - 1, height - 1}, colour, NColorOp::Copy);
        }
    }
    if (!content) content = NSharedContent::Create();
    content.Edit().SetOwnedBitmap(std::move(picture));
    return true;
}

void NBaseStyleConfiguration::OnColorChanged(NOnNotifyParams*) { ApplyMainColors(); }

void NBaseStyleConfiguration::OnCancel(NOnClickParams*) {
    session.Cancel();
    NWindow::Close(this, int32_t(NModalValue::Cancel));
}

void NBaseStyleConfiguration::OnLoadDefinition(NOnClickParams*) { RunDefinitionDialog(false); }

void NBaseStyleConfiguration::OnSaveDefinition(NOnClickParams*) { RunDefinitionDialog(true); }

void NBaseStyleConfiguration::RunDefinitionDialog(bool save) {
    NString path;
    const char* caption = save ? "Save style definition" : "Load style definition";
    if (!NFileDialog::Choose(this, NString("BaseStyleLoadDialog"), save, BaseStyleConfigurationTranslated(caption),
                             BaseStyleConfigurationTranslated("Style definition files"), NString("nrf"), path))
        return;
    try {
        if (save) {
            NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
            session.Style()->SaveResources(file);
        } else {
            NStdFileStream file(path, NStdFileStream::OpenRead);
            session.LoadResourcesFrom(file);
        }
    } catch (const NException&) {
        NMessageDialogWindow::ShowError(
            NContentData::CreateSharedFromString(
                BaseStyleConfigurationTranslated("Error loading specified style definition."),
                NContentData::DefaultTextFlags),
            this, NString());
    }
}

namespace {

bool BaseStyleConfigurationShow(NBaseStyle& style, NControl* owner, bool textured) {
    if (textured) {
        NTexturedStyleConfiguration window(nullptr, static_cast<NTexturedStyle*>(&style));
        window.ShowModal(owner);
        return window.IsChanged();
    }
    NBaseStyleConfiguration window(owner, &style);
    window.ShowModal(NWindow::KeepOwner);
    return window.IsChanged();
}

}  // namespace

void InstallStyleConfigurationWindows() { NBaseStyle::configurationWindow = &BaseStyleConfigurationShow; }
