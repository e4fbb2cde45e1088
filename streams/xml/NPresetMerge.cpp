#include "streams/xml/NPresetMerge.h"

#include <map>
#include <utility>

#include "core/containers/NList.h"
#include "streams/xml/NXMLItem.h"

namespace {

const NString& NPresetMergeIndexName() {
    static const NString name("ExchangeIndex");
    return name;
}

bool NPresetMergeIsPreset(const NXMLItem& item) { return item.name.CompareNoCase(NString("preset")) == 0; }

bool NPresetMergeIsFolder(const NXMLItem& item) { return item.name.CompareNoCase(NString("Directory")) == 0; }

// Names compared as the preset files compare them (without regard to case).
struct NPresetMergeNameLess {
    bool operator()(const NString& a, const NString& b) const { return a.CompareNoCase(b) < 0; }
};

}  // namespace

int32_t SetExchangeIndexOfPresets(NXMLItem& folder, bool overwrite, const NString& indexText) {
    int32_t count = 0;
    // Folders nest as deep as a file says: walked without recursion.
    NList<NXMLItem*> pending;
    pending.Add(&folder);
    while (!pending.IsEmpty()) {
        NXMLItem* current = pending[pending.Count() - 1];
        pending.RemoveAt(pending.Count() - 1);
        for (int32_t i = 0; i < current->SubItemCount(); ++i) {
            NXMLItem* item = current->SubItem(i);
            if (NPresetMergeIsPreset(*item)) {
                if (overwrite || !item->HasAttribute(NPresetMergeIndexName())) {
                    item->SetAttribute(NPresetMergeIndexName(), indexText);
                    ++count;
                }
            } else if (NPresetMergeIsFolder(*item)) {
                pending.Add(item);
            }
        }
    }
    return count;
}

int32_t MergePresets(NXMLItem& target, const NXMLItem& source, int32_t exchangeIndex) {
    const NString name("name");
    const NString folderName("Name");
    const NString indexText = NString::FormatInteger(exchangeIndex, 10);
    int32_t count = 0;

    // Pairs of folders to merge, taken in the order they were found: without recursion, as folders
    // nest as deep as a file says, and two received folders of one name still merge in document order.
    NList<std::pair<NXMLItem*, const NXMLItem*>> pending;
    pending.Add(std::make_pair(&target, &source));
    for (int32_t next = 0; next < pending.Count(); ++next) {
        NXMLItem& local = *pending[next].first;
        const NXMLItem& received = *pending[next].second;

        // The name set of the merge (MergePresetDocuments' set, released by DestroyPresetNameSet): the map
        // owns its texts and releases them itself.
        std::map<NString, bool, NPresetMergeNameLess> names;
        for (int32_t i = 0; i < local.SubItemCount(); ++i)
            if (NPresetMergeIsPreset(*local.SubItem(i))) names[local.SubItem(i)->GetRequiredAttribute(name)] = true;
        // Received presets are not added to the set: two received presets of one name both come in.
        const int32_t localCount = local.SubItemCount();
        for (int32_t i = 0; i < received.SubItemCount(); ++i) {
            const NXMLItem& preset = *received.SubItem(i);
            if (!NPresetMergeIsPreset(preset)) continue;
            if (names.count(preset.GetRequiredAttribute(name)) != 0) continue;
            NXMLItem* added = local.AddSubItem(preset.name);
            added->CopyFrom(preset);
            added->SetAttribute(NPresetMergeIndexName(), indexText);
            ++count;
        }

        std::map<NString, NXMLItem*, NPresetMergeNameLess> folders;
        for (int32_t i = 0; i < localCount; ++i)
            if (NPresetMergeIsFolder(*local.SubItem(i)))
                folders.emplace(local.SubItem(i)->GetRequiredAttribute(folderName), local.SubItem(i));
        for (int32_t i = 0; i < received.SubItemCount(); ++i) {
            const NXMLItem& folder = *received.SubItem(i);
            if (!NPresetMergeIsFolder(folder)) continue;
            const auto twin = folders.find(folder.GetRequiredAttribute(folderName));
            if (twin != folders.end()) {
                pending.Add(std::make_pair(twin->second, &folder));
                continue;
            }
            NXMLItem* added = local.AddSubItem(folder.name);
            added->CopyFrom(folder);
            count += SetExchangeIndexOfPresets(*added, true, indexText);
        }
    }
    return count;
}
