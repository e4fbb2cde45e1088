#pragma once
// What the test host needs of a loaded plug-in, whichever interface it speaks: set-up, blocks of
// audio with MIDI and parameter changes, parameters, the saved state and the editor. The VST2 and VST3
// drivers implement it (QdVst2Plugin, QdVst3Plugin).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One MIDI message at a frame of the coming block.
struct QdMidiMessage {
    int32_t frame;
    uint8_t bytes[3];
};

// One parameter change at a frame of the coming block (normalised value 0..1).
struct QdParameterChange {
    int32_t index;
    int32_t frame;
    double value;
};

// The transport of the coming block.
struct QdTransport {
    bool playing = true;
    double tempo = 120.0;
    int64_t samplePosition = 0;
};

struct QdParameterDescription {
    std::string name;
    std::string label;
    uint32_t id = 0;  // the VST3 identifier; the index for VST2
    double defaultValue = 0.0;
    int32_t flags = 0;  // VST3 parameter flags; 0 for VST2
};

struct QdPluginDescription {
    std::string interfaceName;  // "VST2" or "VST3"
    std::string name;
    std::string vendor;
    std::string category;
    int32_t uniqueId = 0;  // VST2 identifier; 0 for VST3
    int32_t inputs = 0;    // channels of the main input and output
    int32_t outputs = 0;
    int32_t latency = 0;
    bool hasEditor = false;
    bool canDouble = false;
    std::vector<QdParameterDescription> parameters;
};

class QdHostedPlugin {
public:
    virtual ~QdHostedPlugin() = default;

    virtual QdPluginDescription Describe() = 0;
    // Prepares processing at the rate with blocks of at most maxBlock frames; false when refused.
    virtual bool Start(double sampleRate, int32_t maxBlock) = 0;
    virtual void Stop() = 0;
    // Processes one block of frames (1..maxBlock) in single precision: in and out hold the
    // description's input and output channel counts. The MIDI and the changes belong to this block.
    virtual bool Process(float* const* in, float* const* out, int32_t frames, const std::vector<QdMidiMessage>& midi,
                         const std::vector<QdParameterChange>& changes, const QdTransport& transport) = 0;
    // The same in double precision; false when the plug-in cannot.
    virtual bool ProcessDouble(double* const* in, double* const* out, int32_t frames,
                               const std::vector<QdParameterChange>& changes, const QdTransport& transport) = 0;
    virtual double GetParameter(int32_t index) = 0;
    // Sets a parameter between blocks (the edit controller's side for VST3).
    virtual void SetParameter(int32_t index, double value) = 0;
    // The saved state; false when the plug-in reports a failure.
    virtual bool SaveState(std::vector<uint8_t>& state) = 0;
    virtual bool LoadState(const std::vector<uint8_t>& state) = 0;

    // ---- Editor (the host's GUI thread) ----
    // The editor's size before it opens; false without an editor.
    virtual bool EditorSize(int32_t& width, int32_t& height) = 0;
    // Opens the editor in parent, a window of the host's own (an HWND on Windows; QdEditorWindow's
    // parent); false when the plug-in refused. While it is open, the plug-in's requests to resize the
    // host's window reach editorResized.
    virtual bool OpenEditor(void* parent) = 0;
    // The editor's idle time (VST2 effEditIdle; nothing for VST3, whose view runs on the host's loop).
    virtual void IdleEditor() = 0;
    // Takes the editor out of the parent again.
    virtual void CloseEditor() = 0;

    // Asked by the plug-in to give its editor this size; true when the host did.
    std::function<bool(int32_t width, int32_t height)> editorResized;
};
