// A running program's file can be removed at once here: nothing waits for a restart.

#include "core/NException.h"
#include "core/files/NFile.h"
#include "setup/system/NRemovalPlatform.h"

bool NRemovalPlatform::RemoveWhenUnused(const NString& path) {
    try {
        if (NFile::IsDirectory(path))
            NFile::DeleteDirectory(path);
        else
            NFile::Delete(path);
        return true;
    } catch (const NException&) {
        return false;
    }
}
