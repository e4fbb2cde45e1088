#include "setup/wizard/NInfoSetupPage.h"

#include "controls/buttons/NCheckBox.h"
#include "controls/content/NStatic.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/text/format/NFormatter.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/wizard/NSetupElementLink.h"
#include "setup/wizard/NSetupWindow.h"
#include "setup/wizard/NStaticHeader.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr int32_t infoSetupPageTextMinimalSize = 400;
constexpr int32_t infoSetupPageBoxGap = 64;  // kept free between the text and the boxes
// The maker's site named in the built-in success text.
constexpr const char* infoSetupPageMakerSite = "www.orvendel.com";

void InfoSetupPageExecute(const NString& path, const NString& directory, bool wait) {
    NFile::Execute(path, nullptr, directory, wait);
}

NInfoSetupPage::Executor infoSetupPageExecutor = &InfoSetupPageExecute;

NSharedContent InfoSetupPageMarkup(const NString& markup) {
    NSharedContent content = NSharedContent::Create();
    content.Edit().SetSTMLFromText(markup);
    return content;
}

bool InfoSetupPageIsNamed(const NXMLItem* item, const char* name) {
    return NSetupDefinition::IsNamed(*item, NString(name));
}

}  // namespace

NInfoSetupPage::Executor NInfoSetupPage::SetExecutor(Executor executor) noexcept {
    const Executor previous = infoSetupPageExecutor;
    infoSetupPageExecutor = executor != nullptr ? executor : &InfoSetupPageExecute;
    return previous;
}

NInfoSetupPage::NInfoSetupPage(NSetupWindow* window, const NString& id, NXMLItem* element, bool updateBox)
    : NSetupPage(window, id), element(element) {
    header = new NStaticHeader(this, NString("title"), NString());  // children are owned by the page
    (new NLayoutTop(this))->AddControl(header);                     // layouts are owned by the page

    text = new NStaticMultiLine(this, NString("info"));
    text->SetFlag(NControlFlag::Plastic, true);
    text->minimalClientWidth = infoSetupPageTextMinimalSize;
    text->minimalClientHeight = infoSetupPageTextMinimalSize;
    SetClientControl(text);

    // Boxes are made from the last action to the first, each in a bottom layout of its own, which stacks
    // above the previous ones: on screen they read in document order.
    if (element != nullptr) {
        for (int32_t i = element->SubItemCount() - 1; i >= 0; --i) {
            NXMLItem* item = element->SubItem(i);
            if (!InfoSetupPageIsNamed(item, "execute") || item->text.IsEmpty()) continue;
            auto* box = new NCheckBox(this, NString(), InfoSetupPageMarkup(item->text), NValueLink<int8_t>(int8_t(1)));
            AttachSetupElement(*box, item);
            actionBoxes.Add(box);
        }
    }
    if (updateBox) {
        NXMLItem* update = window->GetDefinitionRoot()->GetOrAddSubItem(NString("executeupdate"));
        const NString caption =
            TranslateText(NString("<b>Search for updates</b><p>The sofware supports automatic update management. It "
                                  "is highly recommended to update it now."),
                          NString());
        auto* box = new NCheckBox(this, NString(), InfoSetupPageMarkup(caption), NValueLink<int8_t>(int8_t(0)));
        AttachSetupElement(*box, update);
        update->SetIntegerAttribute(NString("enabled"), box->GetState());
        actionBoxes.Add(box);
    }
    for (int32_t i = 0; i < actionBoxes.Count(); ++i) {
        NCheckBox* box = actionBoxes[i];
        (new NLayoutBottom(this))->AddControl(box);
        NEventBase::ConnectMember(&box->changed, this, &NInfoSetupPage::OnBoxChanged);
        box->SetFlag(NControlFlag::Plastic, true);
        box->layoutRatioY = 0;
    }
    if (!actionBoxes.IsEmpty()) new NLayoutOccupyBorder(this, 0, 0, 0, infoSetupPageBoxGap);
}

void NInfoSetupPage::OnBoxChanged(NOnNotifyParams* params) {
    auto* box = dynamic_cast<NCheckBox*>(params->sender);
    NXMLItem* action = box != nullptr ? GetSetupElement(*box) : nullptr;
    if (action != nullptr) action->SetIntegerAttribute(NString("enabled"), box->GetState() != 0 ? 1 : 0);
}

bool NInfoSetupPage::IsSkipped(int32_t) {
    nextItem = 0;
    return OnNext();
}

bool NInfoSetupPage::OnNext() {
    NXMLItem* item = NextInfoItem();
    if (item == nullptr) return true;
    ShowItem(item);
    return false;
}

void NInfoSetupPage::OnExit() {
    while (NextInfoItem() != nullptr) {
    }
}

bool NInfoSetupPage::GetBuiltInTexts(const NString& type, const NString& productName, NString& title, NString& text) {
    struct Kind {
        const char* type;
        const char* title;
        const char* text;
    };
    static const Kind kinds[] = {
        {"introduction", "Welcome to {0} installation wizard.",
         "<p>You are going to install {0}.</p> It is strongly recommended that you uninstall any previous version "
         "of {1} and exit all programs before proceeding to installation. <p><p><b>WARNING: This program is "
         "protected by copyright law and international treaties.</b> <p><p>Unauthorized reproduction or "
         "distribution of this program, or any portion of it, may result in severe civil and criminal penalties, "
         "and will be prosecuted to the maximum extent possible under law."},
        {"success", "Installation successfuly finished.", nullptr},
        {"error", "Installation has not been completed.",
         "An error occured during installation. It is usually caused by corrupt installation files or "
         "insufficient rights."},
        {"abort", "Installation has been aborted.",
         "You have aborted the installation. Launch the installation wizard again to install the software."},
    };
    for (const Kind& kind : kinds) {
        if (type.CompareNoCase(NString(kind.type)) != 0) continue;
        title = NFormatter(NString(kind.title)).AddString(productName).GetResult();
        const NString format = kind.text != nullptr
                                   ? NString(kind.text)
                                   : NString(
                                         "<p>Thank you for choosing {0}. For more information about Orvendel "
                                         "products see <cred>") +
                                         NString(infoSetupPageMakerSite) + NString("</cred>.");
        text = NFormatter(format).AddString(productName).AddString(productName).GetResult();
        return true;
    }
    return false;
}

NXMLItem* NInfoSetupPage::NextInfoItem() {
    if (element == nullptr) return nullptr;
    while (nextItem < element->SubItemCount()) {
        NXMLItem* item = element->SubItem(nextItem);
        if (InfoSetupPageIsNamed(item, "info")) {
            ++nextItem;
            return item;
        }
        // Counted as passed before it runs: an action without its destination would otherwise fail again on
        // every later Next or Exit, and the wizard could never be left from that page.
        ++nextItem;
        if (InfoSetupPageIsNamed(item, "execute")) RunExecuteItem(item);
    }
    return nullptr;
}

void NInfoSetupPage::RunExecuteItem(NXMLItem* item) {
    const NString path =
        GetSetupWindow()->ExpandPathMacros(NSetupDefinition::GetRequired(*item, NString("destination")));
    const bool wait = NSetupDefinition::GetFlag(*item, NString("wait"), 0);
    const bool enabled = NSetupDefinition::GetFlag(*item, NString("enabled"), 1);
    if (!enabled) return;
    if (!NFile::Exists(path) && path.FindNoCase(NString("://")) < 0) return;
    try {
        infoSetupPageExecutor(path, NFile::GetDirectory(path), wait);
    } catch (const NException& failure) {
        NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(failure.Message(), 24), this, NString());
    }
}

void NInfoSetupPage::ShowItem(NXMLItem* item) {
    NString title;
    NString body;
    const NString productName = GetSetupWindow()->productName;
    if (!GetBuiltInTexts(item->GetAttributeOrDefault(NString("type"), NString()), productName, title, body)) {
        title = item->GetAttributeOrDefault(NString("title"), NString());
        body = item->text;
    }
    header->SetTitle(title);
    text->SetSharedContent(InfoSetupPageMarkup(body));
}
