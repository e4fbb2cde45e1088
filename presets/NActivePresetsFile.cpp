#include "presets/NActivePresetsFile.h"

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "presets/NPresetManagerBase.h"
#include "streams/xml/NXMLItem.h"

NString ActivePresetsFilePath(const NString& productName) {
    return CombinePaths(NPresetManagerBase::GetPresetFolder(), productName + NString("presets.active"));
}

int32_t ReadActivePresetsFile(const NString& path,
                              const std::function<void(const NString& name, const NString& settings)>& append) {
    NXMLItem document;
    try {
        NPresetManagerBase::ReadPresetDocument(path, document);
    } catch (const NException&) {
        // What the reader took in before the fault is still offered.
    }
    int32_t appended = 0;
    for (int32_t i = 0; i < document.SubItemCount(); ++i) {
        const NXMLItem& item = *document.SubItem(i);
        if (!NPresetManagerBase::IsPreset(item)) continue;
        append(item.GetAttributeOrDefault(NString("Name"), NString()), item.text);
        ++appended;
    }
    return appended;
}
