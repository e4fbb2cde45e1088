#include "setup/system/NPresetFolderMigration.h"

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringList.h"

namespace {

bool PresetMigrationIsPresetFile(const NString& name) {
    const char16_t first = name.IsEmpty() ? u'\0' : name.CharAt(0);
    if (first != u'n' && first != u'N') return false;
    return name.FindNoCase(NString("presets.xml")) > 0 || name.FindNoCase(NString("presets.active")) > 0;
}

}  // namespace

void MovePresetFolders(const NString& userDataFolder) {
    const NString source = NFile::GetDirectory(userDataFolder);
    NStringList names;
    NFile::GetFileList(false, true, source, source, false, names, nullptr);
    // A preset file already in the per-user folder is never replaced: the old one stays where it is. An old
    // file that could not be deleted (held open), or that an older plug-in still writes, would otherwise
    // overwrite the per-user presets, merged and saved since, at every walk.
    auto move = [&](const NString& name, const NString& target) {
        const NString destination = CombinePaths(userDataFolder, target);
        if (NFile::Exists(destination)) return;
        NCatchAll("Move preset files", [&] { NFile::Move(CombinePaths(source, name), destination); });
    };
    for (const NString& name : names) {
        if (PresetMigrationIsPresetFile(name)) move(name, name);
        if (name.CompareNoCase(NString("StepSequencepresets.xml")) == 0) move(name, NString("N") + name);
    }
    for (const char* folder : {"NTexturedStyles", "Orvendel IR"}) {
        const NString old = CombinePaths(source, NString(folder));
        if (!NFile::Exists(old)) continue;
        NCatchAll("Move standard folder", [&] {
            NFile::Copy(old, CombinePaths(userDataFolder, NString(folder)));
            NFile::ForEachInTree(old, NFile::DeleteTreeEntry, 0, false);
        });
    }
}
