// Host states above 256 KB, which the other state harnesses never reach (their inputs stay small): the
// input is a piece of a document, repeated into the element "settings" until the state holds between
// 256 KB and about 4 MB (the input's first two bytes choose how far), handed over as plain text or
// compressed (its third byte). A state the reader refuses leaves the plug-in's settings as they were; one
// it takes saves to a state that loads again, and the plug-in plays finite audio after either.

#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzPluginSupport.h"
#include "fuzz/FuzzSupport.h"
#include "hosts/state/NHostStateChunk.h"
#include "hosts/state/NHostStateTestSupport.h"
#include "plugin/NAudioPlugin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 65536) return -1;
    static std::unique_ptr<NAudioPlugin> plugin = FuzzPluginSupport::MakePlugin();
    static const std::vector<uint8_t> fresh = SaveHostState(*plugin);
    static std::unique_ptr<NAudioPlugin> other(CreatePluginObject());

    const size_t wanted = (size_t{256} << 10) + (static_cast<size_t>(data[0] | data[1] << 8) << 6);
    const std::string piece(reinterpret_cast<const char*>(data + 3), size - 3);
    std::string text = "<settings BandCount=\"4\">";
    text += NHostStateTestSupport::Repeated(piece, static_cast<int64_t>(wanted / piece.size() + 1));
    text += "</settings>";
    const std::vector<uint8_t> state =
        (data[2] & 1) != 0 ? NHostStateTestSupport::Compressed(text) : std::vector<uint8_t>(text.begin(), text.end());

    const bool accepted = LoadHostState(*plugin, state.data(), state.size());
    FuzzPluginSupport::PlayTone(*plugin, 2);
    if (!accepted) {
        FuzzSupport::Check(SaveHostState(*plugin) == fresh, "a refused state changed the plug-in");
        return 0;
    }
    const std::vector<uint8_t> saved = SaveHostState(*plugin);
    FuzzSupport::Check(LoadHostState(*other, saved.data(), saved.size()), "a saved state is refused");
    FuzzSupport::Check(FuzzSupport::SameStates(SaveHostState(*other), saved), "a saved state loads to another state");
    FuzzSupport::Check(LoadHostState(*plugin, fresh.data(), fresh.size()), "a new plug-in's state is refused");
    return 0;
}
