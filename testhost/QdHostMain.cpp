// qd-host: loads a VST2 or VST3 plug-in through its exported entry points, prints what it finds,
// and renders a WAV file (or a built-in test signal) through it with the plug-in's default settings, or
// shows its editor in a window of its own and takes a screenshot of it.
//
//   qd-host [--vst3] [--block N] [--rate R] [--state FILE] [--save-state FILE] PLUGIN OUTPUT.wav [INPUT.wav]
//   qd-host [--vst3] [--state FILE] --editor SCREENSHOT.png [--editor-ms MS] PLUGIN
//
// --state hands the file's bytes to the plug-in as its saved state (the same bytes a host keeps in
// its project) before processing starts; --save-state writes the plug-in's state after rendering.
// --editor opens the plug-in's editor as a host does, in a window of the host's own (VST2 effEditOpen
// with the window as parent, VST3 IPlugView::attached to it): on Windows a Win32 window, elsewhere the
// off-screen window system's host window. The host runs its message loop for MS milliseconds (1500
// unless given), giving the editor its idle time, writes what the window shows as a PNG file, closes the
// editor and fails when the editor did not open or the window shows a blank picture.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/files/NFileSystem.h"
#include "core/text/NUnicode.h"
#include "graphics/bitmaps/NBitmap.h"
#include "streams/NStdFileStream.h"
#include "testhost/QdEditorWindow.h"
#include "testhost/QdRender.h"
#include "testhost/QdVst2Plugin.h"
#include "testhost/QdVst3Module.h"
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
                 "[INPUT.wav]\n"
                 "       qd-host [--vst3] [--state FILE] --editor SCREENSHOT.png [--editor-ms MS] PLUGIN\n");
    return 2;
}

// A picture with fewer colours than this shows no editor: an empty window has one or two.
constexpr size_t EditorPictureColours = 16;

// Opens the editor in a window of the host's own, lets it paint for ms milliseconds, writes the screenshot
// and closes the editor. 0 when the screenshot shows a painted editor.
int ShowEditor(QdHostedPlugin& plugin, const QdPluginDescription& d, const char* screenshot, int32_t ms) {
    int32_t width = 0, height = 0;
    if (!plugin.EditorSize(width, height)) {
        std::fprintf(stderr, "qd-host: the plug-in has no editor, or does not say its size\n");
        return 1;
    }
    std::string error;
    std::unique_ptr<QdEditorWindow> window = QdEditorWindow::Create("qd-host: " + d.name, width, height, error);
    if (!window) {
        std::fprintf(stderr, "qd-host: %s\n", error.c_str());
        return 1;
    }
    plugin.editorResized = [&window, &width, &height](int32_t w, int32_t h) {
        if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
        width = w;
        height = h;
        window->Resize(w, h);
        return true;
    };
    if (!plugin.OpenEditor(window->NativeParent())) {
        std::fprintf(stderr, "qd-host: the plug-in refused to open its editor\n");
        plugin.editorResized = nullptr;
        return 1;
    }
    const auto idle = [&plugin] { plugin.IdleEditor(); };
    window->Run(ms, idle);
    QdPicture picture;
    const bool captured = window->Capture(picture, error);
    plugin.CloseEditor();
    window->Run(50, idle);
    plugin.editorResized = nullptr;
    window.reset();
    if (!captured) {
        std::fprintf(stderr, "qd-host: %s\n", error.c_str());
        return 1;
    }
    std::set<uint32_t> colours(picture.pixels.begin(), picture.pixels.end());
    NBitmap bitmap(NVector2DT<int>{picture.width, picture.height}, false);
    NColor* pixels = bitmap.Pixels();
    for (size_t i = 0; i < picture.pixels.size(); ++i) pixels[i] = NColor::FromWord(picture.pixels[i]);
    {
        NStdFileStream file(FromArgument(screenshot), NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        bitmap.SavePNG(file);
    }
    std::printf(
        "editor: %d x %d in the host's own window (%s), painted for %d ms; screenshot %s: %d x %d, %zu "
        "colours\n",
        width, height, d.interfaceName == "VST3" ? "VST3 IPlugView::attached" : "VST2 effEditOpen", ms, screenshot,
        picture.width, picture.height, colours.size());
    if (colours.size() < EditorPictureColours) {
        std::fprintf(stderr, "qd-host: the editor's window shows a blank picture (%zu colours)\n", colours.size());
        return 1;
    }
    return 0;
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
    const char* editorScreenshot = nullptr;
    int32_t editorMs = 1500;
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
        } else if (std::strcmp(argv[i], "--editor") == 0 && i + 1 < argc) {
            editorScreenshot = argv[++i];
        } else if (std::strcmp(argv[i], "--editor-ms") == 0 && i + 1 < argc) {
            editorMs = std::atoi(argv[++i]);
        } else if (count < 3) {
            positional[count++] = argv[i];
        } else {
            return Usage();
        }
    }
    const int32_t needed = editorScreenshot != nullptr ? 1 : 2;
    if (count < needed || (editorScreenshot != nullptr && count > 1) || block < 1 || block > 65536 ||
        !QdIsSupportedRate(rate) || editorMs < 0 || editorMs > 600000)
        return Usage();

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
    // The module keeps a few globals for as long as it is loaded (its library lock among them): held here
    // to the end of the program, as hosts hold a module while they run, it never leaves them behind.
    NFileSystem::OpenLibrary(vst3 ? QdVst3BundleBinary(FromArgument(positional[0])) : FromArgument(positional[0]));
    const QdPluginDescription d = plugin->Describe();
    std::printf("%s plug-in \"%s\" by \"%s\", category %s: %d in, %d out, %zu parameters, latency %d\n",
                d.interfaceName.c_str(), d.name.c_str(), d.vendor.c_str(), d.category.c_str(), d.inputs, d.outputs,
                d.parameters.size(), d.latency);
    // Shown at once, whatever the output is: a caller that watches it knows the plug-in is loaded.
    std::fflush(stdout);

    if (statePath != nullptr) {
        const std::vector<uint8_t> state = ReadFileBytes(FromArgument(statePath));
        if (!plugin->LoadState(state)) {
            std::fprintf(stderr, "qd-host: the plug-in refused the state in %s\n", statePath);
            return 1;
        }
        std::printf("state %s: %zu bytes loaded\n", statePath, state.size());
    }

    if (editorScreenshot != nullptr) {
        // As a host shows the editor of a plug-in that is ready to play.
        if (!plugin->Start(rate, block)) {
            std::fprintf(stderr, "qd-host: the plug-in refused to start at %.0f Hz, blocks of %d\n", rate, block);
            return 1;
        }
        const int result = ShowEditor(*plugin, d, editorScreenshot, editorMs);
        plugin->Stop();
        return result;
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
