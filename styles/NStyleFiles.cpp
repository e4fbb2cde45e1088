#include "styles/NStyleFiles.h"

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringList.h"
#include "streams/NStdFileStream.h"
#include "styles/NBaseStyle.h"

NString TexturedStylesDirectory(const NString& explicitFolder, const NString& userMakerFolder,
                                const NString& commonMakerFolder) {
    if (!explicitFolder.IsEmpty()) return explicitFolder;
    const NString& maker = NFile::Exists(userMakerFolder) ? userMakerFolder : commonMakerFolder;
    return CombinePaths(maker, NString("NTexturedStyles"));
}

NString TexturedStylesDirectory(const NString& explicitFolder) {
    if (!explicitFolder.IsEmpty()) return explicitFolder;
    return TexturedStylesDirectory(explicitFolder, NFile::GetSystemPath(1), NFile::GetSystemPath(0));
}

bool IsPlainStyleName(const NString& name) {
    if (name.IsEmpty() || name == NString(".") || name == NString("..")) return false;
    for (int32_t i = 0; i < name.Length(); ++i) {
        const char16_t c = name[i];
        if (c < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == 0x7F) return false;
    }
    // Names the system opens as devices whatever their extension.
    static const char* const devices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                          "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                          "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    for (const char* device : devices)
        if (name.CompareNoCase(NString(device)) == 0) return false;
    return true;
}

namespace {
NString StyleFilePath(const NString& folder, const NString& name) {
    return CombinePaths(folder, name + NString(".nrf"));
}

// The style files of the folder (files only), in name order without regard to case.
NStringList StyleFiles(const NString& folder) {
    NFileFilterList filter;
    NFileFilter styles;
    styles.extensions.Add(NString("nrf"));
    filter.Add(std::move(styles));
    NStringList files;
    if (NFile::Exists(folder)) NFile::GetFileList(false, true, folder, folder, false, files, &filter);
    return files;
}
}  // namespace

NString ChooseStyleFile(const NString& folder, const NString& requested, const NString& defaultName,
                        NString& chosenName) {
    NString name = IsPlainStyleName(requested) ? requested : defaultName;
    if (!IsPlainStyleName(name)) name = NString("Default");
    NString path = StyleFilePath(folder, name);
    if (!NFile::Exists(path)) {
        name = NString("Default");
        path = StyleFilePath(folder, name);
    }
    if (!NFile::Exists(path)) {
        const NStringList files = StyleFiles(folder);
        if (files.Count() == 0) NThrowGeneral(TranslateText("No styles are available. Please reinstall the software."));
        name = NFile::GetFileNameWithoutExtension(files[0]);
        path = CombinePaths(folder, files[0]);
    }
    chosenName = name;
    return path;
}

void LoadStyleFileConfiguration(NBaseStyle& style, NStyleConfigurationItem& item, const NString& folder,
                                const NString& defaultName, NString& currentName) {
    NString chosen;
    const NString path =
        ChooseStyleFile(folder, item.GetAttributeOrDefault(NString("Style"), NString()), defaultName, chosen);
    {
        NStdFileStream file(path, NStdFileStream::OpenRead);
        style.LoadResources(file);
    }
    currentName = chosen;
    style.NBaseStyle::LoadConfiguration(item);
}
