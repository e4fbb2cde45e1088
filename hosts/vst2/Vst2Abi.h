#pragma once
// The VST2 binary interface as the hosts and plug-ins of this library see it: the effect record, the
// dispatcher and host-callback opcodes, the event, time-information, rectangle and pin records.
//
// Records are laid out as the hosts lay them out in memory (they are shared by address, not streamed);
// the static_asserts below pin every offset on x86-64 and on i686. Names are ours.

#include <cstddef>
#include <cstdint>

struct Vst2Effect;

// The host's callback: (effect or null, opcode, index, value, pointer, option) → answer.
using Vst2HostCallback = intptr_t (*)(Vst2Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                      float opt);
using Vst2DispatcherFunction = intptr_t (*)(Vst2Effect* effect, int32_t opcode, int32_t index, intptr_t value,
                                            void* ptr, float opt);
using Vst2ProcessFunction = void (*)(Vst2Effect* effect, float** inputs, float** outputs, int32_t frames);
using Vst2ProcessDoubleFunction = void (*)(Vst2Effect* effect, double** inputs, double** outputs, int32_t frames);
using Vst2SetParameterFunction = void (*)(Vst2Effect* effect, int32_t index, float value);
using Vst2GetParameterFunction = float (*)(Vst2Effect* effect, int32_t index);
// The exported entry (`VSTPluginMain`, and the same function as `main`).
using Vst2EntryFunction = Vst2Effect* (*)(Vst2HostCallback host);

// 'V' 's' 't' 'P' packed big-endian into an int32, as every four-character identifier is.
constexpr int32_t Vst2FourCC(char a, char b, char c, char d) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(d)));
}
constexpr int32_t Vst2Magic = Vst2FourCC('V', 's', 't', 'P');
// The interface version a plug-in reports (opcode GetVstVersion) and a host answers (HostVersion).
constexpr int32_t Vst2Version = 2400;

// The effect record the plug-in fills and the host calls through.
struct Vst2Effect {
    int32_t magic;  // Vst2Magic
    Vst2DispatcherFunction dispatcher;
    Vst2ProcessFunction process;  // accumulating form, deprecated: set it to processReplacing
    Vst2SetParameterFunction setParameter;
    Vst2GetParameterFunction getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;  // Vst2Flag...
    intptr_t reserved1;
    intptr_t reserved2;
    int32_t initialDelay;  // latency in samples
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;  // the plug-in's own pointer
    void* user;    // the host's pointer
    int32_t uniqueId;
    int32_t version;
    Vst2ProcessFunction processReplacing;
    Vst2ProcessDoubleFunction processDoubleReplacing;
    char future[56];
};

enum Vst2Flag : int32_t {
    Vst2FlagHasEditor = 1 << 0,
    Vst2FlagCanReplacing = 1 << 4,
    Vst2FlagProgramChunks = 1 << 5,
    Vst2FlagIsSynth = 1 << 8,
    Vst2FlagNoSoundInStop = 1 << 9,
    Vst2FlagCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes (host → plug-in).
enum Vst2Opcode : int32_t {
    Vst2Open = 0,
    Vst2Close = 1,
    Vst2SetProgram = 2,  // value
    Vst2GetProgram = 3,
    Vst2SetProgramName = 4,  // ptr
    Vst2GetProgramName = 5,  // ptr, Vst2ProgramNameSize
    Vst2GetParamLabel = 6,   // index, ptr (nominally Vst2ParamStringSize)
    Vst2GetParamDisplay = 7,
    Vst2GetParamName = 8,
    Vst2SetSampleRate = 10,  // opt
    Vst2SetBlockSize = 11,   // value
    Vst2MainsChanged = 12,   // value 0 suspend, 1 resume
    Vst2EditGetRect = 13,    // ptr: Vst2Rect**
    Vst2EditOpen = 14,       // ptr: parent window
    Vst2EditClose = 15,
    Vst2EditIdle = 19,
    Vst2Identify = 22,
    Vst2GetChunk = 23,       // index 0 bank, 1 program; ptr: void** out; returns the size
    Vst2SetChunk = 24,       // index, value = size, ptr = data
    Vst2ProcessEvents = 25,  // ptr: Vst2Events*
    Vst2CanBeAutomated = 26,
    Vst2String2Parameter = 27,  // index, ptr: the typed text (null: can the parameter read one?)
    Vst2GetProgramNameIndexed = 29,
    Vst2GetInputProperties = 33,  // index, ptr: Vst2PinProperties*
    Vst2GetOutputProperties = 34,
    Vst2GetPlugCategory = 35,
    Vst2SetSpeakerArrangement = 42,  // value = input arrangement*, ptr = output arrangement*
    Vst2SetBypass = 44,
    Vst2GetEffectName = 45,    // ptr, Vst2NameSize
    Vst2GetVendorString = 47,  // ptr, Vst2NameSize
    Vst2GetProductString = 48,
    Vst2GetVendorVersion = 49,
    Vst2VendorSpecific = 50,
    Vst2CanDo = 51,  // ptr: text → 1 yes, 0 unknown, -1 no
    Vst2GetTailSize = 52,
    Vst2Idle = 53,
    Vst2GetParameterProperties = 56,
    Vst2GetVstVersion = 58,
    Vst2EditKeyDown = 59,
    Vst2EditKeyUp = 60,
    Vst2SetEditKnobMode = 61,
    Vst2BeginSetProgram = 67,
    Vst2EndSetProgram = 68,
    Vst2GetSpeakerArrangement = 69,
    Vst2ShellGetNextPlugin = 70,
    Vst2StartProcess = 71,
    Vst2StopProcess = 72,
    Vst2SetTotalSampleToProcess = 73,
    Vst2SetPanLaw = 74,
    Vst2BeginLoadBank = 75,
    Vst2BeginLoadProgram = 76,
    Vst2SetProcessPrecision = 77,  // value 0 single, 1 double
    Vst2GetNumMidiInputChannels = 78,
    Vst2GetNumMidiOutputChannels = 79,
};

// Host-callback opcodes (plug-in → host).
enum Vst2HostOpcode : int32_t {
    Vst2HostAutomate = 0,  // index, opt
    Vst2HostVersion = 1,   // → Vst2Version
    Vst2HostCurrentId = 2,
    Vst2HostIdle = 3,
    Vst2HostWantMidi = 6,
    Vst2HostGetTime = 7,  // value = mask of Vst2Time... → Vst2TimeInfo*
    Vst2HostProcessEvents = 8,
    Vst2HostIoChanged = 13,
    Vst2HostNeedIdle = 14,
    Vst2HostSizeWindow = 15,  // index = width, value = height
    Vst2HostGetSampleRate = 16,
    Vst2HostGetBlockSize = 17,
    Vst2HostGetInputLatency = 18,
    Vst2HostGetOutputLatency = 19,
    Vst2HostGetCurrentProcessLevel = 23,  // 0 unknown, 2 real time, 4 offline
    Vst2HostGetAutomationState = 24,
    Vst2HostGetVendorString = 32,
    Vst2HostGetProductString = 33,
    Vst2HostGetVendorVersion = 34,
    Vst2HostCanDo = 37,
    Vst2HostGetLanguage = 38,
    Vst2HostGetDirectory = 41,
    Vst2HostUpdateDisplay = 42,
    Vst2HostBeginEdit = 43,  // index
    Vst2HostEndEdit = 44,
};

// Buffer sizes of the text opcodes, NUL included. Public descriptions disagree (parameter texts 8 or
// 32, program names 24 or 25); these are the narrower ones. The 8 bytes of a parameter text are a
// nominal size only: hosts hand 64 to 256 bytes, and plug-ins write longer parameter names and texts
// into them (the adapter's limits are its own).
constexpr int32_t Vst2ParamStringSize = 8;
constexpr int32_t Vst2ProgramNameSize = 24;
constexpr int32_t Vst2NameSize = 64;

enum Vst2PlugCategory : int32_t {
    Vst2CategoryUnknown = 0,
    Vst2CategoryEffect = 1,
    Vst2CategorySynth = 2,
    Vst2CategoryAnalysis = 3,
    Vst2CategoryMastering = 4,
    Vst2CategorySpacializer = 5,
    Vst2CategoryRoomFx = 6,
    Vst2CategorySurroundFx = 7,
    Vst2CategoryRestoration = 8,
    Vst2CategoryOffline = 9,
    Vst2CategoryShell = 10,
    Vst2CategoryGenerator = 11,
};

enum Vst2EventType : int32_t {
    Vst2EventMidi = 1,
    Vst2EventSysex = 6,
};
constexpr int32_t Vst2EventFlagRealtime = 1;

// The common head of every event.
struct Vst2Event {
    int32_t type;
    int32_t byteSize;  // size of the whole event record in bytes
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

struct Vst2MidiEvent {
    int32_t type;  // Vst2EventMidi
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    uint8_t midiData[4];
    int8_t detune;
    uint8_t noteOffVelocity;
    uint8_t reserved1;
    uint8_t reserved2;
};

struct Vst2SysexEvent {
    int32_t type;  // Vst2EventSysex
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t dumpBytes;
    int32_t reserved1;
    intptr_t reserved2;
    char* sysexDump;
    intptr_t reserved3;
};

// The array a host hands to Vst2ProcessEvents. The records are variable-length on the host's side:
// `events` is declared with two entries and really holds `count`.
struct Vst2Events {
    int32_t count;
    intptr_t reserved;
    Vst2Event* events[2];
};

enum Vst2TimeFlag : int32_t {
    Vst2TimeTransportChanged = 1,
    Vst2TimeTransportPlaying = 2,
    Vst2TimeCycleActive = 4,
    Vst2TimeRecording = 8,
    Vst2TimeAutomationWriting = 1 << 6,
    Vst2TimeAutomationReading = 1 << 7,
    Vst2TimeNanosValid = 1 << 8,
    Vst2TimePpqPosValid = 1 << 9,
    Vst2TimeTempoValid = 1 << 10,
    Vst2TimeBarsValid = 1 << 11,
    Vst2TimeCyclePosValid = 1 << 12,
    Vst2TimeTimeSigValid = 1 << 13,
    Vst2TimeSmpteValid = 1 << 14,
    Vst2TimeClockValid = 1 << 15,
};

struct Vst2TimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;  // Vst2Time...
};

// The editor rectangle; note the order top, left, bottom, right.
struct Vst2Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

enum Vst2PinFlag : int32_t {
    Vst2PinIsActive = 1,
    Vst2PinIsStereo = 2,
    Vst2PinUseSpeaker = 4,
};

struct Vst2PinProperties {
    char label[64];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[8];
    char future[48];
};

// The head of a speaker arrangement (Vst2SetSpeakerArrangement): the arrangement type, then the
// channel count. The per-speaker records that follow are not read here.
struct Vst2SpeakerArrangementHead {
    int32_t type;
    int32_t numChannels;
};

// Pin arrangement types the adapters report.
enum Vst2ArrangementType : int32_t {
    Vst2ArrangementMono = 0,
    Vst2ArrangementStereo = 1,
    Vst2Arrangement80Music = 25,
};

// -------------------------------------------------------------------------------------------------
// The layouts, pinned for both processors the library is built for.

constexpr bool Vst2Is64 = sizeof(void*) == 8;
constexpr bool Vst2Is32 = sizeof(void*) == 4;

static_assert(Vst2Is64 || Vst2Is32, "the VST2 layouts are pinned for 32-bit and 64-bit processors only");
static_assert(sizeof(Vst2Effect) == (Vst2Is64 ? 192 : 144));
static_assert(offsetof(Vst2Effect, dispatcher) == (Vst2Is64 ? 8 : 4));
static_assert(offsetof(Vst2Effect, process) == (Vst2Is64 ? 16 : 8));
static_assert(offsetof(Vst2Effect, setParameter) == (Vst2Is64 ? 24 : 12));
static_assert(offsetof(Vst2Effect, getParameter) == (Vst2Is64 ? 32 : 16));
static_assert(offsetof(Vst2Effect, numPrograms) == (Vst2Is64 ? 40 : 20));
static_assert(offsetof(Vst2Effect, numParams) == (Vst2Is64 ? 44 : 24));
static_assert(offsetof(Vst2Effect, numInputs) == (Vst2Is64 ? 48 : 28));
static_assert(offsetof(Vst2Effect, numOutputs) == (Vst2Is64 ? 52 : 32));
static_assert(offsetof(Vst2Effect, flags) == (Vst2Is64 ? 56 : 36));
static_assert(offsetof(Vst2Effect, reserved1) == (Vst2Is64 ? 64 : 40));
static_assert(offsetof(Vst2Effect, reserved2) == (Vst2Is64 ? 72 : 44));
static_assert(offsetof(Vst2Effect, initialDelay) == (Vst2Is64 ? 80 : 48));
static_assert(offsetof(Vst2Effect, realQualities) == (Vst2Is64 ? 84 : 52));
static_assert(offsetof(Vst2Effect, offQualities) == (Vst2Is64 ? 88 : 56));
static_assert(offsetof(Vst2Effect, ioRatio) == (Vst2Is64 ? 92 : 60));
static_assert(offsetof(Vst2Effect, object) == (Vst2Is64 ? 96 : 64));
static_assert(offsetof(Vst2Effect, user) == (Vst2Is64 ? 104 : 68));
static_assert(offsetof(Vst2Effect, uniqueId) == (Vst2Is64 ? 112 : 72));
static_assert(offsetof(Vst2Effect, version) == (Vst2Is64 ? 116 : 76));
static_assert(offsetof(Vst2Effect, processReplacing) == (Vst2Is64 ? 120 : 80));
static_assert(offsetof(Vst2Effect, processDoubleReplacing) == (Vst2Is64 ? 128 : 84));
static_assert(offsetof(Vst2Effect, future) == (Vst2Is64 ? 136 : 88));

static_assert(offsetof(Vst2Events, reserved) == (Vst2Is64 ? 8 : 4));
static_assert(offsetof(Vst2Events, events) == (Vst2Is64 ? 16 : 8));
static_assert(sizeof(Vst2Event) == 32);
static_assert(sizeof(Vst2MidiEvent) == 32);
static_assert(offsetof(Vst2MidiEvent, noteLength) == 16);
static_assert(offsetof(Vst2MidiEvent, noteOffset) == 20);
static_assert(offsetof(Vst2MidiEvent, midiData) == 24);
static_assert(offsetof(Vst2MidiEvent, detune) == 28);
static_assert(offsetof(Vst2MidiEvent, noteOffVelocity) == 29);
static_assert(sizeof(Vst2SysexEvent) == (Vst2Is64 ? 48 : 36));
static_assert(offsetof(Vst2SysexEvent, dumpBytes) == 16);
static_assert(offsetof(Vst2SysexEvent, reserved2) == 24);
static_assert(offsetof(Vst2SysexEvent, sysexDump) == (Vst2Is64 ? 32 : 28));

static_assert(sizeof(Vst2TimeInfo) == 88);
static_assert(offsetof(Vst2TimeInfo, ppqPos) == 24);
static_assert(offsetof(Vst2TimeInfo, tempo) == 32);
static_assert(offsetof(Vst2TimeInfo, cycleEndPos) == 56);
static_assert(offsetof(Vst2TimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(Vst2TimeInfo, samplesToNextClock) == 80);
static_assert(offsetof(Vst2TimeInfo, flags) == 84);

static_assert(sizeof(Vst2Rect) == 8);
static_assert(sizeof(Vst2PinProperties) == 128);
static_assert(offsetof(Vst2PinProperties, flags) == 64);
static_assert(offsetof(Vst2PinProperties, arrangementType) == 68);
static_assert(offsetof(Vst2PinProperties, shortLabel) == 72);
static_assert(offsetof(Vst2SpeakerArrangementHead, numChannels) == 4);
static_assert(Vst2Magic == 0x56737450);
