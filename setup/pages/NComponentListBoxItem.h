#pragma once
// NComponentListBoxItem: one row of the component page's list. It stands for every definition element
// (<files> or <copy>) of one component name, shows that name in bold over the first element's text, and
// keeps the row's check state in its flags. The elements belong to the definition, which outlives the
// list.

#include "controls/lists/NListBoxItem.h"
#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "gui/content/NContentData.h"

class NXMLItem;

// The base is also known as NSTMLListBoxItem<0>: the flags byte, with the cached rich text kept here.
struct NComponentListBoxItem : NListBoxItemBaseWithFeatures {
    // Unchecked and checkable, standing for element alone; the description is element's text.
    NComponentListBoxItem(NXMLItem* element, const NString& name);
    NComponentListBoxItem(const NComponentListBoxItem&) = delete;
    NComponentListBoxItem& operator=(const NComponentListBoxItem&) = delete;

    // The rich text "<b>name</b><justify>description", built on first use and kept; both texts are
    // inserted as they stand, so markup in them takes effect, and an empty description keeps its (empty)
    // paragraph. One more reference to it. Also known as CreateSTML.
    NSharedContent GetContent() const;
    NString GetText() const { return name; }

    NList<NXMLItem*> elements;  // not owned
    NString name;
    NString description;

private:
    mutable NSharedContent content_;
};
