#pragma once
// NLicenceSetupPage: the licence agreement from the setup payload, read-only, with a check box that must
// be ticked before Next is enabled.

#include "setup/wizard/NSetupPage.h"

class NCheckBox;
class NMultiLineEdit;
class NStaticHeader;
class NXMLItem;

class NLicenceSetupPage : public NSetupPage {
public:
    // The agreement read from the payload entry of element (<licence>); throws when it cannot be read.
    NLicenceSetupPage(NSetupWindow* window, const NString& id, NXMLItem* element);

    // The agreement box is ticked.
    bool CanGoNext() override;

    NStaticHeader* header = nullptr;          // child control "header"
    NCheckBox* agreementBox = nullptr;        // child control "licenceagree"
    NMultiLineEdit* agreementText = nullptr;  // child control "licenceedit", read-only

private:
    void OnAgreementChanged(NOnNotifyParams* params);
};
