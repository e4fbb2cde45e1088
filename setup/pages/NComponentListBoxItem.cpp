#include "setup/pages/NComponentListBoxItem.h"

#include "core/text/format/NFormatter.h"
#include "streams/xml/NXMLItem.h"

NComponentListBoxItem::NComponentListBoxItem(NXMLItem* element, const NString& itemName)
    : name(itemName), description(element->text) {
    elements.Add(element);
}

NSharedContent NComponentListBoxItem::GetContent() const {
    if (!content_) {
        NSharedContent made = NSharedContent::Create();
        // A paragraph opened for nothing would still be a line tall: the name would sit above the middle of
        // the row and beside a check box's mark.
        NString blank = description;
        blank.Trim();
        const NString format = blank.IsEmpty() ? NString("<b>{0}</b>") : NString("<b>{0}</b><justify>{1}");
        made.Edit().SetSTMLFromText(NFormatter(format).AddString(name).AddString(description).GetResult());
        content_ = made;
    }
    return content_;
}
