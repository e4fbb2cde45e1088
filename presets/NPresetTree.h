#pragma once
// NPresetTree: a node of the preset-folder tree that a preset window shows; the top node stands for
// the document's root element, every other node for one "Directory" element. The nodes own their
// children; the elements belong to the document.
//
// The node has the link fields, the flags byte and the queries a tree control's item type provides
// (parent, siblings, level, children, flags, HasChildren, GetText, GetContent), so the folder tree
// shows the nodes themselves. GetContent is the GUI's: it is defined by the preset GUI library.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/text/NString.h"

class NXMLItem;
class NSharedContent;

class NPresetTree {
public:
    // A node's marks when made: enabled (4), open (16), an unchecked check box (32).
    static constexpr uint8_t NewNodeFlags = 0x34;

    NPresetTree() = default;
    // Children are deleted without recursion, so a tree of any depth can go.
    ~NPresetTree();
    NPresetTree(const NPresetTree&) = delete;
    NPresetTree& operator=(const NPresetTree&) = delete;

    // Fills the node from element: data becomes the element, and every "Directory" sub-item, in
    // document order and at every depth, gets a child node named after its "Name". A "Directory"
    // without "Name" throws "Could not find required attribute ({0})." with "Name": the node
    // appended for it stays, with an empty name, and the build ends there.
    // Also known as NPresetManagerT::PresetTree::BuildFromXML.
    void Build(NXMLItem& element);
    // A new last child named name standing for data (a "Directory" element).
    NPresetTree* AppendChild(const NString& childName, NXMLItem* childData);
    // Removes and deletes the child at index with its descendants; a bad index throws "Index out
    // of range.".
    void RemoveChildAt(int32_t index);
    // Deletes every child with its descendants. Also known as NList::DeleteNamedTreeNodes and
    // NList::DeleteTreeNodes (on the children).
    void DeleteChildren();
    // The index of child among the children, -1 when it is none of them.
    int32_t IndexOfChild(const NPresetTree* child) const;
    // The node standing for element: this one or the first match among its descendants in document
    // order (searched without recursion); null when none does. Also known as FindTreeNodeByData.
    NPresetTree* FindByData(const NXMLItem* element);

    int32_t ChildCount() const noexcept { return children.Count(); }
    NPresetTree* Child(int32_t index) const noexcept { return children[index]; }
    bool HasChildren() const noexcept { return !children.IsEmpty(); }
    // The node's id among its siblings in saved state: the folder name.
    // Also known as NPresetManagerT::PresetTree::GetName.
    NString GetText() const { return name; }
    // What the folder tree draws for the node: the folder name, or "Default" in italics for the top
    // node (defined with the preset GUI).
    NSharedContent GetContent() const;

    uint8_t flags = NewNodeFlags;
    NPresetTree* parent = nullptr;
    NPresetTree* nextSibling = nullptr;
    NPresetTree* previousSibling = nullptr;
    int32_t level = 0;
    NList<NPresetTree*> children;  // owned
    NString name;
    // Also known as the node's element: its folder's element in the document; not owned.
    NXMLItem* data = nullptr;
};
