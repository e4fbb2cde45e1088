// The plug-in's configuration files on any bytes: the input, split at its first zero byte, is the
// product's "GlobalConfiguration.xml" and the maker's "NPluginConfiguration.xml". Every key is read
// (the stored default settings handed to a store operation), then one key of each file is changed: a
// change is written only over a file that reads, and reads back as written.

#include "fuzz/FuzzSupport.h"
#include "plugin/NPluginConfiguration.h"
#include "streams/NStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > FuzzSupport::MaxInput) return -1;
    static const NString maker = FuzzSupport::ProcessFolder("configuration");
    const NPluginConfiguration configuration(maker, NString("Quindrel"));
    const auto pieces = FuzzSupport::Pieces(data, size, 2);
    FuzzSupport::WriteFile(configuration.GetGlobalConfigurationPath(), pieces[0].first, pieces[0].second);
    if (pieces.size() > 1)
        FuzzSupport::WriteFile(configuration.GetPluginConfigurationPath(), pieces[1].first, pieces[1].second);
    else
        FuzzSupport::RemoveFile(configuration.GetPluginConfigurationPath());

    FuzzSupport::Refusable([&] { configuration.IsSurroundEnabled(); });
    FuzzSupport::Refusable([&] { configuration.IsConfirmationEnabled(); });
    FuzzSupport::Refusable([&] { configuration.IsTabletMode(); });
    FuzzSupport::Refusable([&] { configuration.HasOnlinePresetExchange(); });
    const int32_t mode = configuration.GetEditorMode(1);
    FuzzSupport::Check(mode >= 0 && mode <= 2, "an editor mode out of range");
    int32_t width = 0, height = 0;
    FuzzSupport::Refusable([&] { configuration.GetDefaultEditorSize(NString("Quindrel"), width, height); });
    FuzzSupport::Refusable([&] { configuration.GetAutomationCompatibilityMode(); });
    FuzzSupport::Refusable([&] { configuration.GetDefaultBandCount(); });
    configuration.LoadDefaultSettings([](const NStorage& storage) {
        NXMLItem copy;
        copy.CopyFrom(*storage.item);
        FuzzSupport::Check(storage.item->name == copy.name, "the default settings' copy");
    });

    if (FuzzSupport::Refusable([&] { configuration.SetDefaultBandCount(5); }))
        FuzzSupport::Check(configuration.GetDefaultBandCount() == 5, "a band count written does not read back");
    if (FuzzSupport::Refusable([&] { configuration.SetConfirmationEnabled(false); }))
        FuzzSupport::Check(!configuration.IsConfirmationEnabled(), "a switch written does not read back");
    return 0;
}
