#include "graphics/NFileIcon.h"

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "graphics/bitmaps/NBitmap.h"
#include "streams/NStdFileStream.h"

namespace {

// The ".directoryicon" PNG of the folder or of its nearest ancestor that has a readable one.
bool FolderPicture(const NString& folder, NBitmap& icon) {
    for (NString f = folder; !f.IsEmpty();) {
        const NString file = CombinePaths(f, NString(".directoryicon"));
        if (NFile::Exists(file) && !NFile::IsDirectory(file)) {
            try {
                NStdFileStream stream(file, NStdFileStream::OpenRead);
                NBitmap loaded;
                loaded.LoadPNG(stream);
                // Every failed read throws, so a read image has pixels; the check only keeps an empty
                // bitmap from wiping the caller's icon.
                if (loaded.Width() > 0 && loaded.Height() > 0) {
                    icon.CopyFrom(loaded);
                    return true;
                }
            } catch (const NException&) {
                // Not a readable image: the search goes on above.
            }
        }
        const NString up = NFile::GetDirectory(f);
        // A path that is its own folder (a bare drive) ends the search: asking it again would never end.
        if (up == f || up.Length() >= f.Length()) break;
        f = up;
    }
    return false;
}

}  // namespace

bool GetFileIcon(const NString& path, int32_t size, NBitmap& icon) noexcept {
    try {
        // A file's picture is always the system's: only folders carry pictures of their own.
        if (!path.IsEmpty() && NFile::IsDirectory(path) && NFile::IsAvailableDirectory(path) &&
            FolderPicture(path, icon))
            return true;
    } catch (...) {
        // A picture that cannot be had is no picture: the system's icon stands in.
    }
    return GetSystemFileIcon(path, size, icon);
}
