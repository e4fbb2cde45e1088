#pragma once
// NPresetTree: a node of the preset-folder tree that a preset window shows; the top node stands for
// the document's root element, every other node for one "Directory" element. The nodes own their
// children; the elements belong to the document.

#include <cstdint>
#include <memory>

#include "core/containers/NList.h"
#include "core/text/NString.h"

class NXMLItem;

class NPresetTree {
public:
    NPresetTree() = default;
    // Children are deleted without recursion, so a tree of any depth can go.
    ~NPresetTree();
    NPresetTree(const NPresetTree&) = delete;
    NPresetTree& operator=(const NPresetTree&) = delete;

    // Fills the node from element: data becomes the element, and every "Directory" sub-item, in
    // document order and at every depth, gets a child node named after its "Name". A "Directory"
    // without "Name" throws "Could not find required attribute ({0})." with "Name": the node
    // appended for it stays, with an empty name, and the build ends there.
    void Build(NXMLItem& element);
    // A new last child named name standing for data (a "Directory" element).
    NPresetTree* AppendChild(const NString& childName, NXMLItem* childData);
    // Removes and deletes the child at index with its descendants; a bad index throws "Index out
    // of range.".
    void RemoveChildAt(int32_t index);
    // Deletes every child with its descendants.
    void DeleteChildren();
    // The index of child among the children, -1 when it is none of them.
    int32_t IndexOfChild(const NPresetTree* child) const;

    int32_t ChildCount() const noexcept { return children.Count(); }
    NPresetTree* Child(int32_t index) const noexcept { return children[index].get(); }

    uint8_t state = 0;
    NPresetTree* parent = nullptr;
    NPresetTree* nextSibling = nullptr;
    NPresetTree* previousSibling = nullptr;
    int32_t depth = 0;
    NList<std::unique_ptr<NPresetTree>> children;
    NString name;
    NXMLItem* data = nullptr;
};
