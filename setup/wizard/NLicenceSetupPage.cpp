#include "setup/wizard/NLicenceSetupPage.h"

#include "controls/buttons/NCheckBox.h"
#include "controls/edit/NEdit.h"
#include "core/NException.h"
#include "gui/layout/NLayoutSide.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "setup/wizard/NSetupWindow.h"
#include "setup/wizard/NStaticHeader.h"
#include "streams/NStream.h"
#include "streams/xml/NXMLItem.h"

NLicenceSetupPage::NLicenceSetupPage(NSetupWindow* window, const NString& id, NXMLItem* element)
    : NSetupPage(window, id) {
    NString agreement;
    {
        std::unique_ptr<NLargeResourceLibraryStream> entry = window->definition->OpenEntry(*element);
        StreamToText(*entry, agreement, true);
    }

    header = new NStaticHeader(this, NString("header"),
                               TranslateText(NString("Please read the following Licence Agreement. Use the scrollbar "
                                                     "to view the rest of the agreement."),
                                             NString()));  // children are owned by the page
    (new NLayoutTop(this))->AddControl(header);            // layouts are owned by the page

    agreementText = new NMultiLineEdit(this, NString("licenceedit"), agreement);
    agreementText->layoutRatioY = 100;
    agreementText->SetReadOnly(true);
    SetClientControl(agreementText);

    const NString caption = element->GetAttributeOrDefault(
        NString("agreetext"), TranslateText(NString("I agree to the licence terms."), NString()));
    agreementBox = new NCheckBox(this, NString("licenceagree"), NContentData::CreateSharedFromString(caption, 24),
                                 NValueLink<int8_t>(int8_t(0)));
    NEventBase::ConnectMember(&agreementBox->changed, this, &NLicenceSetupPage::OnAgreementChanged);
    (new NLayoutBottom(this))->AddControl(agreementBox);
}

bool NLicenceSetupPage::CanGoNext() { return agreementBox->GetState() != 0; }

void NLicenceSetupPage::OnAgreementChanged(NOnNotifyParams*) {
    // Only the current page owns the buttons.
    if (GetSetupWindow()->currentPage == this) UpdateButtons();
}
