#pragma once
// NAudioPluginVSTAdapter: one plug-in object presented to a VST2 host. The adapter owns the plug-in
// and the effect record the host calls through; the record's object field points back at the
// adapter. The host's dispatcher opcodes become the operations below; the plug-in talks back through
// NAudioPluginAdapter.
//
// Threads: the block calls (processReplacing, process) and processEvents run on the host's audio
// thread and allocate nothing; setParameter may come from any thread; the other opcodes come from the
// host's main or GUI thread. No entry point lets an exception out: each catches everything and answers
// its neutral value.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/threads/NLock.h"
#include "hosts/vst2/Vst2Abi.h"
#include "plugin/NAudioPlugin.h"

namespace Vst2 {

class NAudioPluginVSTAdapter final : public NAudioPluginAdapter {
public:
    // MIDI events the plug-in can queue between two blocks; more are dropped until the next block
    // sends the queue (the queue never grows on the audio thread).
    static constexpr int32_t MidiQueueCapacity = 1024;
    // Parameter names are the parameter's ID cut to ParameterNameCharacters characters; display and
    // unit texts go whole up to ParameterTextCharacters characters. Hosts hand 64 to 256 bytes for
    // these texts whatever the nominal 8-byte field says, and a name cut to 7 characters leaves a
    // host's list of parameters unreadable; no text is written beyond HostTextBytes bytes (the NUL
    // included), and none is cut inside a character.
    static constexpr int32_t ParameterNameCharacters = 24;
    static constexpr int32_t ParameterTextCharacters = 24;
    static constexpr int32_t HostTextBytes = 64;

    // Takes over the plug-in, fills the effect record and, with a host, asks its version, fits the
    // channel lists to it, reports the latency and resumes. Failures inside are caught: the adapter
    // then stays in the state it reached. The caller has counted the instance (NInstanceCount); the
    // destructor releases it.
    NAudioPluginVSTAdapter(Vst2HostCallback host, std::unique_ptr<NAudioPlugin> plugin) noexcept;
    // Deletes the plug-in, then releases the instance (the last one destroys the module object).
    ~NAudioPluginVSTAdapter();
    NAudioPluginVSTAdapter(const NAudioPluginVSTAdapter&) = delete;
    NAudioPluginVSTAdapter& operator=(const NAudioPluginVSTAdapter&) = delete;

    // The record handed to the host.
    Vst2Effect* GetEffect() noexcept { return &effect_; }
    NAudioPlugin* Plugin() noexcept { return plugin_.get(); }

    // ---- Host operations (the dispatcher's opcodes) ---------------------------------------------

    // Stores the rate; rounded (halves up) above 100 it reaches the plug-in, which is re-initialised.
    // Rates that are not finite or do not fit an integer are ignored.
    void setSampleRate(float rate);
    void setBlockSize(int32_t size) noexcept { blockSize_ = size; }
    // Asks the host for MIDI when the plug-in takes it, then re-initialises processing.
    void resume();
    void suspend() noexcept {}
    // Ignored for an index out of range, a value that is not finite, and while this thread passes a
    // change of the plug-in on to the host (the host's echo of it). Values are limited to 0..1.
    void setParameter(int32_t index, float value);
    // 0 for an index out of range. Indexes are checked here because the plug-in takes an index beyond
    // its list for its last parameter: a host's stray index would read or set that one.
    float getParameter(int32_t index);
    // The parameter's ID, display text and unit text as UTF-8, cut as said above.
    void getParameterName(int32_t index, char* text);
    void getParameterDisplay(int32_t index, char* text);
    void getParameterLabel(int32_t index, char* text);
    // Product and maker names, cut to Vst2NameSize bytes; true.
    bool getEffectName(char* text);
    bool getProductString(char* text);
    bool getVendorString(char* text);
    int32_t getVendorVersion() const noexcept { return 1; }
    // 1, -1 or 0 (unknown) for the capability text.
    int32_t canDo(const char* text) const;
    // Label and arrangement of a plug-in channel; false for other indexes or a null record.
    bool getInputProperties(int32_t index, Vst2PinProperties* properties);
    bool getOutputProperties(int32_t index, Vst2PinProperties* properties);
    // False when either arrangement has more channels than the plug-in (nothing changes); otherwise
    // gives the plug-in its channels per group.
    bool setSpeakerArrangement(const Vst2SpeakerArrangementHead* input, const Vst2SpeakerArrangementHead* output);
    // Both answers null; false.
    bool getSpeakerArrangement(void** input, void** output);
    // 4 (read and write) with parameters, else 0.
    int32_t getAutomationState();

    // ---- Blocks and MIDI ------------------------------------------------------------------------

    void processReplacing(float** inputs, float** outputs, int32_t count);
    // The accumulating form: the plug-in adds into the outputs.
    void process(float** inputs, float** outputs, int32_t count);
    // Passes every MIDI event to the plug-in at once (before the next block); 1.
    int32_t processEvents(const Vst2Events* events);

    // ---- State ----------------------------------------------------------------------------------

    // Writes the plug-in's state and points *data at it (valid until the next getChunk or the
    // adapter's end); the byte count. A failure answers 0 with *data null: the host never takes an
    // earlier chunk, or nothing, for the current state.
    int32_t getChunk(void** data);
    // Loads a state the host hands back; bytes that are no state leave the plug-in unchanged. 1.
    int32_t setChunk(const void* data, intptr_t size);

    // ---- NAudioPluginAdapter --------------------------------------------------------------------

    // Tells the host of a change the plug-in made (automate), without setting it again.
    int64_t SendAutomation(int32_t index, double value) override;
    void SendBypassAutomation() override {}
    // Queues a MIDI message for the host, sent at the end of the current (or next) block.
    void GenerateMIDIEvent(int32_t offset, const uint8_t message[4]) override;
    // Reads the plug-in's total latency into the effect record's initial delay.
    void LatencyChanged(int32_t value) override;
    // While the editor is open: the host's sizeWindow, else the host's windows around the editor
    // resized by hand (Windows only). False without an open editor or when nothing was resized.
    bool ChangeEditorSize(int32_t width, int32_t height) override;

    // The editor as the host sees it: it embeds, sizes and hides the plug-in's editor root, which
    // lives as long as the plug-in. It exists when the plug-in has editor services.
    class NEditor {
    public:
        explicit NEditor(NAudioPluginVSTAdapter& adapter) noexcept : adapter_(adapter) {}
        // Makes the editor ready (built and prepared once) and points *rect at its rectangle (top 0,
        // left 0, bottom height, right width; kept until the next getRect). False, *rect null, when no
        // editor could be made.
        bool getRect(Vst2Rect** rect);
        // Embeds the editor into the host's window and shows it; false when there is no prepared
        // editor.
        bool open(void* parent);
        // Hides the editor and takes it out of the host's window; the editor stays.
        void close();
        bool isOpen() const noexcept { return adapter_.plugin_->IsEditorOpen(); }
        // The plug-in's display update, then the GUI events queued meanwhile.
        void idle();
        // A host key (character, virtual-key code); true when the editor used it.
        bool onKeyDown(char16_t character, int32_t virtualKey);
        bool onKeyUp(char16_t character, int32_t virtualKey);
        void update() {}
        // The parent window of the last open.
        void* ParentWindow() const noexcept { return parent_; }

    private:
        NAudioPluginVSTAdapter& adapter_;
        void* parent_ = nullptr;
        // One rectangle per editor rather than one shared by every instance: another instance could
        // overwrite a shared one before the host reads it.
        Vst2Rect rect_{};
    };
    // Null without editor services.
    NEditor* Editor() noexcept { return editor_.get(); }

    // The last song position a playing block reported (quarter notes).
    double LastSongPosition() const noexcept { return lastSongPosition_; }
    // The host's last sample rate as it gave it (before rounding).
    float SampleRate() const noexcept { return sampleRate_; }

private:
    struct MidiQueue;

    static intptr_t Dispatcher(Vst2Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    static void ProcessReplacingEntry(Vst2Effect* effect, float** inputs, float** outputs, int32_t count);
    static void ProcessEntry(Vst2Effect* effect, float** inputs, float** outputs, int32_t count);
    static void SetParameterEntry(Vst2Effect* effect, int32_t index, float value);
    static float GetParameterEntry(Vst2Effect* effect, int32_t index);

    intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    intptr_t CallHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) noexcept;
    void Construct();
    bool IsSynth() const noexcept { return (effect_.flags & Vst2FlagIsSynth) != 0; }
    // Re-initialises the plug-in with its blocks silenced meanwhile.
    void InitProcessing();
    bool PinProperties(int32_t index, bool input, Vst2PinProperties* properties);
    void PerformProcessing(float** inputs, float** outputs, int32_t count, bool replacing);
    void PrepareProcessing();
    // Song position, tempo, signature and bar start from the host's time record.
    void TakeTimeInfo(const Vst2TimeInfo& time);
    // The host's channel pointers in the plug-in's groups of GroupStride.
    void Regroup(float** host, int32_t hostChannels, int32_t groups, float** grouped) const noexcept;
    void SendQueuedMIDIEvents();
    bool IsSendingAutomation() const noexcept;

    Vst2Effect effect_{};
    Vst2HostCallback host_ = nullptr;
    std::unique_ptr<NAudioPlugin> plugin_;
    float sampleRate_ = 44100.0f;
    int32_t blockSize_ = 1024;
    // The last chunk handed to the host.
    std::vector<uint8_t> chunk_;
    double lastSongPosition_ = 0.0;
    std::unique_ptr<MidiQueue> midi_;
    // Threads passing a change of the plug-in on to the host; a setParameter from one of them is the
    // host's echo and is ignored. A slot per thread, so that a change sent from one thread never
    // hides a host's change arriving on another.
    static constexpr int32_t SendingSlots = 8;
    std::atomic<uint32_t> sendingThreads_[SendingSlots] = {};
    std::unique_ptr<NEditor> editor_;
    float* groupedInputs_[NAudioPlugin::MaxPositions] = {};
    float* groupedOutputs_[NAudioPlugin::MaxPositions] = {};
};

}  // namespace Vst2

// The adapter around a new plug-in object (CreatePluginObject), or null; failures are caught ("VST
// Plugin main") and reported as "Error creating Vst plugin object.".
Vst2::NAudioPluginVSTAdapter* CreateVstPlugin(Vst2HostCallback host) noexcept;

extern "C" {
// The exported VST2 entry (also exported as "main"): asks the host's version (an answer of 0 is a
// host too old to talk to: null), creates the adapter and answers its effect record; null on any
// failure or without a host callback.
Vst2Effect* VSTPluginMain(Vst2HostCallback host);
}
