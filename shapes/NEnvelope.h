#pragma once
// The envelope record: an ordered list of owned control points over an X and
// a Y range, and the operations that keep the points valid (normalisation),
// describe them (curvature text) and store them in XML.
//
// Threads: none of these operations locks; the owner of an envelope keeps
// edits, normalisation and evaluation apart.

#include "core/NRounding.h"
#include <cstdint>
#include <memory>
#include <vector>

#include "core/text/NString.h"
#include "streams/NStorage.h"
#include "values/NValueEnum.h"

// Shape of the segment that starts at a point.
enum NEnvelopePointType : int32_t {
    EnvelopeMode1 = 0,    // "Mode 1": quadratic
    EnvelopeMode2 = 1,    // "Mode 2": fourth order
    EnvelopeMode3 = 2,    // "Mode 3": exponential
    EnvelopeFree1 = 3,    // "Free 1": quadratic Bezier, both curvatures
    EnvelopeDouble1 = 4,  // "Double 1"
    EnvelopeSmooth1 = 5,  // "Smooth 1": cubic, slopes from the neighbouring segments
    EnvelopeSmooth2 = 6,  // "Smooth 2": cubic, slopes from the neighbouring points
    EnvelopeStairs = 7,
    EnvelopePulses = 8,
    EnvelopeSaw = 9,
    EnvelopeTriangles = 10,
    EnvelopeSines = 11,
    EnvelopePointTypeCount = 12
};

// Algorithm of the smoothing join around a point.
enum NEnvelopeSmoothingType : int32_t {
    EnvelopeSmoothingMode1 = 0,  // tangent intersection
    EnvelopeSmoothingMode2 = 1,  // always a cubic
    EnvelopeSmoothingTypeCount = 2
};

template <>
struct NEnumTraits<NEnvelopePointType> {
    static constexpr int32_t Count = EnvelopePointTypeCount;
    // "Mode 1" ... "Sines"; the empty text outside the table.
    static NString GetName(int32_t value);
    // Case ignored; an empty or unknown name gives 0.
    static int32_t Parse(const NString& text);
};

template <>
struct NEnumTraits<NEnvelopeSmoothingType> {
    static constexpr int32_t Count = EnvelopeSmoothingTypeCount;
    static NString GetName(int32_t value);
    static int32_t Parse(const NString& text);
};

// Parameter set of a point type: bit 1 uses cx, bit 2 uses c, bit 4 the graph
// draws the curvature handle. 0 outside 0..11.
int32_t GetEnvelopePointTypeParameters(int32_t type) noexcept;
// The name of a point type as a static text ("Mode 1" to "Sines"); null outside the types.
const char* GetEnvelopePointTypeName(int32_t type) noexcept;
// The description text of a point type (empty outside 0..11).
NString GetEnvelopePointTypeDescription(int32_t type);
// The description text of a smoothing type (empty outside 0..1).
NString GetEnvelopeSmoothingTypeDescription(int32_t type);
// Repeat count of the types 7 to 11: round(64 c^2), halves up.
int32_t EnvelopeRepeatCount(double c) noexcept;

// One control point; a plain record copied field by field.
struct NEnvelopePoint {
    static constexpr uint32_t FixedX = 1;
    static constexpr uint32_t FixedY = 2;
    static constexpr uint32_t LockSides = 4;
    static constexpr uint32_t Proportional = 8;
    static constexpr uint32_t Selected = 16;
    static constexpr uint32_t Locked = 64;
    static constexpr uint32_t DefaultFlags = LockSides | Proportional;

    double x = 0.0;
    double y = 0.0;
    uint32_t Flags = DefaultFlags;  // 8 bits used
    double cx = 0.0;
    double c = 0.0;
    double SmoothX1 = 0.0;
    double SmoothX2 = 0.0;
    int32_t Type = EnvelopeMode2;
    int32_t SmoothingType = EnvelopeSmoothingMode1;

    NEnvelopePoint() = default;
    NEnvelopePoint(double px, double py) noexcept : x(px), y(py) {}

    bool IsFullyFixed() const noexcept { return (Flags & (FixedX | FixedY)) == (FixedX | FixedY); }

    // Saves the point into, or loads it from, the storage's item. Loading
    // never fails: missing keys take the defaults, unknown names give 0, text
    // that is no number gives 0, curvatures are clamped to -1..1 and smoothing
    // fractions that are no finite number give 0.
    void Store(const NStorage& storage);
};

// The owned, ordered points of an envelope.
class NEnvelopePointList {
public:
    NEnvelopePointList() = default;
    NEnvelopePointList(const NEnvelopePointList& other) { AppendCopies(other); }
    NEnvelopePointList& operator=(const NEnvelopePointList& other) {
        if (this != &other) Assign(other);
        return *this;
    }
    NEnvelopePointList(NEnvelopePointList&&) noexcept = default;
    NEnvelopePointList& operator=(NEnvelopePointList&&) noexcept = default;

    int32_t Count() const noexcept { return static_cast<int32_t>(points_.size()); }
    // Point at an index; the index must be valid.
    NEnvelopePoint& operator[](int32_t index) noexcept { return *points_[static_cast<size_t>(index)]; }
    const NEnvelopePoint& operator[](int32_t index) const noexcept { return *points_[static_cast<size_t>(index)]; }
    // Point at an index; a bad index throws "Index out of range.".
    NEnvelopePoint& At(int32_t index);

    // Appends a copy of the point; returns the appended point.
    NEnvelopePoint& Add(const NEnvelopePoint& point);
    // Inserts a copy at an index from 0 to Count (else "Index out of range.").
    NEnvelopePoint& Insert(int32_t index, const NEnvelopePoint& point);
    // Removes and frees the point at an index (else "Index out of range.").
    void RemoveAndFreeAt(int32_t index);
    // Frees every point.
    void Clear() noexcept { points_.clear(); }
    // Frees the own points and copies every point of the other list.
    void Assign(const NEnvelopePointList& other);
    // Appends a copy of every point of the other list.
    void AppendCopies(const NEnvelopePointList& other);
    // Copies the other list's points over the own ones when both hold as many, allocating and freeing
    // nothing (for copies made under a lock the audio thread takes); false, nothing changed, otherwise.
    bool AssignInPlace(const NEnvelopePointList& other) noexcept;
    // Exchanges the points at two valid indices.
    void Swap(int32_t a, int32_t b) noexcept { points_[static_cast<size_t>(a)].swap(points_[static_cast<size_t>(b)]); }

    // The horizontal span of the smoothing area of the point at a valid index.
    // A lone point that is not Proportional gets the Proportional answer.
    // Also known as NEnvelope::GetSmoothingWindow (the point's smoothing window).
    void GetPointRange(int32_t index, double& start, double& end) const;
    // Number of points with the selected flag.
    // This and the three below are also known as NEnvelope::CountSelected, SelectAll, DeselectAll and DeleteSelected.
    int32_t CountSelected() const noexcept;
    void SelectAll() noexcept;
    void DeselectAll() noexcept;
    // Deletes the selected points that are neither X- nor Y-fixed.
    void DeleteSelected();
    // Level stretch: with lo and hi the lowest and highest level, when lo < hi - 1e-20
    // every point but the first gets (top - bottom) / (hi - lo) * (bottom - lo + level).
    // Lists of fewer than two points are left alone.
    // Also known as RescalePointValues.
    void StretchLevels(double bottom, double top);

    // Saves the points as sub-items named itemName of the storage's item, or
    // loads them from there (clearing the list first when clear is set).
    void Store(const NStorage& storage, const NString& itemName, bool clear);

private:
    std::vector<std::unique_ptr<NEnvelopePoint>> points_;
};

class NEnvelope {
public:
    NEnvelopePointList points;
    double MinX = 0.0;
    double MaxX = 1.0;
    double MinY = 0.0;
    double MaxY = 1.0;
    bool DrawingMode = false;
    bool SnapToGridX = false;
    bool SnapToGridY = false;

    NEnvelope() = default;
    NEnvelope(double minX, double maxX, double minY, double maxY) noexcept
        : MinX(minX), MaxX(maxX), MinY(minY), MaxY(maxY) {}

    // The points and every setting of the other envelope, when both hold as many points: nothing is
    // allocated or freed. False, nothing changed, otherwise.
    bool AssignInPlace(const NEnvelope& other) noexcept;
    // Appends an X-fixed point at the X minimum with level y0 and one at the X maximum with level y1.
    void AddRampPoints(double y0, double y1);
    // The value at one position through a temporary computer.
    double ValueAt(double x) const;
};

// The envelope operations shared by every envelope owner.
struct NEnvelopeGraphBase {
    // Clamps every point into the ranges, separates free points that meet
    // their neighbours by 1e-10 (deleting those that cannot be separated) and
    // sorts the list when it was out of order.
    static void NormalizePoints(NEnvelope& envelope);
    // Stable bidirectional bubble sort by X; at equal X fully fixed points first.
    static void SortPoints(NEnvelope& envelope);
    // The label beside a segment's curvature handle.
    static NString GetCurvatureText(const NEnvelopePoint& point);
    // Saves or loads a whole envelope (switches and "Point" sub-items) on the
    // storage's item; normalises after loading. Returns 0.
    // Also known as NEnvelopeGraphBase::Store.
    static int32_t LoadFromXML(NEnvelope& envelope, const NStorage& storage);
};

// Number reading shared by the XML forms of this library: the decimal number
// at the start of a text, 0 when there is none or it is not finite. Used for values
// that nothing clamps: a stored "nan" or "1e999" read as it stands would reach the
// computed envelopes and wave tables, and so the audio output, as NaN or infinity.
double ReadFiniteDouble(const NString& text) noexcept;
// Sets name to value with the given decimals, or removes it when |value| < 1e-50.
void StoreNonZeroDouble(NXMLItem& item, const NString& name, double value, uint8_t decimals);
