#include "presets/NPresetTree.h"

#include <memory>
#include <utility>

#include "core/NException.h"
#include "presets/NPresetManagerBase.h"
#include "streams/xml/NXMLItem.h"

NPresetTree::~NPresetTree() { DeleteChildren(); }

void NPresetTree::DeleteChildren() {
    // The descendants are gathered into one flat list, each node's own list emptied as it is read,
    // so the nodes deleted at the end have no children left and no destructor recurses: a tree of
    // any depth can go. The gathering only allocates; a failure leaves every node in one list or
    // the other.
    NList<NPresetTree*> nodes;
    try {
        nodes.MoveAppend(children);
        for (int32_t i = 0; i < nodes.Count(); ++i) nodes.MoveAppend(nodes[i]->children);
    } catch (...) {
        nodes.DeleteTreeNodes(false);
        throw;
    }
    nodes.DeleteTreeNodes(false);
}

NPresetTree* NPresetTree::AppendChild(const NString& childName, NXMLItem* childData) {
    auto child = std::make_unique<NPresetTree>();
    child->parent = this;
    child->level = level + 1;
    child->name = childName;
    child->data = childData;
    NPresetTree* last = children.IsEmpty() ? nullptr : children[children.Count() - 1];
    children.AddPointer(child.get());
    // Linked only once the list holds it, so a failed append leaves no sibling pointing at it.
    if (last != nullptr) {
        last->nextSibling = child.get();
        child->previousSibling = last;
    }
    return child.release();
}

void NPresetTree::RemoveChildAt(int32_t index) {
    if (index < 0 || index >= children.Count()) {
        throw NException(NString(), NString("Index out of range."));
    }
    std::unique_ptr<NPresetTree> removed(children[index]);
    if (removed->previousSibling != nullptr) removed->previousSibling->nextSibling = removed->nextSibling;
    if (removed->nextSibling != nullptr) removed->nextSibling->previousSibling = removed->previousSibling;
    children.RemoveAt(index, true);
}

int32_t NPresetTree::IndexOfChild(const NPresetTree* child) const {
    for (int32_t i = 0; i < children.Count(); ++i) {
        if (children[i] == child) return i;
    }
    return -1;
}

void NPresetTree::Build(NXMLItem& element) {
    data = &element;
    // Depth first in document order without recursion, since a preset file may nest folders deeply
    // enough to exhaust the stack: each pending entry is a node and the index of the next sub-item of
    // its element to look at.
    struct Step {
        NPresetTree* node;
        int32_t next;
    };
    NList<Step> pending;
    pending.Add(Step{this, 0});
    while (!pending.IsEmpty()) {
        Step& top = pending[pending.Count() - 1];
        NXMLItem* folder = top.node->data;
        if (top.next >= folder->SubItemCount()) {
            pending.RemoveAt(pending.Count() - 1);
            continue;
        }
        NXMLItem* sub = folder->SubItem(top.next++);
        if (!NPresetManagerBase::IsDirectory(*sub)) continue;
        NPresetTree* child = top.node->AppendChild(NString(), sub);
        child->name = sub->GetRequiredAttribute(NString("Name"));
        pending.Add(Step{child, 0});
    }
}

NPresetTree* NPresetTree::FindByData(const NXMLItem* element) {
    NList<NPresetTree*> pending;
    pending.Add(this);
    while (!pending.IsEmpty()) {
        NPresetTree* node = pending[pending.Count() - 1];
        pending.RemoveAt(pending.Count() - 1);
        if (node->data == element) return node;
        for (int32_t i = node->children.Count() - 1; i >= 0; --i) pending.Add(node->children[i]);
    }
    return nullptr;
}
