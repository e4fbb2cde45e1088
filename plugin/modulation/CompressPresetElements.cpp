#include "plugin/modulation/CompressPresetElements.h"

#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

enum Outcome { Skipped, Converted, Stop };

Outcome ConvertPreset(NXMLItem& item) {
    if (item.name.CompareNoCase(NString("preset")) != 0) return Skipped;
    if (!item.HasAttribute(NString("name"))) return Stop;
    const NString presetName = item.GetAttribute();
    if (item.HasAttribute(NString("compressed"))) return Skipped;
    NMemoryStream memory;
    NXMLItem::SaveCompressed(item, memory, NString("utf-8"));
    while (item.AttributeCount() > 0) item.RemoveAttribute(item.AttributeAt(0).name);
    item.text = NString();
    item.DeleteSubItems();
    item.SetAttribute(NString("name"), presetName);
    item.SetAttribute(NString("compressed"), NString("1"));
    NXMLItem::WriteBinary(item, memory, false);
    return Converted;
}

}  // namespace

int32_t CompressPresetElements(NXMLItem& root, bool includeRoot) {
    int32_t converted = 0;
    NXMLItem::TreeIterator walk;
    walk.Reset(&root);
    // The walk hands out the sub-items; the root itself comes first.
    for (NXMLItem* item = includeRoot ? &root : walk.Next(); item != nullptr; item = walk.Next()) {
        const Outcome outcome = ConvertPreset(*item);
        if (outcome == Stop) return 0;
        if (outcome == Converted) ++converted;
    }
    return converted;
}
