#include "setup/pages/NComponentSetupPage.h"

#include "controls/buttons/NCheckBox.h"
#include "core/NException.h"
#include "core/text/NStringList.h"
#include "gui/layout/NLayoutSide.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/wizard/NSetupWindow.h"
#include "setup/wizard/NStaticHeader.h"
#include "streams/xml/NXMLItem.h"

namespace {

// Up to this many rows show as check boxes; more need the scrolling list.
constexpr int32_t componentSetupPageMaxBoxes = 8;
constexpr int32_t componentSetupPageBoxWidth = 400;

}  // namespace

NComponentSetupPage::NComponentSetupPage(NSetupWindow* window, const NString& id) : NSetupPage(window, id) {
    auto hold = LockExclusive();
    auto* header = new NStaticHeader(
        this, NString("header"),
        TranslateText(NString("Select components you want to install, then click Next."), NString()));  // owned
    (new NLayoutTop(this))->AddControl(header);  // layouts are owned by the page

    list = new ComponentList(this, NString("componentpanel"));  // owned by the page
    list->EnsureItemList();
    list->options = static_cast<uint8_t>(list->options | NListBoxBase::ItemChecks);
    list->SetItemHeight(0);

    NXMLItem* root = window->GetDefinitionRoot();
    for (int32_t i = 0; i < root->SubItemCount(); ++i) {
        NXMLItem* files = root->SubItem(i);
        if (!NSetupDefinition::IsNamed(*files, NString("files"))) continue;
        AddComponent(files, root);
        for (int32_t k = 0; k < files->SubItemCount(); ++k)
            if (NSetupDefinition::IsNamed(*files->SubItem(k), NString("copy"))) AddComponent(files->SubItem(k), files);
    }

    auto* column = new NLayoutVertical(this);
    const int32_t count = list->GetCount();
    if (count > componentSetupPageMaxBoxes) {
        column->AddControl(list);
        return;
    }
    list->SetVisible(false);
    for (int32_t i = 0; i < count; ++i) {
        NSharedContent face = list->GetItemAt(i)->GetContent();
        face.Edit().alignment = 1;  // a private copy: the item keeps its own
        auto* box = new NCheckBox(this, NString::Printf("CheckBox%d", int(i)), face,
                                  NValueLink<int8_t>(int8_t(1)));  // owned by the page
        box->SetFlag(NControlFlag::Plastic, true);
        box->minimalClientWidth = componentSetupPageBoxWidth;
        box->minimalClientHeight = 0;
        box->layoutRatioY = 100;
        box->SetFlag(NControlFlag::DetectMinimalSize, false);
        column->AddControl(box);
        checkBoxes.Add(box);
    }
}

void NComponentSetupPage::AddComponent(NXMLItem* element, NXMLItem* parent) {
    if (NSetupDefinition::GetByteFlag(*element, NString("required"), 0)) {
        element->SetAttribute(NString("enabled"), NString("1"));
        return;
    }
    if (!NSetupDefinition::GetFlag(*element, NString("windows"), 1)) {
        element->SetAttribute(NString("enabled"), NString("0"));
        return;
    }
    const NString name = element->HasAttribute(NString("name"))
                             ? element->GetAttributeOrDefault(NString("name"), NString())
                             : NSetupDefinition::GetRequired(*parent, NString("name"));
    NComponentListBoxItem* group = nullptr;
    for (NComponentListBoxItem* item : *list->items)
        if (item->name.CompareNoCase(name) == 0) {
            group = item;
            break;
        }
    if (group != nullptr) {
        group->elements.Add(element);
    } else {
        list->AddItem(new NComponentListBoxItem(element, name));  // owned by the list
    }
    element->SetAttribute(NString("enabled"), NString("1"));
}

void NComponentSetupPage::ApplyConfiguration() {
    const NString configuration = GetSetupWindow()->configurationId;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        NXMLItem* first = list->GetItemAt(i)->elements[0];
        int8_t checked = 0;
        if (!first->HasAttribute(NString("configurations"))) {
            checked = 1;  // offered to every configuration
        } else {
            NStringList parts;
            const NString wanted = first->GetAttributeOrDefault(NString("configurations"), NString());
            if (!wanted.IsEmpty()) wanted.Split(u',', parts);
            for (const NString& part : parts)
                if (part.CompareNoCase(configuration) == 0) checked = 1;
        }
        if (!checkBoxes.IsEmpty()) {
            checkBoxes[i]->SetCheck(NValueLink<int8_t>(checked));
            checkBoxes[i]->PostChanged();
        } else {
            list->SetItemCheck(i, checked, false);
        }
    }
}

int32_t NComponentSetupPage::GetItemState(int32_t index) const {
    if (!checkBoxes.IsEmpty()) return checkBoxes[index]->GetState();
    return list->GetItemAt(index)->GetCheckState();
}

bool NComponentSetupPage::IsSkipped(int32_t direction) {
    if (direction == Forward) ApplyConfiguration();
    return GetSetupWindow()->componentSelection == 0;
}

bool NComponentSetupPage::OnNext() {
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        const int32_t state = GetItemState(i) != 0 ? 1 : 0;
        for (NXMLItem* element : list->GetItemAt(i)->elements) element->SetIntegerAttribute(NString("enabled"), state);
    }
    return true;
}

NSetupPage* MakeComponentSetupPage(NSetupWindow* window, NXMLItem*) {
    return new NComponentSetupPage(window, NString("components"));
}
