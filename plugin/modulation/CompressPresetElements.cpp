#include "plugin/modulation/CompressPresetElements.h"

#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLDocument.h"
#include "streams/xml/NXMLItem.h"

int32_t CompressPresetElements(NXMLItem& root) {
    int32_t converted = 0;
    NXMLItem::TreeIterator walk;
    walk.Reset(&root);
    while (NXMLItem* item = walk.Next()) {
        if (item->name.CompareNoCase(NString("preset")) != 0) continue;
        if (!item->HasAttribute(NString("name"))) return 0;
        const NString presetName = item->GetAttribute();
        if (item->HasAttribute(NString("compressed"))) continue;
        NMemoryStream memory;
        NXMLDocument::SaveCompressed(*item, memory, NString("utf-8"));
        while (item->AttributeCount() > 0) item->RemoveAttribute(item->AttributeAt(0).name);
        item->text = NString();
        item->DeleteSubItems();
        item->SetAttribute(NString("name"), presetName);
        item->SetAttribute(NString("compressed"), NString("1"));
        NXMLDocument::WriteBinary(*item, memory, false);
        ++converted;
    }
    return converted;
}
