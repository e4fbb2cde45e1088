#pragma once
// NParameterInfo: the plain description record of one effect parameter (type,
// texts, range, default and current value, the mapping onto a host's 0..1
// scale and the text conversion), its randomisation, and the small record of
// a special parameter (a drawn shape or an envelope edited as a whole).

#include <cstdint>

#include "core/containers/NList.h"
#include "core/text/NString.h"

class NParameterInfo;

// Text conversion of a record: given an empty text, returns the text of the
// record's current value; given a non-empty text, parses it, stores the
// result as the record's current value and returns a text callers ignore.
using NParameterFormatter = NString (*)(NParameterInfo& record, const NString& text);

class NParameterInfo {
public:
    // Parameter types.
    static constexpr int32_t TypeNone = 0;
    static constexpr int32_t TypeFloat = 1;
    static constexpr int32_t TypeInteger = 2;
    static constexpr int32_t TypeEnum = 3;
    static constexpr int32_t TypeSwitch = 4;
    static constexpr int32_t TypeGroup = 5;
    static constexpr int32_t TypeButton = 6;
    static constexpr int32_t TypeText = 7;

    // Flag bits.
    static constexpr uint32_t FlagExposed = 0x1;     // gets a host parameter
    static constexpr uint32_t FlagLabelFont1 = 0x2;  // panel: label in font 1
    // Also known as NParameterInfo::Hidden.
    static constexpr uint32_t FlagHidden = 0x4;        // panel: not shown
    static constexpr uint32_t FlagInterpolated = 0x8;  // changes ramp across a block
    // Also known as NParameterInfo::Modulated (the ramp value is the modulated value).
    static constexpr uint32_t FlagRamping = 0x10;  // writes go to the ramp value
    // Also known as NParameterInfo::ApplyOnChange.
    static constexpr uint32_t FlagNeedsApply = 0x20;  // a change needs ApplyParameters
    // Also known as NParameterInfo::Randomizable.
    static constexpr uint32_t FlagRandomizable = 0x40;    // Randomize without force acts
    static constexpr uint32_t FlagContinueGroup0 = 0x80;  // panel: continue group, mode 0
    static constexpr uint32_t FlagFramed = 0x100;         // panel: framed group
    static constexpr uint32_t FlagUnused9 = 0x200;
    // Also known as NParameterInfo::Enabled.
    static constexpr uint32_t FlagEnabled = 0x400;       // panel: control enabled
    static constexpr uint32_t FlagEndsGroup = 0x800;     // ends the current host group
    static constexpr uint32_t FlagCollapsable = 0x1000;  // panel: collapsable group
    static constexpr uint32_t FlagUnused13 = 0x2000;
    static constexpr uint32_t FlagWholeNumber = 0x4000;      // randomisation rounds floats
    static constexpr uint32_t FlagContinueGroup1 = 0x8000;   // panel: continue group, mode 1
    static constexpr uint32_t FlagContinueGroup2 = 0x10000;  // panel: continue group, mode 2
    static constexpr uint32_t DefaultFlags = 0x0561;

    // Curves of a float record's normalised mapping.
    static constexpr int32_t CurveLinear = 0;
    static constexpr int32_t CurveSquare = 1;
    static constexpr int32_t CurveFourth = 2;

    struct FloatBlock {
        double minimum, maximum, defaultValue, value;
        double rampValue;    // written instead of value while FlagRamping is set
        double syncedValue;  // last synchronised value
        int32_t curve;
    };
    struct IntegerBlock {
        int32_t minimum, maximum, defaultValue, value, rampValue;
        uint8_t switcher;  // panel: shown as a switcher of its steps, whatever the editor mode
    };
    struct EnumBlock {
        const char* const* itemNames;  // borrowed, one 8-bit text per item
        int32_t itemCount, defaultIndex, index;
        uint8_t matchedByName;  // the stored item-name attribute existed
        uint8_t selector;       // panel: shown as a selector row, else as a switcher
    };
    struct SwitchBlock {
        uint8_t defaultValue, value, captionButton;
    };
    struct GroupBlock {
        uint8_t* enable;  // borrowed byte of the effect, or null
        uint8_t defaultValue;
        void* icon;  // borrowed bitmap, or null
    };
    // The value block: one layout per type, all at the same place.
    union ValueBlock {
        FloatBlock f;
        IntegerBlock i;
        EnumBlock e;
        SwitchBlock s;
        GroupBlock g;
    };

    // Flags 0x0561, type 0, texts empty, every number and pointer zero.
    NParameterInfo() noexcept;
    // Copies every field: texts shared, the auxiliary list in a new entry
    // array, pointer fields as they are.
    NParameterInfo(const NParameterInfo& other);
    NParameterInfo& operator=(const NParameterInfo& other);
    ~NParameterInfo() = default;

    // Float mapping of a normalised position v (0..1) onto lo + (hi - lo) f(v),
    // f by curve (v, v^2, v^4; other curves linear); neither direction clamps.
    double NormalizedToValue(double normalized) const noexcept;
    // The reverse mapping; a record whose minimum equals its maximum is at 0
    // (no division by an empty range).
    double ValueToNormalized(double value) const noexcept;

    // The value on a host's 0..1 scale: float g((value - lo) / (hi - lo)),
    // integer (value - lo) / (hi - lo), enumeration index / (count - 1),
    // switch 1 or 0, group its outside byte (0 without one). An empty range
    // and an enumeration of one item are at 0 rather than dividing by zero.
    double GetNormalizedValue() const noexcept;
    // The default on the same scale (0.5 for switches and groups).
    double GetNormalizedDefault() const noexcept;
    // A float record's value as readers take it: the ramp value while
    // FlagRamping is set (writes then land there), else the value.
    double ValueInForce() const noexcept { return (flags & FlagRamping) != 0 ? v.f.rampValue : v.f.value; }
    // Stores a 0..1 value: float lo + (hi - lo) f(v), integer
    // trunc(lo + (hi - lo) v), both into the ramp value while FlagRamping is
    // set; enumeration EnumIndexFromNormalized; switch and group byte
    // v >= 0.5. v itself is not clamped.
    void SetNormalizedValue(double normalized) noexcept;
    // The item of a 0..1 value: count x v - 0.5 rounded half up, limited to
    // 0..count - 1 (0 without items or for a NaN).
    static int32_t EnumIndexFromNormalized(double normalized, int32_t count) noexcept;

    // Randomises the value by amount (1 = anywhere in the range, less = a move
    // around the current value) with exactly one draw of the shared generator
    // per record that changes; without force only randomisable records act.
    void Randomize(double amount, bool force);

    // Limits the value to the range: float and integer to [minimum, maximum],
    // enumeration index to [0, count - 1] (0 without items).
    void ClampValue() noexcept;

    // A float record: type 1, the three texts, the range, default, value and
    // ramp value at the default, format text and formatter.
    // Also known as InitNumber.
    void SetNumber(const NString& name, const NString& id, const NString& help, double minimum, double maximum,
                   double defaultValue, const NString& format, NParameterFormatter formatter);
    // An enumeration: type 3, the three texts, the item table (borrowed, one
    // 8-bit text per item) and its count, the default index as default and
    // current item, the formatter (null for none); the matched-by-name byte
    // is cleared. Every other field keeps its value.
    // Also known as InitEnumeration.
    void SetupEnum(const NString& name, const NString& id, const NString& help, const char* const* items,
                   int32_t itemCount, int32_t defaultIndex, NParameterFormatter formatter);
    // A group bound to an outside byte: type 5, the three texts, the flag
    // copied into the three continue-group bits, the byte and its current
    // value as default, columns 1, 2 and 2.
    void InitSwitch(const NString& name, const NString& help, bool continueGroup, const NString& id, uint8_t* variable);
    // Copies type, name, ID, formatter and format text from source, then only
    // the current value of that type (a group copies the byte pointed at, when
    // both records point at one).
    static void CopyValue(NParameterInfo& target, const NParameterInfo& source);

    uint32_t flags;
    int32_t type;
    NString name;
    NString id;
    NString help;
    NString subSection;
    NString section;
    NList<int64_t> auxiliary;  // kept, never read
    void* formatterContext;    // borrowed
    NParameterFormatter formatter;
    NString format;  // "{+0.2} dB": used without a formatter
    int32_t userValue;
    ValueBlock v;
    int32_t columns[3];     // per editor mode
    int32_t moveCounts[3];  // per editor mode
    uint8_t moved;
    NString textValue;  // type 7
    // Also known as EditorControl: the control that currently shows the parameter (a group's panel, a sync
    // setting's switcher or tracker); borrowed.
    void* groupControl;
    void* hostParameter;  // borrowed
};

// The record with the two fields of a global parameter.
class NBoundParameterInfo : public NParameterInfo {
public:
    NBoundParameterInfo() noexcept : reserved(0), boundParameter(nullptr) {}
    int64_t reserved;
    void* boundParameter;
};

// A special parameter of an effect: a drawn signal shape or an envelope whose
// model is edited as a whole.
struct NSpecialParameterInfo {
    static constexpr int32_t KindSignalShape = 0;
    int32_t kind = 0;
    NString name;
    NString subSection;  // second part of the section text
    NString section;     // first part of the section text
    NList<int64_t> items;
    void* model = nullptr;  // borrowed edited object
    void* slot = nullptr;   // borrowed value slot
    void* extra = nullptr;  // borrowed; an envelope's graph-view holder
    int32_t userValue = 0;
};

// The label of a special parameter: section " - " sub-section, or only the
// one that is not empty.
NString GetParameterFullName(const NSpecialParameterInfo& info);

// The shared generator as the randomisers use it: one draw, a number in 0..1
// (0 and 1 both possible), or one random bit.
double DrawUniform() noexcept;
uint8_t DrawBit() noexcept;
