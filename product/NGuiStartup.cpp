#include "product/NGuiStartup.h"

#include <memory>

#include "core/NException.h"
#include "core/files/NPath.h"
#include "gui/control/NControlState.h"
#include "gui/windows/NWindows.h"
#include "hosts/module/NModule.h"
#include "product/NProductSeams.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLItem.h"
#include "styles/textured/NTexturedStyle.h"

NString StyleConfigurationPath(const NString& folder) { return CombinePaths(folder, NString("Style.cfg")); }

namespace {

// Read aside first: a file that fails half-way must leave nothing of itself behind. A file without markup
// (empty, or garbage without a tag) is as unreadable as one that does not parse.
bool ReadStyleConfiguration(const NString& path, NStyleConfigurationItem& item) {
    if (path.IsEmpty()) return false;
    try {
        NStyleConfigurationItem read;
        NStdFileStream file(path, NStdFileStream::OpenRead);
        if (!read.Load(file)) return false;
        item.CopyFrom(read);
        return true;
    } catch (const NException&) {
        return false;
    }
}

}  // namespace

void LoadStyleConfigurationFile(const NString& path, NStyleConfigurationItem& item) {
    if (ReadStyleConfiguration(path, item)) return;
    item.SetAttribute(NString("Style"), NString("Default (light)"));
    item.SetAttribute(NString("maincolor0"), NString("506B87FF"));
    item.SetAttribute(NString("maincolor1"), NString("0A09E8FF"));
    item.SetAttribute(NString("maincolor2"), NString("EDA50BDC"));
    item.SetAttribute(NString("maincolor3"), NString("1277E3A6"));
}

void SaveStyleConfigurationFile(NStyle& style, const NString& path) {
    NStyleConfigurationItem item;
    style.SaveConfiguration(item);
    // Users edit this file and lose their style with it: a failed write must not leave half of it.
    NXMLItem::SaveToFileAtomically(item, path, true, NString("utf-8"));
}

bool InitializeNWindows(NModule* module, const NGuiStartupSources& sources) {
    return NCatchAll("NAudioPluginVSTAdapter::InitializeNWindows", false, [&] {
        if (NWindows::Root() != nullptr) return true;
        const NString dataFolder =
            !sources.dataFolder.IsEmpty() || module == nullptr ? sources.dataFolder : module->GetOwnDataPath();

        auto style = std::make_unique<NTexturedStyle>();
        if (!sources.stylesFolder.IsEmpty()) style->SetStylesDirectory(sources.stylesFolder);
        NStyleConfigurationItem configuration;
        // Without a data folder (no module) nothing is read: the defaults.
        LoadStyleConfigurationFile(dataFolder.IsEmpty() ? NString() : StyleConfigurationPath(dataFolder),
                                   configuration);
        // Without an installed style this throws "No styles are available. Please reinstall the software.":
        // the GUI is then not initialised and the host gets no editor.
        style->LoadConfiguration(configuration);

        InstallGuiSeams();
        NWindowSystem* windowSystem = sources.makeWindowSystem != nullptr ? sources.makeWindowSystem() : nullptr;
        // The root owns the style and the window system from here on, also when making it fails.
        NWindows::Create(module, style.release(), windowSystem);
        if (module != nullptr) NWindows::Root()->moduleName = module->name;
        InstallGuiRootSeams(*NWindows::Root(), dataFolder);

        if (!dataFolder.IsEmpty()) NSetStateFileFolder(dataFolder);
        return true;
    });
}
