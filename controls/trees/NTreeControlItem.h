#pragma once
// NTreeControlItem: the item of the plain tree control (NTreeControl). Items form the hierarchy the tree
// shows: each knows its parent, its siblings and its level, owns its children (in display order) and keeps
// its marks in one flags byte. It hands the tree a shared content to draw (GetContent) and the text that
// identifies it among its siblings in saved state (GetText).
//
// Owners build a hierarchy by appending items with NTreeAppendChild, then let the tree recount its rows
// (Actualise).

#include <cstdint>
#include <memory>

#include "core/containers/NList.h"
#include "core/containers/NTag.h"
#include "core/text/NString.h"
#include "gui/content/NContentData.h"

class NXMLItem;

// The flag bits every tree item type keeps in its flags byte.
struct NTreeItemFlags {
    static constexpr uint8_t CheckMask = 0x03;  // NCheckBoxState: 0 off, 1 on, 2 grayed
    static constexpr uint8_t Enabled = 0x04;
    static constexpr uint8_t Selected = 0x08;     // never stored: added for the style when drawn selected
    static constexpr uint8_t Open = 0x10;         // the children are shown
    static constexpr uint8_t HasCheckBox = 0x20;  // shown only while the tree has item checks
    // A new item: enabled, open, with a check box that is off.
    static constexpr uint8_t NewItem = Enabled | Open | HasCheckBox;
};

// Links child as the last child of parent: parent pointer, level, sibling links and the child list, which
// takes the child over from the call on (a child that cannot be listed is deleted, its siblings untouched).
// Any item type with the tree item's link fields serves.
template <class Item>
void NTreeAppendChild(Item& parent, Item* child) {
    std::unique_ptr<Item> held(child);
    Item* previous = parent.children.IsEmpty() ? nullptr : parent.children[parent.children.Count() - 1];
    parent.children.AddPointer(child);
    held.release();
    child->parent = &parent;
    child->level = parent.level + 1;
    child->nextSibling = nullptr;
    child->previousSibling = previous;
    if (previous != nullptr) previous->nextSibling = child;
}

struct NTreeControlItem {
    // The new-item flags, an empty single-line content aligned left and centred vertically, an empty tag.
    NTreeControlItem();
    // Destroys the item's subtree (DestroyTreeItemRecursive): deletes the tag's owned object, releases the
    // content, then deletes the children first to last.
    // Also known as DeleteWithChildren and DestroyTreeNodeRecursive.
    ~NTreeControlItem();
    NTreeControlItem(const NTreeControlItem&) = delete;
    NTreeControlItem& operator=(const NTreeControlItem&) = delete;

    bool HasChildren() const noexcept { return !children.IsEmpty(); }
    // One more reference to the item's own content.
    // Also known as GetSharedContentReference (the tree-control item's form).
    NSharedContent GetContent() const { return content; }
    // The content's text; empty without a content.
    NString GetText() const;
    // The texts of the item and of its ancestors below the root (the item without a parent), joined
    // with CombinePaths from the top down; the root itself gives the empty text.
    NString GetPath() const;
    int32_t GetCheckState() const noexcept { return flags & NTreeItemFlags::CheckMask; }

    // Reads one item definition into item: the content keys, then "check" (its two low bits),
    // "hascheckbox", "enabled" and "open", each only when present; then one new child per "item"
    // sub-element, in document order. Answers the item marked "selected" last in document order (a marked
    // descendant wins over its marked ancestor), or null.
    static NTreeControlItem* LoadFromXML(NTreeControlItem& item, NXMLItem& element);

    NTreeControlItem* parent = nullptr;
    NTreeControlItem* nextSibling = nullptr;
    NTreeControlItem* previousSibling = nullptr;
    int32_t level = 0;
    NList<NTreeControlItem*> children;  // owned
    uint8_t flags = NTreeItemFlags::NewItem;
    NSharedContent content;
    NTag tag;
};
