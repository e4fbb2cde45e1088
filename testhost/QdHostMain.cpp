// qd-host: loads a VST2 or VST3 plug-in through its exported entry points, prints what it finds,
// and renders a WAV file (or a built-in test signal) through it with the plug-in's default settings.
//
//   qd-host [--vst3] [--block N] [--rate R] [--state FILE] [--save-state FILE] PLUGIN OUTPUT.wav [INPUT.wav]
//
// --state hands the file's bytes to the plug-in as its saved state (the same bytes a host keeps in
// its project) before processing starts; --save-state writes the plug-in's state after rendering.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/text/NUnicode.h"
#include "streams/NStdFileStream.h"
#include "testhost/QdRender.h"
#include "testhost/QdVst2Plugin.h"
#include "testhost/QdVst3Plugin.h"

namespace {

NString FromArgument(const char* text) {
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    std::u16string units(static_cast<size_t>(n) + 1, u'\0');
    const int32_t written = NUnicode::DecodeUTF8(reinterpret_cast<const uint8_t*>(text), n, units.data());
    return NString(units.data(), written);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: qd-host [--vst3] [--block N] [--rate R] [--state FILE] [--save-state FILE] PLUGIN OUTPUT.wav "
                 "[INPUT.wav]\n");
    return 2;
}

// The whole file; throws when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const NString& path) {
    NStdFileStream file(path, NStdFileStream::OpenRead);
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (;;) {
        const int32_t n = file.Read(buffer, static_cast<int32_t>(sizeof buffer));
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

int Run(int argc, char** argv) {
    bool vst3 = false;
    int32_t block = 512;
    double rate = 48000.0;
    const char* statePath = nullptr;
    const char* saveStatePath = nullptr;
    const char* positional[3] = {};
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--vst3") == 0) {
            vst3 = true;
        } else if (std::strcmp(argv[i], "--block") == 0 && i + 1 < argc) {
            block = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc) {
            rate = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--save-state") == 0 && i + 1 < argc) {
            saveStatePath = argv[++i];
        } else if (std::strcmp(argv[i], "--state") == 0 && i + 1 < argc) {
            statePath = argv[++i];
        } else if (count < 3) {
            positional[count++] = argv[i];
        } else {
            return Usage();
        }
    }
    if (count < 2 || block < 1 || block > 65536 || !QdIsSupportedRate(rate)) return Usage();

    std::string error;
    std::unique_ptr<QdHostedPlugin> plugin;
    if (vst3)
        plugin = QdVst3Plugin::Load(FromArgument(positional[0]), error);
    else
        plugin = QdVst2Plugin::Load(FromArgument(positional[0]), error);
    if (!plugin) {
        std::fprintf(stderr, "qd-host: %s: %s\n", positional[0], error.c_str());
        return 1;
    }
    const QdPluginDescription d = plugin->Describe();
    std::printf("%s plug-in \"%s\" by \"%s\", category %s: %d in, %d out, %zu parameters, latency %d\n",
                d.interfaceName.c_str(), d.name.c_str(), d.vendor.c_str(), d.category.c_str(), d.inputs, d.outputs,
                d.parameters.size(), d.latency);

    if (statePath != nullptr) {
        const std::vector<uint8_t> state = ReadFileBytes(FromArgument(statePath));
        if (!plugin->LoadState(state)) {
            std::fprintf(stderr, "qd-host: the plug-in refused the state in %s\n", statePath);
            return 1;
        }
        std::printf("state %s: %zu bytes loaded\n", statePath, state.size());
    }

    QdChannels input;
    if (count == 3) {
        if (!QdReadInput(FromArgument(positional[2]), input, rate, error)) {
            std::fprintf(stderr, "qd-host: %s: %s\n", positional[2], error.c_str());
            return 1;
        }
        std::printf("input %s: %zu channels, %zu frames at %.0f Hz\n", positional[2], input.size(),
                    input.empty() ? size_t{0} : input[0].size(), rate);
    } else {
        input = QdTestSignal(2, static_cast<int32_t>(rate), rate);
        std::printf("input: 1 s of a 1 kHz sine at half scale, 2 channels at %.0f Hz\n", rate);
    }
    if (!plugin->Start(rate, block)) {
        std::fprintf(stderr, "qd-host: the plug-in refused to start at %.0f Hz, blocks of %d\n", rate, block);
        return 1;
    }
    QdRenderOptions options;
    options.sampleRate = rate;
    options.blockSize = block;
    const QdChannels output = QdRender(*plugin, input, options);
    if (output.empty() && d.outputs > 0) {
        std::fprintf(stderr, "qd-host: processing failed\n");
        return 1;
    }
    QdWriteWave(FromArgument(positional[1]), output, static_cast<int32_t>(rate));
    std::printf("wrote %s: %zu channels, %zu frames, 32-bit float, blocks of %d\n", positional[1], output.size(),
                output.empty() ? size_t{0} : output[0].size(), block);
    if (saveStatePath != nullptr) {
        std::vector<uint8_t> state;
        if (!plugin->SaveState(state)) {
            std::fprintf(stderr, "qd-host: the plug-in could not save its state\n");
            return 1;
        }
        NStdFileStream file(FromArgument(saveStatePath), NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        file.Write(state.data(), static_cast<int32_t>(state.size()));
        std::printf("state %s: %zu bytes saved\n", saveStatePath, state.size());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const NException& e) {
        NDataBlockHolder text = e.Message().ToUTF8(true);
        std::fprintf(stderr, "qd-host: %s\n", reinterpret_cast<const char*>(text->data));
        return 1;
    }
}
