#include "setup/wizard/NSetupWindow.h"

#include "controls/buttons/NButton.h"
#include "controls/content/NColorBox.h"
#include "controls/content/NPanelGradient.h"
#include "controls/content/NStatic.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "setup/system/NRegistryKey.h"
#include "setup/wizard/NInfoSetupPage.h"
#include "setup/wizard/NLicenceSetupPage.h"
#include "setup/wizard/NSetupPage.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr int32_t setupWindowMargin = 8;
constexpr int32_t setupWindowPageMinimalWidth = 400;
constexpr int32_t setupWindowMinimalWidth = 750;
constexpr int32_t setupWindowMinimalHeight = 400;
constexpr int32_t setupWindowButtonBarColor = 4;  // NStdColor
constexpr int32_t setupWindowButtonBorder = 4;

NString SetupWindowRegisteredUninstaller(const NString& name) {
    NRegistryKey entries;
    entries.Open(NRegistryKey::LocalMachine(), NString("software\\microsoft\\windows\\currentversion\\uninstall"));
    NRegistryKey entry;
    entry.Open(entries.GetHandle(), name);
    return entry.GetValue(NString("UninstallString"));
}

void SetupWindowRunUninstaller(const NString& path) {
    NStringList arguments;
    arguments.Add(NString("uninstall"));
    NFile::Execute(path, &arguments, NString(), true);
}

}  // namespace

NSetupWindowParts& SetupWindowParts() noexcept {
    static NSetupWindowParts parts;
    return parts;
}

NSetupWindow::NSetupWindow(NLargeResourceLibrary* definition) : NControl(nullptr, NString("NSetupWindow")) {
    this->definition = definition;
    RemoveOlderInstallations();
    CreatePathMacros();
    allUsers = 1;

    NXMLItem* root = GetDefinitionRoot();
    productName = NSetupDefinition::ProductName(*root);
    const NString title = productName + TranslateText(NString(" installer"), NString());
    NWindow::InitializeWindow(this, nullptr, title, true, 0, 0, setupWindowMinimalWidth, setupWindowMinimalHeight, 0);
    auto hold = LockExclusive();
    SetCaptionType(NCaptionType::None);
    SetCaptionFlags(0);
    SetFlag(NControlFlag::SaveStateAutomatically, false);

    BuildFrame(title);
    BuildPages();
    BuildButtons();

    SetFlag(NControlFlag::CloseOnEscape, false);
    componentSelection = 1;
    if (!pages.IsEmpty()) pages[0]->Activate(NSetupPage::Forward);
}

NSetupWindow::~NSetupWindow() {
    // The header and side picture show the window's own bitmaps: the controls go before them.
    DeleteChildren(0);
}

bool NSetupWindow::OnCloseRequest(NOnClickParams*) { return currentPage == nullptr || currentPage->CanExit(); }

NXMLItem* NSetupWindow::GetDefinitionRoot() const noexcept { return definition; }

void NSetupWindow::CreatePathMacros() { pathMacros.CreatePathMacros(x64 != 0); }

void NSetupWindow::AddPathMacro(const NString& name, const NString& value) { pathMacros.AddPathMacro(name, value); }

NString NSetupWindow::ExpandPathMacros(const NString& text) const { return pathMacros.ExpandPathMacros(text); }

void NSetupWindow::RemoveOlderInstallations() {
    const NSetupWindowParts& parts = SetupWindowParts();
    const NSetupWindowParts::UninstallerLookup lookup =
        parts.uninstallerLookup != nullptr ? parts.uninstallerLookup : &SetupWindowRegisteredUninstaller;
    NStringList names;
    NStringList paths;
    NXMLItem* root = GetDefinitionRoot();
    for (int32_t i = 0; i < root->SubItemCount(); ++i) {
        NXMLItem* item = root->SubItem(i);
        if (!NSetupDefinition::IsNamed(*item, NString("uninstall"))) continue;
        try {
            const NString path = NFile::MakeAbsolutePath(lookup(item->text));
            // An entry with an empty uninstaller passes the existence test (the empty path counts as the
            // current folder): the user would be asked to remove software that nothing can remove.
            if (!path.IsEmpty() && NFile::Exists(path)) {
                names.Add(item->text);
                paths.Add(path);
            }
        } catch (const NException&) {
            // Not installed, or its entry is damaged: there is nothing to offer.
        }
    }
    if (names.IsEmpty()) return;

    const NString lineFeed("\n");
    NString question =
        TranslateText(NString("Setup needs to uninstall following software from your computer."), NString());
    question += lineFeed + lineFeed;
    for (int32_t i = 0; i < names.Count(); ++i) {
        if (i > 0) question += lineFeed;
        question += names[i];
    }
    question += lineFeed + lineFeed + TranslateText(NString("Do you want to proceed?"), NString());
    if (!NMessageDialogWindow::AskQuestion(NContentData::CreateSharedFromString(question, 24), nullptr, true,
                                           NString()))
        return;
    const NSetupWindowParts::UninstallerRunner run =
        parts.uninstallerRunner != nullptr ? parts.uninstallerRunner : &SetupWindowRunUninstaller;
    for (int32_t i = 0; i < paths.Count(); ++i) {
        try {
            run(paths[i]);
        } catch (const NException&) {
            // An uninstaller that does not start leaves its installation in place; the wizard goes on.
        }
    }
}

void NSetupWindow::LoadPicture(NXMLItem* element, NBitmap& picture) {
    std::unique_ptr<NLargeResourceLibraryStream> entry = definition->OpenEntry(*element);
    picture.LoadTGA(*entry, false);
}

void NSetupWindow::BuildFrame(const NString& title) {
    NXMLItem* root = GetDefinitionRoot();
    NSharedContent headerContent;
    if (NXMLItem* topImage = root->FindSubItem(NString("topimage"))) {
        LoadPicture(topImage, headerPicture);
        headerContent = NContentData::CreateSharedWithBitmap(&headerPicture, 0);
    } else {
        headerContent = NContentData::CreateSharedFromString(title, 24);
    }
    // The black gradient panel draws its content in white with borders of 8. Not the dialogs' gradient header:
    // that one adds a 10-pixel border on every side at once, while the wizard's button bar and side picture
    // reach the window's edges and its page area keeps 8-pixel margins.
    auto* header = new NPanelGradientBlack(this, NString("gradient"), headerContent);  // owned by the window
    header->font = int32_t(NStdFont::Large3);
    (new NLayoutTop(this))->AddControl(header);  // layouts are owned by the window

    new NLayoutBottom(this);  // the button bar's, filled once the pages exist

    if (NXMLItem* leftImage = root->FindSubItem(NString("leftimage"))) {
        LoadPicture(leftImage, sidePicture);
        auto* side = new NStatic(this, NString("leftimage"), NContentData::CreateSharedWithBitmap(&sidePicture, 0));
        (new NLayoutLeft(this))->AddControl(side);
    }

    new NLayoutOccupyBorder(this, setupWindowMargin, setupWindowMargin, setupWindowMargin, 0);
    pageSwitch = new NLayoutSwitch(this);
}

void NSetupWindow::AddPage(NSetupPage* page) {
    if (page != nullptr) pages.Add(page);
}

void NSetupWindow::BuildPages() {
    NXMLItem* root = GetDefinitionRoot();
    const NSetupWindowParts& parts = SetupWindowParts();
    if (NXMLItem* element = root->FindSubItem(NString("onstart")))
        AddPage(new NInfoSetupPage(this, NString("onstart"), element, false));
    if (NXMLItem* element = root->FindSubItem(NString("licence")))
        AddPage(new NLicenceSetupPage(this, NString("licence"), element));
    if (NXMLItem* element = root->FindSubItem(NString("configuration")); element != nullptr && parts.configuration)
        AddPage(parts.configuration(this, element));
    if (NXMLItem* element = root->FindSubItem(NString("files")); element != nullptr && parts.components)
        AddPage(parts.components(this, element));
    if (NXMLItem* element = root->FindSubItem(NString("directory")); element != nullptr && parts.directories)
        AddPage(parts.directories(this, element));
    if (parts.processing != nullptr) AddPage(parts.processing(this, nullptr));
    AddPage(new NInfoSetupPage(this, NString("onsuccess"), root->FindSubItem(NString("onsuccess")),
                               root->HasAttribute(NString("updateaddress"))));

    pages[pages.Count() - 1]->finalPage = 1;
    for (int32_t i = 0; i < pages.Count(); ++i) {
        NSetupPage* page = pages[i];
        if (i > 0) {
            pages[i - 1]->nextPage = page;
            page->previousPage = pages[i - 1];
        }
        page->minimalClientWidth = setupWindowPageMinimalWidth;
        page->minimalClientHeight = 0;
        pageSwitch->AddControl(page);
    }
    pageSwitch->SwitchTo(pages[0], true);
    minimalClientWidth = setupWindowMinimalWidth;
    minimalClientHeight = setupWindowMinimalHeight;

    // Abort and error pages end the wizard from outside the chain.
    abortPage = new NInfoSetupPage(this, NString("onabort"), root->FindSubItem(NString("onabort")), false);
    errorPage = new NInfoSetupPage(this, NString("onerror"), root->FindSubItem(NString("onerror")), false);
    for (NInfoSetupPage* page : {abortPage, errorPage}) {
        page->finalPage = 1;
        pages.Add(page);
        pageSwitch->AddControl(page);
    }
}

void NSetupWindow::BuildButtons() {
    NLayout* bottom = nullptr;
    for (int32_t i = 0; i < layouts.Count(); ++i)
        if (dynamic_cast<NLayoutBottom*>(layouts[i]) != nullptr) {
            bottom = layouts[i];
            break;
        }
    auto* bar = new NColorBox(this, NString("Buttons"));
    bar->colorIndex = setupWindowButtonBarColor;
    bar->layoutRatioY = 0;
    bottom->AddControl(bar);
    auto* row = new NLayoutHorizontal(bar);
    row->defaultBorderX = setupWindowButtonBorder;
    row->defaultBorderY = setupWindowButtonBorder;

    struct Made {
        NButton** button;
        const char* id;
        const char* caption;
        void (NSetupWindow::*handler)(NOnClickParams*);
    };
    for (const Made& made : {Made{&previousButton, "Prev", "< Previous", &NSetupWindow::OnPreviousClick},
                             Made{&nextButton, "Next", "Next >", &NSetupWindow::OnNextClick},
                             Made{&exitButton, "Exit", "Exit", &NSetupWindow::OnExitClick}}) {
        auto* button =
            new NButton(bar, NString(made.id),
                        NContentData::CreateSharedFromString(TranslateText(NString(made.caption), NString()), 24));
        button->font = int32_t(NStdFont::Large1);
        row->AddControl(button);
        NEventBase::ConnectMember(&button->clickEvent, this, made.handler);
        *made.button = button;
    }
    nextButton->SetFocus();
}

void NSetupWindow::OnExitClick(NOnClickParams*) {
    if (currentPage != nullptr) currentPage->Exit();
}

void NSetupWindow::OnNextClick(NOnClickParams*) {
    if (currentPage != nullptr) currentPage->GoNext();
}

void NSetupWindow::OnPreviousClick(NOnClickParams*) {
    if (currentPage != nullptr) currentPage->GoPrevious();
}
