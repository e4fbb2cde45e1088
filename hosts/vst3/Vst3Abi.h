#pragma once
// The VST3 binary interface as the hosts and plug-ins of this library see it: interface identifiers,
// result codes, the records passed by address, and the interfaces as classes whose table of virtual
// operations is the interface's call table (no virtual destructor, single inheritance, slots in
// declaration order). Names are ours.
//
// Two things differ between Windows and the other systems, both chosen by the build through
// QD_VST3_COM_LAYOUT (1 on Windows): the byte order of identifiers and the values of result codes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr bool Vst3ComLayout = QD_VST3_COM_LAYOUT != 0;

using Vst3Result = int32_t;
using Vst3Bool = uint8_t;
using Vst3ParamId = uint32_t;
using Vst3ParamValue = double;
using Vst3Speakers = uint64_t;
using Vst3Char = char16_t;
using Vst3String128 = Vst3Char[128];

constexpr Vst3Result Vst3ResultOk = 0;
constexpr Vst3Result Vst3ResultFalse = 1;
constexpr Vst3Result Vst3NoInterface = Vst3ComLayout ? static_cast<int32_t>(0x80004002u) : -1;
constexpr Vst3Result Vst3InvalidArgument = Vst3ComLayout ? static_cast<int32_t>(0x80070057u) : 2;
constexpr Vst3Result Vst3NotImplemented = Vst3ComLayout ? static_cast<int32_t>(0x80004001u) : 3;
constexpr Vst3Result Vst3InternalError = Vst3ComLayout ? static_cast<int32_t>(0x80004005u) : 4;
constexpr Vst3Result Vst3NotInitialized = Vst3ComLayout ? static_cast<int32_t>(0x8000FFFFu) : 5;
constexpr Vst3Result Vst3OutOfMemory = Vst3ComLayout ? static_cast<int32_t>(0x8007000Eu) : 6;

// A 16-byte class or interface identifier in the system's byte order.
struct Vst3Tuid {
    char bytes[16];

    bool operator==(const Vst3Tuid& other) const noexcept { return std::memcmp(bytes, other.bytes, 16) == 0; }
    // Whether the 16 bytes at `other` (a pointer a caller handed over; null never matches) are this one.
    bool Matches(const void* other) const noexcept { return other != nullptr && std::memcmp(bytes, other, 16) == 0; }
};

// The identifier written as four 32-bit words. Elsewhere all four words are stored big-endian; in the
// COM layout word 1 is little-endian, word 2's two 16-bit halves are each little-endian (high half
// first), and words 3 and 4 are big-endian.
constexpr Vst3Tuid Vst3MakeTuidIn(bool comLayout, uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
    Vst3Tuid t{};
    auto put = [&t](int at, uint32_t word, bool little) {
        for (int i = 0; i < 4; ++i) {
            const int shift = little ? 8 * i : 24 - 8 * i;
            t.bytes[at + i] = static_cast<char>((word >> shift) & 0xFF);
        }
    };
    if (comLayout) {
        put(0, w1, true);
        t.bytes[4] = static_cast<char>((w2 >> 16) & 0xFF);
        t.bytes[5] = static_cast<char>((w2 >> 24) & 0xFF);
        t.bytes[6] = static_cast<char>(w2 & 0xFF);
        t.bytes[7] = static_cast<char>((w2 >> 8) & 0xFF);
    } else {
        put(0, w1, false);
        put(4, w2, false);
    }
    put(8, w3, false);
    put(12, w4, false);
    return t;
}

// The same in this system's layout.
constexpr Vst3Tuid Vst3MakeTuid(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
    return Vst3MakeTuidIn(Vst3ComLayout, w1, w2, w3, w4);
}

// -------------------------------------------------------------------------------------------------
// Records.

enum Vst3MediaType : int32_t { Vst3MediaAudio = 0, Vst3MediaEvent = 1 };
enum Vst3Direction : int32_t { Vst3DirectionInput = 0, Vst3DirectionOutput = 1 };
enum Vst3BusType : int32_t { Vst3BusMain = 0, Vst3BusAux = 1 };
enum Vst3SampleSize : int32_t { Vst3Sample32 = 0, Vst3Sample64 = 1 };
enum Vst3ProcessMode : int32_t { Vst3ModeRealtime = 0, Vst3ModePrefetch = 1, Vst3ModeOffline = 2 };

constexpr Vst3Speakers Vst3SpeakerL = 1u << 0;
constexpr Vst3Speakers Vst3SpeakerR = 1u << 1;
constexpr Vst3Speakers Vst3SpeakerC = 1u << 2;
constexpr Vst3Speakers Vst3SpeakerM = 1u << 19;
constexpr Vst3Speakers Vst3ArrangementEmpty = 0;
constexpr Vst3Speakers Vst3ArrangementMono = Vst3SpeakerM;
constexpr Vst3Speakers Vst3ArrangementStereo = Vst3SpeakerL | Vst3SpeakerR;

constexpr uint32_t Vst3NoTail = 0;
constexpr uint32_t Vst3InfiniteTail = 0xFFFFFFFFu;
constexpr int32_t Vst3ManyInstances = 0x7FFFFFFF;
constexpr uint32_t Vst3BusDefaultActive = 1;
constexpr uint32_t Vst3ClassDistributable = 1;
constexpr uint32_t Vst3ClassSimpleModeSupported = 2;

enum Vst3FactoryFlag : int32_t {
    Vst3FactoryClassesDiscardable = 1,
    Vst3FactoryComponentNonDiscardable = 8,
    Vst3FactoryUnicode = 16,
};

enum Vst3ParameterFlag : int32_t {
    Vst3ParamCanAutomate = 1,
    Vst3ParamReadOnly = 2,
    Vst3ParamWrapAround = 4,
    Vst3ParamIsList = 8,
    Vst3ParamHidden = 16,
    Vst3ParamProgramChange = 1 << 15,
    Vst3ParamIsBypass = 1 << 16,
};

enum Vst3RestartFlag : int32_t {
    Vst3RestartReloadComponent = 1,
    Vst3RestartIoChanged = 2,
    Vst3RestartParamValuesChanged = 4,
    Vst3RestartLatencyChanged = 8,
    Vst3RestartParamTitlesChanged = 16,
};

enum Vst3ContextState : uint32_t {
    Vst3ContextPlaying = 1u << 1,
    Vst3ContextCycleActive = 1u << 2,
    Vst3ContextRecording = 1u << 3,
    Vst3ContextProjectTimeMusicValid = 1u << 9,
    Vst3ContextTempoValid = 1u << 10,
    Vst3ContextBarPositionValid = 1u << 11,
    Vst3ContextCycleValid = 1u << 12,
    Vst3ContextTimeSigValid = 1u << 13,
};

enum Vst3SeekMode : int32_t { Vst3SeekSet = 0, Vst3SeekCurrent = 1, Vst3SeekEnd = 2 };

constexpr const char* Vst3CategoryAudioModule = "Audio Module Class";
constexpr const char* Vst3CategoryController = "Component Controller Class";

struct Vst3FactoryInfo {
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;  // Vst3Factory...
};

struct Vst3ClassInfo {
    Vst3Tuid cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};

struct Vst3ClassInfo2 {
    Vst3Tuid cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

struct Vst3ClassInfoW {
    Vst3Tuid cid;
    int32_t cardinality;
    char category[32];
    Vst3Char name[64];
    uint32_t classFlags;
    char subCategories[128];
    Vst3Char vendor[64];
    Vst3Char version[64];
    Vst3Char sdkVersion[64];
};

struct Vst3BusInfo {
    int32_t mediaType;
    int32_t direction;
    int32_t channelCount;
    Vst3String128 name;
    int32_t busType;
    uint32_t flags;  // Vst3BusDefaultActive
};

struct Vst3RoutingInfo {
    int32_t mediaType;
    int32_t busIndex;
    int32_t channel;
};

struct Vst3ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    double sampleRate;
};

struct Vst3AudioBusBuffers {
    int32_t numChannels;
    uint64_t silenceFlags;
    union {
        float** channels32;
        double** channels64;
    };
};

struct Vst3ParameterInfo {
    Vst3ParamId id;
    Vst3String128 title;
    Vst3String128 shortTitle;
    Vst3String128 units;
    int32_t stepCount;
    Vst3ParamValue defaultNormalizedValue;
    int32_t unitId;
    int32_t flags;  // Vst3Param...
};

enum Vst3EventType : uint16_t {
    Vst3EventNoteOn = 0,
    Vst3EventNoteOff = 1,
    Vst3EventData = 2,
    Vst3EventPolyPressure = 3,
};
constexpr uint16_t Vst3EventIsLive = 1;

struct Vst3NoteOnEvent {
    int16_t channel;
    int16_t pitch;
    float tuning;
    float velocity;
    int32_t length;
    int32_t noteId;
};

struct Vst3NoteOffEvent {
    int16_t channel;
    int16_t pitch;
    float velocity;
    int32_t noteId;
    float tuning;
};

struct Vst3PolyPressureEvent {
    int16_t channel;
    int16_t pitch;
    float pressure;
    int32_t noteId;
};

struct Vst3DataEvent {
    uint32_t size;
    uint32_t type;  // 0: MIDI system exclusive
    const uint8_t* bytes;
};

struct Vst3Event {
    int32_t busIndex;
    int32_t sampleOffset;
    double ppqPosition;
    uint16_t flags;  // Vst3EventIsLive
    uint16_t type;   // Vst3EventType
    union {
        Vst3NoteOnEvent noteOn;
        Vst3NoteOffEvent noteOff;
        Vst3DataEvent data;
        Vst3PolyPressureEvent polyPressure;
    };
};

struct Vst3Chord {
    uint8_t keyNote;
    uint8_t rootNote;
    int16_t chordMask;
};

struct Vst3FrameRate {
    uint32_t framesPerSecond;
    uint32_t flags;
};

struct Vst3ProcessContext {
    uint32_t state;  // Vst3Context...
    double sampleRate;
    int64_t projectTimeSamples;
    int64_t systemTime;
    int64_t continuousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    Vst3Chord chord;
    int32_t smpteOffsetSubframes;
    Vst3FrameRate frameRate;
    int32_t samplesToNextClock;
};

class Vst3ParameterChanges;
class Vst3EventList;

struct Vst3ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    Vst3AudioBusBuffers* inputs;
    Vst3AudioBusBuffers* outputs;
    Vst3ParameterChanges* inputParameterChanges;
    Vst3ParameterChanges* outputParameterChanges;  // may be null
    Vst3EventList* inputEvents;
    Vst3EventList* outputEvents;
    Vst3ProcessContext* processContext;
};

// -------------------------------------------------------------------------------------------------
// Interfaces. Each names its identifier as `Iid`.

class Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
    virtual Vst3Result queryInterface(const char* iid, void** object) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;
};

class Vst3PluginBase : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
    virtual Vst3Result initialize(Vst3Unknown* context) = 0;
    virtual Vst3Result terminate() = 0;
};

class Vst3PluginFactory : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
    virtual Vst3Result getFactoryInfo(Vst3FactoryInfo* info) = 0;
    virtual int32_t countClasses() = 0;
    virtual Vst3Result getClassInfo(int32_t index, Vst3ClassInfo* info) = 0;
    virtual Vst3Result createInstance(const char* cid, const char* iid, void** object) = 0;
};

class Vst3PluginFactory2 : public Vst3PluginFactory {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    virtual Vst3Result getClassInfo2(int32_t index, Vst3ClassInfo2* info) = 0;
};

class Vst3PluginFactory3 : public Vst3PluginFactory2 {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
    virtual Vst3Result getClassInfoUnicode(int32_t index, Vst3ClassInfoW* info) = 0;
    virtual Vst3Result setHostContext(Vst3Unknown* context) = 0;
};

class Vst3BStream : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    virtual Vst3Result read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual Vst3Result write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    virtual Vst3Result seek(int64_t position, int32_t mode, int64_t* result) = 0;
    virtual Vst3Result tell(int64_t* position) = 0;
};

class Vst3Component : public Vst3PluginBase {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    virtual Vst3Result getControllerClassId(char* classId) = 0;
    virtual Vst3Result setIoMode(int32_t mode) = 0;
    virtual int32_t getBusCount(int32_t mediaType, int32_t direction) = 0;
    virtual Vst3Result getBusInfo(int32_t mediaType, int32_t direction, int32_t index, Vst3BusInfo& bus) = 0;
    virtual Vst3Result getRoutingInfo(Vst3RoutingInfo& input, Vst3RoutingInfo& output) = 0;
    virtual Vst3Result activateBus(int32_t mediaType, int32_t direction, int32_t index, Vst3Bool state) = 0;
    virtual Vst3Result setActive(Vst3Bool state) = 0;
    virtual Vst3Result setState(Vst3BStream* state) = 0;
    virtual Vst3Result getState(Vst3BStream* state) = 0;
};

class Vst3AudioProcessor : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
    virtual Vst3Result setBusArrangements(Vst3Speakers* inputs, int32_t numIns, Vst3Speakers* outputs,
                                          int32_t numOuts) = 0;
    virtual Vst3Result getBusArrangement(int32_t direction, int32_t index, Vst3Speakers& arrangement) = 0;
    virtual Vst3Result canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t getLatencySamples() = 0;
    virtual Vst3Result setupProcessing(Vst3ProcessSetup& setup) = 0;
    virtual Vst3Result setProcessing(Vst3Bool state) = 0;
    virtual Vst3Result process(Vst3ProcessData& data) = 0;
    virtual uint32_t getTailSamples() = 0;
};

class Vst3ComponentHandler : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
    virtual Vst3Result beginEdit(Vst3ParamId id) = 0;
    virtual Vst3Result performEdit(Vst3ParamId id, Vst3ParamValue valueNormalized) = 0;
    virtual Vst3Result endEdit(Vst3ParamId id) = 0;
    virtual Vst3Result restartComponent(int32_t flags) = 0;
};

class Vst3EditController : public Vst3PluginBase {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
    virtual Vst3Result setComponentState(Vst3BStream* state) = 0;
    virtual Vst3Result setState(Vst3BStream* state) = 0;
    virtual Vst3Result getState(Vst3BStream* state) = 0;
    virtual int32_t getParameterCount() = 0;
    virtual Vst3Result getParameterInfo(int32_t index, Vst3ParameterInfo& info) = 0;
    virtual Vst3Result getParamStringByValue(Vst3ParamId id, Vst3ParamValue valueNormalized, Vst3Char* string128) = 0;
    virtual Vst3Result getParamValueByString(Vst3ParamId id, Vst3Char* string, Vst3ParamValue& valueNormalized) = 0;
    virtual Vst3ParamValue normalizedParamToPlain(Vst3ParamId id, Vst3ParamValue valueNormalized) = 0;
    virtual Vst3ParamValue plainParamToNormalized(Vst3ParamId id, Vst3ParamValue plainValue) = 0;
    virtual Vst3ParamValue getParamNormalized(Vst3ParamId id) = 0;
    virtual Vst3Result setParamNormalized(Vst3ParamId id, Vst3ParamValue value) = 0;
    virtual Vst3Result setComponentHandler(Vst3ComponentHandler* handler) = 0;
    // Returns a view object or null; this library's views are not described here.
    virtual Vst3Unknown* createView(const char* name) = 0;
};

// An editor's rectangle in its parent: four int32 left, top, right, bottom (right and bottom exclusive).
struct Vst3ViewRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

class Vst3PlugFrame;

// A plug-in's editor view (createView's answer).
class Vst3PlugView : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
    virtual Vst3Result isPlatformTypeSupported(const char* type) = 0;
    virtual Vst3Result attached(void* parent, const char* type) = 0;
    virtual Vst3Result removed() = 0;
    virtual Vst3Result onWheel(float distance) = 0;
    virtual Vst3Result onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers) = 0;
    virtual Vst3Result onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers) = 0;
    virtual Vst3Result getSize(Vst3ViewRect* size) = 0;
    virtual Vst3Result onSize(Vst3ViewRect* newSize) = 0;
    virtual Vst3Result onFocus(Vst3Bool state) = 0;
    virtual Vst3Result setFrame(Vst3PlugFrame* frame) = 0;
    virtual Vst3Result canResize() = 0;
    virtual Vst3Result checkSizeConstraint(Vst3ViewRect* rect) = 0;
};

// The host's frame around a view.
class Vst3PlugFrame : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
    virtual Vst3Result resizeView(Vst3PlugView* view, Vst3ViewRect* newSize) = 0;
};

// The platform type of a Windows parent window.
constexpr const char* Vst3PlatformTypeHWND = "HWND";

class Vst3EditController2 : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
    virtual Vst3Result setKnobMode(int32_t mode) = 0;
    virtual Vst3Result openHelp(Vst3Bool onlyCheck) = 0;
    virtual Vst3Result openAboutBox(Vst3Bool onlyCheck) = 0;
};

// The host's question which parameter stands for a MIDI controller; it then sends the controller's
// messages as changes of that parameter.
class Vst3MidiMapping : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
    virtual Vst3Result getMidiControllerAssignment(int32_t busIndex, int16_t channel, int16_t controller,
                                                   Vst3ParamId& id) = 0;
};

// A unit (a group of parameters) and a program list as the unit interface describes them.
struct Vst3UnitInfo {
    int32_t id;
    int32_t parentUnitId;
    Vst3String128 name;
    int32_t programListId;
};
struct Vst3ProgramListInfo {
    int32_t id;
    Vst3String128 name;
    int32_t programCount;
};

// The edit controller's structure: units, program lists and their programs.
class Vst3UnitInfoInterface : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
    virtual int32_t getUnitCount() = 0;
    virtual Vst3Result getUnitInfo(int32_t unitIndex, Vst3UnitInfo& info) = 0;
    virtual int32_t getProgramListCount() = 0;
    virtual Vst3Result getProgramListInfo(int32_t listIndex, Vst3ProgramListInfo& info) = 0;
    virtual Vst3Result getProgramName(int32_t listId, int32_t programIndex, Vst3String128 name) = 0;
    virtual Vst3Result getProgramInfo(int32_t listId, int32_t programIndex, const char* attributeId,
                                      Vst3String128 attributeValue) = 0;
    virtual Vst3Result hasProgramPitchNames(int32_t listId, int32_t programIndex) = 0;
    virtual Vst3Result getProgramPitchName(int32_t listId, int32_t programIndex, int16_t midiPitch,
                                           Vst3String128 name) = 0;
    virtual int32_t getSelectedUnit() = 0;
    virtual Vst3Result selectUnit(int32_t unitId) = 0;
    virtual Vst3Result getUnitByBus(int32_t type, int32_t direction, int32_t busIndex, int32_t channel,
                                    int32_t& unitId) = 0;
    virtual Vst3Result setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, Vst3BStream* data) = 0;
};

class Vst3ParamValueQueue : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
    virtual Vst3ParamId getParameterId() = 0;
    virtual int32_t getPointCount() = 0;
    virtual Vst3Result getPoint(int32_t index, int32_t& sampleOffset, Vst3ParamValue& value) = 0;
    virtual Vst3Result addPoint(int32_t sampleOffset, Vst3ParamValue value, int32_t& index) = 0;
};

class Vst3ParameterChanges : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
    virtual int32_t getParameterCount() = 0;
    virtual Vst3ParamValueQueue* getParameterData(int32_t index) = 0;
    virtual Vst3ParamValueQueue* addParameterData(const Vst3ParamId& id, int32_t& index) = 0;
};

class Vst3EventList : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
    virtual int32_t getEventCount() = 0;
    virtual Vst3Result getEvent(int32_t index, Vst3Event& event) = 0;
    virtual Vst3Result addEvent(Vst3Event& event) = 0;
};

class Vst3ConnectionPoint : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
    virtual Vst3Result connect(Vst3ConnectionPoint* other) = 0;
    virtual Vst3Result disconnect(Vst3ConnectionPoint* other) = 0;
    // The message object is not described here: it is passed on or ignored.
    virtual Vst3Result notify(Vst3Unknown* message) = 0;
};

class Vst3HostApplication : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
    virtual Vst3Result getName(Vst3Char* name128) = 0;
    virtual Vst3Result createInstance(char* cid, char* iid, void** object) = 0;
};

class Vst3ProcessContextRequirements : public Vst3Unknown {
public:
    static constexpr Vst3Tuid Iid = Vst3MakeTuid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
    virtual uint32_t getProcessContextRequirements() = 0;
};

// The exports of a VST3 module.
using Vst3GetFactoryFunction = Vst3PluginFactory* (*)();
using Vst3ModuleEntryFunction = bool (*)(void* libraryHandle);  // Linux: `ModuleEntry`
using Vst3ModuleExitFunction = bool (*)();                      // Linux: `ModuleExit`
using Vst3InitDllFunction = bool (*)();                         // Windows: `InitDll`, `ExitDll`

// -------------------------------------------------------------------------------------------------
// Reference counting.

// Holds one reference to an interface: released when the holder goes or is reset.
template <class T>
class Vst3Ptr {
public:
    Vst3Ptr() noexcept = default;
    // Takes over a reference the caller owns (a factory's or queryInterface's result).
    static Vst3Ptr Adopt(T* object) noexcept {
        Vst3Ptr p;
        p.object_ = object;
        return p;
    }
    // Adds a reference of its own.
    static Vst3Ptr Share(T* object) noexcept {
        if (object) object->addRef();
        return Adopt(object);
    }
    Vst3Ptr(const Vst3Ptr& other) noexcept : object_(other.object_) {
        if (object_) object_->addRef();
    }
    Vst3Ptr(Vst3Ptr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    Vst3Ptr& operator=(Vst3Ptr other) noexcept {
        T* old = object_;
        object_ = other.object_;
        other.object_ = old;
        return *this;
    }
    ~Vst3Ptr() { Reset(); }

    void Reset() noexcept {
        T* old = object_;
        object_ = nullptr;
        if (old) old->release();
    }
    T* Get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// Asks `object` (null gives null) for interface U; the result holds the reference the answer carries.
template <class U, class T>
Vst3Ptr<U> Vst3Query(T* object) noexcept {
    void* answer = nullptr;
    if (object == nullptr || object->queryInterface(U::Iid.bytes, &answer) != Vst3ResultOk) return {};
    return Vst3Ptr<U>::Adopt(static_cast<U*>(answer));
}

// The reference count of an object that implements interfaces: starts at 1 for its creator.
class Vst3RefCount {
public:
    uint32_t Add() noexcept { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The count after the release; 0 means the caller deletes the object.
    uint32_t Release() noexcept { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

private:
    std::atomic<uint32_t> count_{1};
};

// -------------------------------------------------------------------------------------------------
// The layouts as x86-64 lays them out (the plug-in is 64-bit only).

static_assert(sizeof(void*) != 8 || sizeof(Vst3FactoryInfo) == 452);
static_assert(offsetof(Vst3FactoryInfo, flags) == 448);
static_assert(sizeof(Vst3ClassInfo) == 116);
static_assert(offsetof(Vst3ClassInfo, cardinality) == 16 && offsetof(Vst3ClassInfo, name) == 52);
static_assert(sizeof(Vst3ClassInfo2) == 440);
static_assert(offsetof(Vst3ClassInfo2, classFlags) == 116 && offsetof(Vst3ClassInfo2, subCategories) == 120);
static_assert(offsetof(Vst3ClassInfo2, vendor) == 248 && offsetof(Vst3ClassInfo2, version) == 312);
static_assert(offsetof(Vst3ClassInfo2, sdkVersion) == 376);
static_assert(sizeof(Vst3ClassInfoW) == 696);
static_assert(offsetof(Vst3ClassInfoW, classFlags) == 180 && offsetof(Vst3ClassInfoW, subCategories) == 184);
static_assert(offsetof(Vst3ClassInfoW, vendor) == 312 && offsetof(Vst3ClassInfoW, version) == 440);
static_assert(offsetof(Vst3ClassInfoW, sdkVersion) == 568);
static_assert(sizeof(Vst3BusInfo) == 276);
static_assert(offsetof(Vst3BusInfo, name) == 12 && offsetof(Vst3BusInfo, busType) == 268);
static_assert(offsetof(Vst3BusInfo, flags) == 272);
static_assert(sizeof(Vst3ProcessSetup) == 24 && offsetof(Vst3ProcessSetup, sampleRate) == 16);
static_assert(sizeof(void*) != 8 || sizeof(Vst3AudioBusBuffers) == 24);
static_assert(offsetof(Vst3AudioBusBuffers, silenceFlags) == 8);
static_assert(sizeof(void*) != 8 || offsetof(Vst3AudioBusBuffers, channels32) == 16);
static_assert(sizeof(void*) != 8 || sizeof(Vst3ProcessData) == 80);
static_assert(sizeof(void*) != 8 ||
              (offsetof(Vst3ProcessData, inputs) == 24 && offsetof(Vst3ProcessData, outputs) == 32 &&
               offsetof(Vst3ProcessData, inputParameterChanges) == 40 &&
               offsetof(Vst3ProcessData, outputParameterChanges) == 48 &&
               offsetof(Vst3ProcessData, inputEvents) == 56 && offsetof(Vst3ProcessData, outputEvents) == 64 &&
               offsetof(Vst3ProcessData, processContext) == 72));
static_assert(sizeof(Vst3ParameterInfo) == 792);
static_assert(offsetof(Vst3ParameterInfo, title) == 4 && offsetof(Vst3ParameterInfo, shortTitle) == 260);
static_assert(offsetof(Vst3ParameterInfo, units) == 516 && offsetof(Vst3ParameterInfo, stepCount) == 772);
static_assert(offsetof(Vst3ParameterInfo, defaultNormalizedValue) == 776);
static_assert(sizeof(Vst3UnitInfo) == 268 && offsetof(Vst3UnitInfo, programListId) == 264);
static_assert(sizeof(Vst3ProgramListInfo) == 264 && offsetof(Vst3ProgramListInfo, programCount) == 260);
static_assert(offsetof(Vst3ParameterInfo, unitId) == 784 && offsetof(Vst3ParameterInfo, flags) == 788);
static_assert(sizeof(void*) != 8 || sizeof(Vst3Event) == 48);
static_assert(offsetof(Vst3Event, ppqPosition) == 8 && offsetof(Vst3Event, flags) == 16);
static_assert(offsetof(Vst3Event, type) == 18);
static_assert(sizeof(void*) != 8 || offsetof(Vst3Event, noteOn) == 24);
static_assert(sizeof(Vst3ProcessContext) == 112);
static_assert(offsetof(Vst3ProcessContext, sampleRate) == 8);
static_assert(offsetof(Vst3ProcessContext, projectTimeSamples) == 16);
static_assert(offsetof(Vst3ProcessContext, projectTimeMusic) == 40);
static_assert(offsetof(Vst3ProcessContext, tempo) == 72);
static_assert(offsetof(Vst3ProcessContext, timeSigNumerator) == 80);
static_assert(offsetof(Vst3ProcessContext, chord) == 88);
static_assert(offsetof(Vst3ProcessContext, smpteOffsetSubframes) == 92);
static_assert(offsetof(Vst3ProcessContext, frameRate) == 96);
static_assert(offsetof(Vst3ProcessContext, samplesToNextClock) == 104);
static_assert(Vst3ArrangementStereo == 0x3 && Vst3ArrangementMono == 0x80000);
static_assert(sizeof(Vst3ViewRect) == 16);
