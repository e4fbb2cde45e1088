#pragma once
// The items of the list control (NListBoxT): each keeps its marks in one flags byte and supplies what the
// list draws and measures (GetContent, a new reference to a shared content) and the text it is found and
// saved by (GetText). Items are plain records; a list that owns its items deletes them with the list.

#include <cstdint>
#include <utility>

#include "core/containers/NList.h"
#include "core/containers/NTag.h"
#include "core/text/NString.h"
#include "core/text/NStringList.h"
#include "gui/content/NContentData.h"

class NXMLItem;

// The flags byte every item type starts from.
struct NListBoxItemBaseWithFeatures {
    static constexpr uint8_t CheckMask = 0x03;  // NCheckBoxState: 0 off, 1 on, 2 grayed
    static constexpr uint8_t Enabled = 0x04;
    static constexpr uint8_t Selected = 0x08;     // multi-selection lists; single ones select the current item
    static constexpr uint8_t HasCheckBox = 0x20;  // shown while the list has item checks

    uint8_t flags = Enabled | HasCheckBox;

    int32_t GetCheckState() const noexcept { return flags & CheckMask; }
};

// The plain item: a shared content and a tag (an owned object is deleted with the item).
struct NListBoxItem : NListBoxItemBaseWithFeatures {
    NListBoxItem() = default;
    explicit NListBoxItem(NSharedContent itemContent) : content(std::move(itemContent)) {}
    NListBoxItem(const NListBoxItem&) = delete;
    NListBoxItem& operator=(const NListBoxItem&) = delete;

    // One more reference to the item's own content.
    NSharedContent GetContent() const { return content; }
    // The content's text; empty without a content.
    NString GetText() const { return content ? content->GetText() : NString(); }

    // The content is made private and reads the content keys; then "check" (its two low bits),
    // "hascheckbox", "enabled" and "selected" (not 0: set), each only when present.
    static void LoadFromXML(NListBoxItem& item, NXMLItem& element);

    NSharedContent content;
    NTag tag;
};

// An item of the string list box: a text and a tag.
struct NStringListBoxItem : NListBoxItemBaseWithFeatures {
    NStringListBoxItem() = default;
    explicit NStringListBoxItem(const NString& itemText) : text(itemText) {}
    NStringListBoxItem(const NStringListBoxItem&) = delete;
    NStringListBoxItem& operator=(const NStringListBoxItem&) = delete;

    // A new single-line content of the text, aligned left and top, made for each drawing or measuring.
    NSharedContent GetContent() const;
    NString GetText() const { return text; }

    NString text;
    NTag tag;
};

// An item holding a row of texts: the first is what it is shown and found by.
struct NStringListItem {
    // The first text; the empty text when the item has none.
    NString GetText() const { return texts.IsEmpty() ? NString() : texts[0]; }

    NStringList texts;
};

// Deletes every item of a list of string items and frees the array (capacity and count 0); for owners
// that keep string items in a list of their own. Takes no lock.
void DeleteStringItems(NList<NStringListBoxItem*>& list);
