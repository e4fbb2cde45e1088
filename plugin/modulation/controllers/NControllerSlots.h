#pragma once
// The MIDI controller slots (NController: one controller, aftertouch, pitch
// bend or note velocity mapped onto one parameter) and the note controller
// slots (NNoteController: notes mapped onto one parameter), their stored
// form, their host parameters and the MIDI handling that reads them.
//
// Threads: the audio thread reads the slots while handling MIDI, the GUI
// thread writes them (settings window, host parameters, loading). A change of
// several fields at once (learning, a parameter choice, a load, a preset) goes
// through EditController / EditNote: the fields the MIDI handling reads are
// published under the slot's sequence counter, and the MIDI handling reads a
// slot whole (ReadController / ReadNote) or leaves it out of that message. No
// lock the audio thread could wait on guards them; the MIDI handling
// allocates nothing. Single fields (a value control) are still written alone.

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/threads/NLock.h"

#include "plugin/parameters/NParameterInfo.h"
#include "plugin/modulation/NHostParameterPlan.h"
#include "streams/NStorage.h"

class NModulationHost;

// What the MIDI handling reads of a controller slot, taken whole.
struct NControllerView {
    bool on = false;
    bool invert = false;
    int32_t channel = 0;
    int32_t controller = 0;
    int32_t parameterIndex = 0;
    int32_t rangeMode = 0;
    double value = 0.0;
    double maxValue = 0.0;
    double range = 0.0;

    // Whether a message of channel (1..16) and source reaches the slot.
    bool Accepts(int32_t messageChannel, int32_t source) const noexcept;
    // The parameter value for a controller value 0..1.
    double Map(double v) const noexcept;
};

// What the MIDI handling reads of a note controller slot, taken whole.
struct NNoteControllerView {
    bool on = false;
    int32_t channel = 0;
    int32_t note = 0;
    int32_t mode = 0;
    int32_t parameterIndex = 0;
    double low = 0.0;
    double high = 0.0;
};

class NController {
public:
    static constexpr int32_t Aftertouch = 128;
    static constexpr int32_t PitchBend = 129;
    static constexpr int32_t Velocity = 130;        // note-on and note-off
    static constexpr int32_t VelocityNoteOn = 131;  // note-on only
    static constexpr int32_t LastSource = 131;

    // Off, every channel, controller 1, "Interval" from 0 to 1, not inverted.
    NController();

    // Reads or writes the slot's attributes. Defaults of missing keys differ
    // from the construction state: MaxValue 0 and range mode 2 ("Up only").
    // Channel, controller and range mode are clamped into their tables.
    void Store(const NStorage& storage);
    // Whether a message of channel (1..16) and source reaches the slot.
    bool Accepts(int32_t messageChannel, int32_t source) const noexcept;
    // The parameter value for a controller value 0..1.
    double Map(double v) const noexcept;
    // The fields the MIDI handling reads (plain reads: the writing thread's view).
    NControllerView View() const noexcept;

    NParameterInfo enabled;  // "Enabled"
    int32_t parameterIndex = 0;
    NString parameterID;
    NParameterInfo value;     // "Value"
    NParameterInfo maxValue;  // "MaxValue"
    NParameterInfo range;     // "Range"
    int32_t rangeMode = 4;    // NRangeMode
    NParameterInfo invert;    // "Invert"
    int32_t channel = 0;      // 0 every channel, else 1..16
    int32_t controller = 1;   // 0..127, or a source above
    NModulationHost* plugin = nullptr;
};

class NNoteController {
public:
    // Off, every channel, "Logarithmic" from 0 to 1, note 48.
    NNoteController();

    // Reads or writes the slot's attributes ("Logarithmic" of older documents
    // overrides "Mode" on reading); channel, note and mode clamped.
    void Store(const NStorage& storage);
    // The fields the MIDI handling reads (plain reads: the writing thread's view).
    NNoteControllerView View() const noexcept;

    NParameterInfo enabled;   // "Enabled"
    NParameterInfo value;     // "Value": the lowest position, the "off" value
    NParameterInfo maxValue;  // "MaxValue": the highest position, the "on" value
    int32_t parameterIndex = 0;
    NString parameterID;
    int32_t mode = 1;  // NNoteControllerMode
    NModulationHost* plugin = nullptr;
    int32_t channel = 0;  // 0 every channel, else 1..16
    int32_t note = 48;
};

// The adapter's 32 + 32 slots with the two switches that gate them.
class NControllerSlots {
public:
    static constexpr int32_t Count = 32;

    // Every slot's plug-in pointer set to host.
    explicit NControllerSlots(NModulationHost* host = nullptr);
    NControllerSlots(const NControllerSlots&) = delete;
    NControllerSlots& operator=(const NControllerSlots&) = delete;

    // Any thread but the audio thread: changes slot i (0..Count-1) as a whole. edit works on a copy of
    // the slot; the copy's target, switches, values, channel, source or note and mode are then published
    // together (writers take turns to publish; the edit itself runs outside that turn, so it may look
    // parameters up). The audio thread never waits for a writer.
    template <class Edit>
    void EditController(int32_t i, Edit&& edit);
    template <class Edit>
    void EditNote(int32_t i, Edit&& edit);
    // Audio thread: slot i as last published, whole. False (out left as it was) while an edit of the
    // slot is being published: the message passes that slot by.
    bool ReadController(int32_t i, NControllerView& out) const noexcept;
    bool ReadNote(int32_t i, NNoteControllerView& out) const noexcept;

    // Audio thread. A controller message: channel 1..16, source 0..131 and value 0..1.
    void ProcessController(int32_t channel, int32_t source, double v);
    // A note message: ProcessVelocity, then ProcessNoteControllers without bend.
    void ProcessNote(int32_t channel, int32_t note, double velocity, bool on);
    // The velocity of a note message offered to the controller slots: source
    // 130 for note-ons and note-offs, 131 for note-ons only.
    void ProcessVelocity(int32_t channel, double velocity, bool on);
    // The note controllers (while enabled): counts held notes, then each
    // enabled slot of the channel by its mode. Linear and Logarithmic slots
    // place the note's frequency (note 60 = TuningReference Hz, bent by bend
    // semitones) between 20 Hz and 20 kHz and remember the note.
    void ProcessNoteControllers(int32_t channel, int32_t note, bool on, double bend);
    // A pitch bend while notes are held: the Linear and Logarithmic slots of
    // the channel follow the last note at the new bend.
    void RetuneNoteControllers(int32_t channel, double bend);
    // The frequency of note 60.
    static constexpr double TuningReference = 523.2511306011972;

    // The "Controllers" and "NoteControllers" elements: every slot is written
    // with its switch; a slot missing on reading is switched off and keeps the rest.
    // Also known as NAudioEffectPluginToAudioPluginAdapter::StoreControllers.
    void StoreControllers(const NStorage& storage);
    // Looks every slot's ID up again (approximately) and rewrites index and ID.
    void RefreshTargets();
    // Prefixes the descriptions' names ("Controller 7 Value", "Note
    // controller 7 MaxValue") and lists the 256 host parameters. Call once.
    void PlanHostParameters(std::vector<NHostParameterPlan>& plan);

    // Destroyed with the slots, the last one first (also known as DestroyMIDIControllers and
    // DestroyNoteControllers).
    NController controllers[Count];
    NNoteController notes[Count];
    bool controllersEnabled = false;      // "ControllersEnabled"
    bool noteControllersEnabled = false;  // "NoteControllersEnabled"
    // Notes held while the note controllers are enabled (may go below 0 on
    // a note-off without its note-on), and the last note that set a Linear
    // or Logarithmic slot.
    int32_t heldNotes = 0;
    int8_t lastNote = 0;

private:
    // One walk over the slots in slot order: each enabled slot of the channel whose source is either
    // one sets its target.
    void ProcessSources(int32_t channel, int32_t source, int32_t otherSource, double v);
    void PublishController(int32_t i, const NController& from) noexcept;
    void PublishNote(int32_t i, const NNoteController& from) noexcept;

    // Odd while a slot's fields are being published.
    std::atomic<uint32_t> controllerSequence_[Count] = {};
    std::atomic<uint32_t> noteSequence_[Count] = {};
    // Publishers one at a time: a sequence counter has a single writer.
    NLock publishing_;
};

template <class Edit>
void NControllerSlots::EditController(int32_t i, Edit&& edit) {
    if (i < 0 || i >= Count) return;
    NController copy = controllers[i];
    edit(copy);
    PublishController(i, copy);
}

template <class Edit>
void NControllerSlots::EditNote(int32_t i, Edit&& edit) {
    if (i < 0 || i >= Count) return;
    NNoteController copy = notes[i];
    edit(copy);
    PublishNote(i, copy);
}
