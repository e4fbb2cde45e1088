#pragma once
// NComponentSetupPage: the wizard step on which the user chooses the parts of the product to install.
// Every Windows <files> element and <copy> inside one that is not required is offered, grouped by name
// (case ignored); the rows are pre-checked from the chosen configuration and written back as each
// element's "enabled" when the page is left (also when it is skipped). Up to 8 rows show as check boxes
// "CheckBox0".., more as a checked list. Window thread only.

#include <cstdint>

#include "controls/lists/NListBoxT.h"
#include "core/containers/NList.h"
#include "setup/pages/NComponentListBoxItem.h"
#include "setup/wizard/NSetupPage.h"

class NCheckBox;
class NXMLItem;

class NComponentSetupPage : public NSetupPage {
public:
    // Also known as NListBoxT<NList<NComponentListBoxItem, 2>>: the list box owns its items.
    using ComponentList = NListBoxT<NComponentListBoxItem>;

    // Builds the page and decides "enabled" of the elements it does not offer (required: "1", not for
    // Windows: "0"); offered ones get "1". Throws the required-attribute failure for an offered element
    // without a name whose parent has none either.
    NComponentSetupPage(NSetupWindow* window, const NString& id);

    // Forward: the rows are checked again from the configuration. Skipped when the configuration turns
    // the component selection off.
    bool IsSkipped(int32_t direction) override;
    // Writes every row's state as "enabled" ("1" or "0") into each of its elements.
    bool OnNext() override;

    // The row count: items of the list.
    int32_t GetItemCount() const { return list->GetCount(); }
    // A row's check state as shown (a check box, else the list item).
    int32_t GetItemState(int32_t index) const;

    ComponentList* list = nullptr;  // a child, hidden while check boxes stand for the rows
    NList<NCheckBox*> checkBoxes;   // children; empty when the list is shown

private:
    void AddComponent(NXMLItem* element, NXMLItem* parent);
    void ApplyConfiguration();
};

// Makes the component page for the wizard window (NSetupWindowParts::components).
NSetupPage* MakeComponentSetupPage(NSetupWindow* window, NXMLItem* element);
