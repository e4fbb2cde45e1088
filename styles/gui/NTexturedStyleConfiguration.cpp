#include "styles/gui/NTexturedStyleConfiguration.h"

#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/lists/NListBoxItem.h"
#include "controls/values/NTracker.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "dialogs/NDialogSizing.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "styles/textured/NTexturedStyle.h"
#include "values/NValueStepDouble.h"

namespace {

NString TexturedStyleConfigurationTranslated(const char* text) { return TranslateText(NString(text), NString()); }

// A size factor's value: 0.8 to 2.0 on a grid of 0.1, stepped by 0.012 (a large step ten of them), holding
// the style's factor as it is, not clamped: a factor from the configuration file stays until it is moved.
NValueStepPercents* TexturedStyleConfigurationSize(double factor) {
    auto* value = new NValueStepPercents(NValueLink<double>(), 0.8, 2.0);  // owned by its tracker
    value->SetStep(0.1);
    value->increment = 0.012;
    value->maximalIncrement = 0.12;
    *value->Variable() = factor;
    return value;
}

}  // namespace

NTexturedStyleConfiguration::NTexturedStyleConfiguration(NControl*, NTexturedStyle* style)
    : NBaseStyleConfiguration(nullptr, style, true) {
    auto hold = LockExclusive();
    resizeX = TexturedStyleConfigurationSize(style->GetResizeX());
    resizeY = TexturedStyleConfigurationSize(style->GetResizeY());
    auto* bottom = new NLayoutBottom(this);      // owned by the window's layouts
    auto* vertical = new NLayoutVertical(this);  // owned by the window's layouts

    stylesFolder = style->GetStylesDirectory();
    NStringList files;
    NFileFilterList filter;
    NFileFilter styleFiles;
    styleFiles.extensions.Add(NString("nrf"));
    filter.Add(std::move(styleFiles));
    if (NFile::Exists(stylesFolder)) NFile::GetFileList(false, true, stylesFolder, stylesFolder, false, files, &filter);
    files.Sort();

    auto* warning = new NStaticMultiLine(this, NString("warning"));
    {
        NSharedContent face = NSharedContent::Create();
        face.Edit().SetSTMLFromText(TexturedStyleConfigurationTranslated(
            "When you select different style, size of most control will change. However some of the properties "
            "cannot be adjusted correctly, so the style will be fully updated after you restart the application."));
        warning->SetSharedContent(face);
    }
    warning->layoutRatioX = 100;
    warning->layoutRatioY = 0;
    vertical->AddControl(warning);

    stylesList = new NListBoxT<NStringListBoxItem>(this, NString("styles"));
    stylesList->SetCaption(TexturedStyleConfigurationTranslated("Available styles"), NCaptionType::Normal);
    stylesList->minimumVisibleRows = 8;
    stylesList->minimalClientWidth = 300;
    int32_t selected = -1;
    for (int32_t i = 0; i < files.Count(); ++i) {
        const NString name = NFile::GetFileNameWithoutExtension(files[i]);
        if (selected < 0 && name.CompareNoCase(style->styleName) == 0) selected = i;
        stylesList->AddItem(new NStringListBoxItem(name));  // owned by the list
    }
    // The list always has a current item; a style name without a file leaves it unchosen until the user
    // picks one, so that a size change alone never loads another file.
    styleChosen = selected >= 0;
    if (selected >= 0) stylesList->SetSelectedIndex(selected, false);
    NEventBase::ConnectMember(&stylesList->OnSelectionChange, this, &NTexturedStyleConfiguration::OnSettingChanged);
    vertical->AddControl(stylesList);

    auto* size = new NPanel(this, NString("size"));
    size->SetCaption(TexturedStyleConfigurationTranslated("Size"), NCaptionType::Normal);
    size->layoutRatioY = 0;
    resizeXTracker = new NTracker(size, NString("resizex"), resizeX, true);
    resizeYTracker = new NTracker(size, NString("resizey"), resizeY, true);
    for (NTracker* tracker : {resizeXTracker, resizeYTracker}) {
        tracker->layoutRatioY = 0;
        NEventBase::ConnectMember(&tracker->changed, this, &NTexturedStyleConfiguration::OnSettingChanged);
    }
    NControl::AddLabel(size, NContentData::CreateSharedFromString(NString("X"), NContentData::DefaultTextFlags),
                       resizeXTracker);
    NControl::AddLabel(size, NContentData::CreateSharedFromString(NString("Y"), NContentData::DefaultTextFlags),
                       resizeYTracker);
    vertical->AddControl(size);

    auto* colors = new NPanel(this, NString("colors"));
    colors->SetCaption(TexturedStyleConfigurationTranslated("Color settings"), NCaptionType::Normal);
    colors->layoutRatioY = 0;
    AddPresetButtons(colors);
    new NLayoutGrid(colors, 4, 0);  // owned by the panel's layouts
    AddColorRows(colors);
    vertical->AddControl(colors);

    AddOkCancel(bottom);
    NDialogGrowToMinimalSize(this);
}

NTexturedStyleConfiguration::~NTexturedStyleConfiguration() = default;

void NTexturedStyleConfiguration::OnSettingChanged(NOnNotifyParams* params) {
    if (params != nullptr && params->sender == stylesList) styleChosen = true;
    NString chosen;
    bool isChosen = false;
    if (styleChosen) {
        auto hold = stylesList->LockShared();
        if (NStringListBoxItem* item = stylesList->GetCurrentItem()) {
            chosen = item->text;
            isChosen = true;
        }
    }
    session.ApplySettings(isChosen ? &chosen : nullptr, resizeX->Get(), resizeY->Get());
}
