#include "editor/header/NEditorHeader.h"

#include <utility>

#include "controls/buttons/NButton.h"
#include "controls/menus/NMenu.h"
#include "controls/menus/NMenuItem.h"
#include "controls/tabs/NSelector.h"
#include "controls/values/NSwitcher.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "dialogs/NMessageDialogWindow.h"
#include "editor/settings/NChannelModeHelp.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"
#include "gui/layout/NLayoutSide.h"
#include "plugin/NAudioPlugin.h"
#include "values/NValueList.h"

namespace {

// The window's data-table key of its header.
constexpr int32_t editorHeaderKey = NSystemDataKey('E', 'H', 'D', 'R');

const char* const editorHeaderSlotNames[] = {"A", "B", "C", "D", "E", "F", "G", "H"};

NSharedContent EditorHeaderText(const NString& text) { return NContentData::CreateSharedFromString(text, 24); }

NSharedContent EditorHeaderIcon(NStdIcon icon) { return NContentData::CreateSharedWithStdIcon(int32_t(icon), 0); }

NCaptionButton* EditorHeaderCaptionButton(NControl* window, int32_t index, const char* id, NSharedContent face,
                                          uint16_t extraFlags) {
    auto button = std::make_unique<NCaptionButton>(NString(id), std::move(face));
    button->flags |= extraFlags;
    NCaptionButton* added = button.get();
    window->InsertCaptionButton(index < 0 ? window->captionButtons.Count() : index, button.release());
    return added;
}

NButton* EditorHeaderButton(NControl* parent, const char* id, NSharedContent face) {
    auto* button = new NButton(parent, NString(id), face);  // owned by parent
    button->layoutRatioY = 0;
    button->minimalClientHeight = 24;
    return button;
}

void EditorHeaderRun(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

NEditorHeader::NEditorHeader(NAudioPlugin& plugin, NEditorHeaderBindings bindings, NEditorMainMenuCommands commands)
    : plugin_(plugin), bindings_(std::move(bindings)), commands_(std::move(commands)) {
    NEventBase::ConnectMember(&mainMenuChoice_, this, &NEditorHeader::OnMainMenuChoice);
}

NEditorHeader::~NEditorHeader() {
    // Menus and the settings window are top-level windows of their own: they go with the header.
    if (mainMenu != nullptr) mainMenu->closed.RemoveTarget(this);
    if (channelModeMenu != nullptr) channelModeMenu->closed.RemoveTarget(this);
    if (settingsWindow != nullptr) settingsWindow->closed.RemoveTarget(this);
    mainMenu.reset();
    channelModeMenu.reset();
    settingsWindow.reset();
}

NEditorHeader* NEditorHeader::AttachTo(NControl* window, std::unique_ptr<NEditorHeader> header) {
    NEditorHeader* attached = header.get();
    if (!window->systemData.Attach(editorHeaderKey, header.release(), true)) return nullptr;
    return attached;
}

NEditorHeader* NEditorHeader::Of(const NControl* window) {
    if (window == nullptr) return nullptr;
    return dynamic_cast<NEditorHeader*>(static_cast<NObject*>(window->systemData.Get(editorHeaderKey)));
}

NString NEditorHeader::Documentation(const char* key) const {
    return bindings_.documentation ? bindings_.documentation(NString(key)) : NString();
}

void NEditorHeader::Build(NControl* editorWindow) {
    window = editorWindow;

    // Title: the name and the version in normal weight on one line.
    NSharedContent title = NSharedContent::Create();
    title.Edit().SetSTMLFromText(NString("<p singleline=1>") + bindings_.productName + NString(" <normal>(") +
                                 bindings_.version + NString(")"));
    window->SetCaptionContent(title);
    window->SetHelp(bindings_.documentation ? bindings_.documentation(bindings_.productName) : NString());

    // Caption buttons: the channel mode and the main menu go last, "random" first of all.
    channelModeButton = EditorHeaderCaptionButton(window, -1, "ChannelMode", EditorHeaderText(NString("AAA")), 0);
    channelModeButton->fixedWidth = 36;
    channelModeButton->help = Documentation("FChannelMode");
    NEventBase::ConnectMember(&channelModeButton->OnCaptionButtonClick, this, &NEditorHeader::OnCaptionButton);
    UpdateChannelModeButton();

    settingsButton = EditorHeaderCaptionButton(
        window, -1, "settings", EditorHeaderText(TranslateText(NString("Settings"))), NCaptionButton::GapBefore);
    settingsButton->help = Documentation("FPluginSettings");
    NEventBase::ConnectMember(&settingsButton->OnCaptionButtonClick, this, &NEditorHeader::OnCaptionButton);

    randomButton = EditorHeaderCaptionButton(window, 0, "random", EditorHeaderText(TranslateText(NString("Random"))),
                                             NCaptionButton::GapBefore);
    randomButton->help = Documentation("FPluginRandom");
    NEventBase::ConnectMember(&randomButton->OnCaptionButtonClick, this, &NEditorHeader::OnCaptionButton);

    // The right-hand column, placed before every other layout of the window.
    container = new NContainer(window, NString("container"));  // owned by the window
    auto* right = new NLayoutRight(window);
    right->AddControl(container);
    // Layouts are appended to their owner's list; this column goes before the others.
    window->MoveLastLayout(0);
    auto* column = new NLayoutVertical(container);

    upsamplingSwitcher = new NSwitcher(container, NString("upsampling"), bindings_.upsampling, false);
    upsamplingSwitcher->controlType = NControlType::Button;
    upsamplingSwitcher->SetArrowsVisible(false);
    upsamplingSwitcher->minimalClientHeight = 24;
    upsamplingSwitcher->SetHelp(Documentation("FUpsampling"));
    auto* bottom = new NLayoutBottom(container);
    bottom->AddControl(upsamplingSwitcher);
    container->MoveLastLayout(0);
    NEventBase::ConnectMember(&upsamplingSwitcher->changed, this, &NEditorHeader::OnValueChanged);

    NSharedContent agcFace = EditorHeaderText(NString("AGC"));
    agcFace.Edit().font = 6;
    agcButton = EditorHeaderButton(container, "AGC", agcFace);
    agcButton->SetButtonFlags(NButton::Switchable, true);
    if (bindings_.agc != nullptr) agcButton->SetSwitchedLink(NValueLink<bool>(bindings_.agc));
    agcButton->SetHelp(Documentation("FAGC"));
    NEventBase::ConnectMember(&agcButton->clickEvent, this, &NEditorHeader::OnButton);
    column->AddControl(agcButton);

    activePresetSlot = bindings_.activePresetSlot;
    auto slots = NMakeOwned<NValueList<const char*, const char* const*, int>>(NValueLink<int32_t>(&activePresetSlot),
                                                                              editorHeaderSlotNames, 8);
    slots->id = NString("value");
    presetsSelector = new NSelector(container, NString("presets"), std::move(slots));
    presetsSelector->SetSelectorFlags(NSelector::Vertical, true);
    presetsSelector->font = 1;
    presetsSelector->SetHelp(Documentation("FAHPresets"));
    NEventBase::ConnectMember(&presetsSelector->changed, this, &NEditorHeader::OnValueChanged);
    column->AddControl(presetsSelector);

    abButton = EditorHeaderButton(container, "AH", EditorHeaderText(NString("A/B")));
    abButton->SetHelp(TranslateText(
        NString("<name>A/B button</name> switches between this and previous preset. You can do the same thing by "
                "clicking on particular preset, but this makes it easier letting you close your eyes and listen, "
                "hence avoiding prejudice.")));
    column->AddControl(abButton);

    morphButton = EditorHeaderButton(container, "Morph", EditorHeaderIcon(NStdIcon::Arrow));
    morphButton->font = 0;
    morphButton->SetHelp(Documentation("FAHMorphing"));
    column->AddControl(morphButton);

    copyButton = EditorHeaderButton(container, "copy", EditorHeaderIcon(NStdIcon::ClipboardCopy));
    copyButton->SetHelp(
        TranslateText(NString("<name><img icon=clipboardcopy> button</name> copies current settings to clipboard. "
                              "Other presets and upsampling settings are not copied.")));
    column->AddControl(copyButton);

    pasteButton = EditorHeaderButton(container, "paste", EditorHeaderIcon(NStdIcon::ClipboardPaste));
    pasteButton->SetHelp(TranslateText(
        NString("<name><img icon=clipboardpaste> button</name> pastes settings from clipboard into current preset.")));
    column->AddControl(pasteButton);

    for (NButton* button : {abButton, morphButton, copyButton, pasteButton})
        NEventBase::ConnectMember(&button->clickEvent, this, &NEditorHeader::OnButton);
}

void NEditorHeader::OnCaptionButton(NOnItemParams<NCaptionButton*>* params) {
    NCaptionButton* button = params != nullptr ? params->item : nullptr;
    if (button == nullptr) return;
    if (button == channelModeButton) {
        ShowChannelModeMenu();
    } else if (button == settingsButton) {
        ShowMainMenu();
    } else if (button == randomButton) {
        EditorHeaderRun(bindings_.onRandom);
    }
}

void NEditorHeader::OnButton(NOnClickParams* params) {
    NObject* sender = params != nullptr ? params->sender : nullptr;
    if (sender == agcButton) {
        EditorHeaderRun(bindings_.onAGCChange);
    } else if (sender == abButton) {
        OnAB();
    } else if (sender == morphButton) {
        EditorHeaderRun(bindings_.onMorph);
    } else if (sender == copyButton) {
        EditorHeaderRun(bindings_.onCopySettings);
    } else if (sender == pasteButton) {
        EditorHeaderRun(bindings_.onPasteSettings);
    }
}

void NEditorHeader::OnValueChanged(NOnNotifyParams* params) {
    NObject* sender = params != nullptr ? params->sender : nullptr;
    if (sender == upsamplingSwitcher) {
        EditorHeaderRun(bindings_.onUpsamplingChange);
    } else if (sender == presetsSelector) {
        if (bindings_.onChangePreset) bindings_.onChangePreset(activePresetSlot);
    }
}

void NEditorHeader::OnAB() {
    if (presetsSelector == nullptr) return;
    const int32_t previous = bindings_.previousActivePresetSlot ? bindings_.previousActivePresetSlot() : -1;
    presetsSelector->SetValue(NValueLink<int32_t>(previous < 0 ? 1 : previous), true);
}

// ---- Main menu ------------------------------------------------------------------------------------------

void NEditorHeader::AddMainMenuEntry(const char* caption, const NString& info, int32_t icon, int64_t id) {
    MenuEntry entry;
    entry.caption = TranslateText(NString(caption));
    entry.info = info;
    entry.icon = icon;
    entry.id = id;
    mainMenuEntries.Add(entry);
    mainMenu->AddItem(NMenuItem::CreateWithIconAndInfo(entry.caption, entry.info, icon, static_cast<uint64_t>(id)));
}

int32_t NEditorHeader::ShowMainMenu() {
    try {
        if (mainMenu != nullptr) mainMenu->closed.RemoveTarget(this);
        mainMenu.reset();
        mainMenuEntries.Clear();
        mainMenu = std::make_unique<NMenu>(nullptr, NString("MixerModeMenu"));
        const auto t = [](const char* text) { return TranslateText(NString(text)); };
        const auto separator = [this] {
            MenuEntry entry;
            mainMenuEntries.Add(entry);
            NMenu::AddSeparator(mainMenu.get());
        };
        const int32_t process = int32_t(NStdIcon::Process);
        AddMainMenuEntry("Settings",
                         t("Displays plugin processing settings defining mostly audio quality and performance."),
                         process, 20);
        AddMainMenuEntry("MIDI settings", t("Displays a setup for external MIDI controllers."), process, 0);
        AddMainMenuEntry("Style", t("Shows a style configuration, which defines appearance and size of the plugin."),
                         int32_t(NStdIcon::Eye), 1);
        separator();
        if (window != nullptr && (window->GetFlag(NControlFlag::ResizableHorizontally) ||
                                  window->GetFlag(NControlFlag::ResizableVertically)))
            AddMainMenuEntry("Set default editor size",
                             t("Sets current size of the GUI as default for all new instances of this plugin."),
                             process, 21);
        AddMainMenuEntry("Set default settings",
                         t("Sets current settings as defaults which will be used everytime the plugin is open."),
                         process, 22);
        separator();
        const int32_t mode = commands_.editorMode ? commands_.editorMode() : 0;
        const NString modeInfo =
            t("Changes the editor mode for all instances of the plugin, the change may need restart of your host.");
        const char* const modes[] = {"Sliders", "Knobs", "Buttons"};
        for (int32_t m = 0; m < 3; ++m)
            AddMainMenuEntry(modes[m], modeInfo, int32_t(m == mode ? NStdIcon::CheckBoxOn : NStdIcon::CheckBoxOff),
                             30 + m);
        separator();
        AddMainMenuEntry("Check for updates", t("Checks Orvendel server for potential updates."), process, 15);
        AddMainMenuEntry("Home", t("Opens ") + commands_.webSiteHost, int32_t(NStdIcon::Www), 10);
        AddMainMenuEntry("Audio tutorials", t("Opens Orvendel audio processing tutorials page."),
                         int32_t(NStdIcon::Www), 13);
        AddMainMenuEntry("Contact support", t("Lets you write a message to Orvendel."), int32_t(NStdIcon::Pencil), 11);
        AddMainMenuEntry("Mail support", t("Opens ") + commands_.supportAddress + t(" in your mail client."),
                         int32_t(NStdIcon::Mail), 12);
        // The preset submission is one of the editor's commands, and no other control of the editor offers
        // it: without this entry a user could never submit a preset.
        AddMainMenuEntry("Submit preset", t("Sends the current preset to Orvendel."), int32_t(NStdIcon::Mail), 14);
        NEventBase::ConnectMember(&mainMenu->closed, this, &NEditorHeader::OnMainMenuClosed);
        mainMenu->Show(window);
        return 1;
    } catch (const NException& e) {
        ShowError(e.Message());
        return 0;
    }
}

void NEditorHeader::OnMainMenuClosed(NOnNotifyParams*) {
    if (mainMenu == nullptr || mainMenu->resultValue < 0) return;
    NOnItemParams<int64_t> params;
    params.sender = this;
    params.item = mainMenu->resultValue;
    NEventProcessor* queue = GetGlobalEventProcessor();
    if (mainMenuChoice_.Post(queue, params)) queue->OnEventsPosted();
}

void NEditorHeader::OnMainMenuChoice(NOnItemParams<int64_t>* params) {
    if (params != nullptr) RunMainMenuCommand(params->item);
}

void NEditorHeader::RunMainMenuCommand(int64_t id) {
    try {
        switch (id) {
        case 0: EditorHeaderRun(commands_.openMIDISettings); break;
        case 1: EditorHeaderRun(commands_.editStyle); break;
        case 10:
        case 13: {
            const NString address = NString("http://") + commands_.webSiteHost +
                                    NString(id == 10 ? "/harvel/quindrel.php" : "/audiotutorials/");
            if (commands_.openWebPage)
                commands_.openWebPage(address);
            else
                NFile::ExecuteWWW(address);
            break;
        }
        case 11: EditorHeaderRun(commands_.openContactForm); break;
        case 12: EditorHeaderRun(commands_.mailSupport); break;
        case 14: EditorHeaderRun(commands_.sendPreset); break;
        case 15: EditorHeaderRun(commands_.checkForUpdates); break;
        case 20: {
            if (!commands_.createSettingsWindow) break;
            if (settingsWindow != nullptr) settingsWindow->closed.RemoveTarget(this);
            settingsWindow.reset();
            settingsWindow = commands_.createSettingsWindow(window);
            if (settingsWindow == nullptr) break;
            NEventBase::ConnectMember(&settingsWindow->closed, this, &NEditorHeader::OnSettingsWindowClosed);
            settingsWindow->Show(window);
            break;
        }
        case 21:
            if (!commands_.saveEditorSizeAsDefault) break;
            commands_.saveEditorSizeAsDefault();
            ShowInformation(TranslateText(NString("Default editor size has successfuly been set.")));
            break;
        case 22:
            if (!commands_.setDefaultSettings) break;
            commands_.setDefaultSettings();
            ShowInformation(TranslateText(NString("Default settings have successfuly been set.")));
            break;
        case 30:
        case 31:
        case 32:
            if (commands_.setEditorMode) commands_.setEditorMode(static_cast<int32_t>(id - 30));
            // The rebuild deletes the window this header belongs to: nothing of the header is touched after.
            EditorHeaderRun(commands_.rebuildEditor);
            break;
        default: break;
        }
    } catch (const NException& e) {
        ShowError(e.Message());
    }
}

void NEditorHeader::OnSettingsWindowClosed(NOnNotifyParams*) {
    // The slot keeps the closed window (hidden) instead of emptying it here: the window raises this event
    // while it is closing, and deleting it now would free it under its own close. The next settings
    // window or the header deletes it.
    EditorHeaderRun(commands_.onSettingsWindowClosed);
    UpdateChannelModeButton();
}

void NEditorHeader::ShowInformation(const NString& text) {
    if (commands_.showInformation) {
        commands_.showInformation(text, window);
        return;
    }
    NMessageDialogWindow::ShowInformation(EditorHeaderText(text), window, NString());
}

void NEditorHeader::ShowError(const NString& text) {
    if (commands_.showError) {
        commands_.showError(text, window);
        return;
    }
    NMessageDialogWindow::ShowError(EditorHeaderText(text), window, NString());
}

// ---- Channel-mode menu ------------------------------------------------------------------------------------

int32_t NEditorHeader::ShowChannelModeMenu() {
    if (channelModeMenu != nullptr) channelModeMenu->closed.RemoveTarget(this);
    channelModeMenu.reset();
    channelModeMenu = std::make_unique<NMenu>(nullptr, NString("ChannelModeMenu"));
    NMenuItem* last = nullptr;
    for (int32_t mode = 0; mode < NAudioPlugin::ChannelModeCount; ++mode) {
        const int32_t count = NAudioPlugin::GetChannelModeChannelCount(mode);
        if (count < 1 || count > 8) continue;
        NSharedContent content = NSharedContent::Create();
        content.Edit().SetSTMLFromText(bindings_.channelModeDescription ? bindings_.channelModeDescription(mode)
                                                                        : NAudioPlugin::GetChannelModeName(mode));
        last = new NMenuItem(content, static_cast<uint64_t>(mode));
        channelModeMenu->AddItem(last);
    }
    const bool surround = bindings_.surroundEnabled ? bindings_.surroundEnabled() : false;
    if (!surround && last != nullptr) last->SetEnabled(false);
    NEventBase::ConnectMember(&channelModeMenu->closed, this, &NEditorHeader::OnChannelModeMenuClosed);
    channelModeMenu->Show(window);
    // Shown without a loop, the menu has no result yet: the choice arrives when it closes.
    return 1;
}

void NEditorHeader::OnChannelModeMenuClosed(NOnNotifyParams*) {
    if (channelModeMenu != nullptr) ChooseChannelMode(channelModeMenu->resultValue);
}

void NEditorHeader::ChooseChannelMode(int64_t v) {
    if (v < 0 || v >= NAudioPlugin::ChannelModeCount) return;
    plugin_.SetChannelMode(static_cast<int32_t>(v));
    UpdateChannelModeButton();
}

void NEditorHeader::UpdateChannelModeButton() {
    if (channelModeButton == nullptr) return;
    const int32_t mode = plugin_.ChannelMode();
    if (mode < 0 || mode >= NAudioPlugin::ChannelModeCount) return;
    const NString name = GetChannelModeShortName(mode);
    const NString shown = channelModeButton->face ? channelModeButton->face->GetText() : NString();
    if (shown.CompareNoCase(name) == 0) return;
    channelModeButton->face = EditorHeaderText(name);
    if (window != nullptr) window->Refresh();
}
