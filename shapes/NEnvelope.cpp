#include "shapes/NEnvelope.h"

#include <cmath>
#include <limits>

#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "shapes/NEnvelopeComputer.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

namespace {

const char* const PointTypeNames[EnvelopePointTypeCount] = {"Mode 1",   "Mode 2",   "Mode 3",    "Free 1",
                                                            "Double 1", "Smooth 1", "Smooth 2",  "Stairs",
                                                            "Pulses",   "Saw",      "Triangles", "Sines"};
const char* const SmoothingTypeNames[EnvelopeSmoothingTypeCount] = {"Mode 1", "Mode 2"};

const NEnumNameTable PointTypeTable(PointTypeNames, EnvelopePointTypeCount);
const NEnumNameTable SmoothingTypeTable(SmoothingTypeNames, EnvelopeSmoothingTypeCount);

const int32_t PointTypeParameters[EnvelopePointTypeCount] = {6, 6, 6, 3, 6, 4, 4, 2, 2, 2, 2, 2};

const char* const SmoothText = "Fast, no curvature, provides smooth connection between neighboring segments.";
const char* const PointTypeDescriptions[EnvelopePointTypeCount] = {
    "Fastest, minimal curvature freedom.",
    "Fast, average curvature freedom.",
    "Very slow, very high curvature freedom.",
    "Normal speed, curvature adjustable in both axes.",
    "Double curved shape.",
    SmoothText,
    SmoothText,
    "Stairs-like image, curvature controls number of stairs.",
    "Pulses, curvature controls number of pulses.",
    "Saw, curvature controls number of saw teeth.",
    "Triangles, curvature controls number of triangles.",
    "Sines, curvature controls number of waves."};
const char* const SmoothingTypeDescriptions[EnvelopeSmoothingTypeCount] = {
    "Slower, but usually gives less unnecessary curving.", "Faster, but can give unnecessary curving."};

double Clamp(double v, double lo, double hi) noexcept { return std::max(lo, std::min(hi, v)); }

}  // namespace

NString NEnumTraits<NEnvelopePointType>::GetName(int32_t value) { return PointTypeTable.GetName(value); }
int32_t NEnumTraits<NEnvelopePointType>::Parse(const NString& text) { return PointTypeTable.Parse(text); }
NString NEnumTraits<NEnvelopeSmoothingType>::GetName(int32_t value) { return SmoothingTypeTable.GetName(value); }
int32_t NEnumTraits<NEnvelopeSmoothingType>::Parse(const NString& text) { return SmoothingTypeTable.Parse(text); }

int32_t GetEnvelopePointTypeParameters(int32_t type) noexcept {
    return type >= 0 && type < EnvelopePointTypeCount ? PointTypeParameters[type] : 0;
}

const char* GetEnvelopePointTypeName(int32_t type) noexcept {
    return type >= 0 && type < EnvelopePointTypeCount ? PointTypeNames[type] : nullptr;
}

NString GetEnvelopePointTypeDescription(int32_t type) {
    return type >= 0 && type < EnvelopePointTypeCount ? NString(PointTypeDescriptions[type]) : NString();
}

NString GetEnvelopeSmoothingTypeDescription(int32_t type) {
    return type >= 0 && type < EnvelopeSmoothingTypeCount ? NString(SmoothingTypeDescriptions[type]) : NString();
}

int32_t EnvelopeRepeatCount(double c) noexcept { return RoundHalfUpToInt32(64.0 * c * c); }

double ReadFiniteDouble(const NString& text) noexcept {
    double v = text.ToDouble();
    return std::isfinite(v) ? v : 0.0;
}

void StoreNonZeroDouble(NXMLItem& item, const NString& name, double value, uint8_t decimals) {
    if (std::fabs(value) >= 1e-50)
        item.SetAttribute(name, NString::FormatDouble(value, decimals));
    else
        item.RemoveAttribute(name);
}

// ---- NEnvelopePoint ----------------------------------------------------------------------

namespace {

// Positions and curvatures as the C library's decimal conversion reads them: the curvature clamps and the
// normalisation after every load bring even an infinite one into its range.
double LoadNumber(NXMLItem& item, const char* name) {
    return item.HasAttribute(name) ? item.GetAttribute().ToDouble() : 0.0;
}

// The smoothing fractions are used unclamped: an infinite one would make the smoothing window, and with it
// the envelope's values, NaN, so it loads as 0.
double LoadDouble(NXMLItem& item, const char* name) {
    return item.HasAttribute(name) ? ReadFiniteDouble(item.GetAttribute()) : 0.0;
}

}  // namespace

void NEnvelopePoint::Store(const NStorage& storage) {
    NXMLItem& item = *storage.item;
    if (storage.saving) {
        StoreNonZeroDouble(item, "x", x, 12);
        StoreNonZeroDouble(item, "y", y, 12);
        StoreNonZeroDouble(item, "c", c, 12);
        StoreNonZeroDouble(item, "cx", cx, 12);
        const int32_t defaultType = std::fabs(c) < 1e-50 ? EnvelopeMode2 : EnvelopeMode3;
        if (Type != defaultType)
            item.SetAttribute("Type", NEnumTraits<NEnvelopePointType>::GetName(Type));
        else
            item.RemoveAttribute("Type");
        item.SetIntegerAttribute("Flags", static_cast<int32_t>(Flags & 0xFF));
        if (SmoothingType != 0)
            item.SetAttribute("SmoothingType", NEnumTraits<NEnvelopeSmoothingType>::GetName(SmoothingType));
        else
            item.RemoveAttribute("SmoothingType");
        StoreNonZeroDouble(item, "SmoothX1", SmoothX1, 12);
        if (Flags & LockSides) {
            // Written only when it differs: a save on the GUI thread then leaves alone the points that a
            // table computation on another thread reads.
            if (SmoothX2 != SmoothX1) SmoothX2 = SmoothX1;
        } else {
            StoreNonZeroDouble(item, "SmoothX2", SmoothX2, 12);
        }
        return;
    }
    x = LoadNumber(item, "x");
    y = LoadNumber(item, "y");
    c = Clamp(LoadNumber(item, "c"), -1.0, 1.0);
    cx = Clamp(LoadNumber(item, "cx"), -1.0, 1.0);
    if (item.HasAttribute("Type"))
        Type = NEnumTraits<NEnvelopePointType>::Parse(item.GetAttribute());
    else
        Type = std::fabs(c) < 1e-50 ? EnvelopeMode2 : EnvelopeMode3;
    if (item.HasAttribute("Flags")) {
        Flags = static_cast<uint32_t>(NStorageValues::ReadInteger(item.GetAttribute())) & 0xFF;
    } else {
        const int32_t fixed = item.HasAttribute("fixed") ? NStorageValues::ReadInteger(item.GetAttribute()) : 0;
        Flags = (static_cast<uint32_t>(fixed) & 0xFF) | LockSides | Proportional;
    }
    SmoothingType =
        item.HasAttribute("SmoothingType") ? NEnumTraits<NEnvelopeSmoothingType>::Parse(item.GetAttribute()) : 0;
    SmoothX1 = LoadDouble(item, "SmoothX1");
    SmoothX2 = (Flags & LockSides) ? SmoothX1 : LoadDouble(item, "SmoothX2");
}

// ---- NEnvelopePointList ------------------------------------------------------------------

NEnvelopePoint& NEnvelopePointList::At(int32_t index) {
    if (index < 0 || index >= Count()) NThrowIndexOutOfRange();
    return (*this)[index];
}

NEnvelopePoint& NEnvelopePointList::Add(const NEnvelopePoint& point) {
    points_.push_back(std::make_unique<NEnvelopePoint>(point));
    return *points_.back();
}

NEnvelopePoint& NEnvelopePointList::Insert(int32_t index, const NEnvelopePoint& point) {
    if (index < 0 || index > Count()) NThrowIndexOutOfRange();
    auto it = points_.insert(points_.begin() + index, std::make_unique<NEnvelopePoint>(point));
    return **it;
}

void NEnvelopePointList::RemoveAndFreeAt(int32_t index) {
    if (index < 0 || index >= Count()) NThrowIndexOutOfRange();
    points_.erase(points_.begin() + index);
}

void NEnvelopePointList::Assign(const NEnvelopePointList& other) {
    if (this == &other) return;
    NEnvelopePointList copy;
    copy.AppendCopies(other);
    points_.swap(copy.points_);
}

bool NEnvelopePointList::AssignInPlace(const NEnvelopePointList& other) noexcept {
    if (other.Count() != Count()) return false;
    for (size_t i = 0; i < points_.size(); ++i) *points_[i] = *other.points_[i];
    return true;
}

void NEnvelopePointList::AppendCopies(const NEnvelopePointList& other) {
    const int32_t n = other.Count();  // other may be this list
    points_.reserve(points_.size() + static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) Add(other[i]);
}

void NEnvelopePointList::GetPointRange(int32_t index, double& start, double& end) const {
    const int32_t n = Count();
    const double xi = (*this)[index].x;
    if (((*this)[index].Flags & NEnvelopePoint::Proportional) || n == 1) {
        double a = 1.7e308;
        if (index >= 1) {
            double d = xi - ((*this)[index - 1].x + xi) * 0.5;
            if (!(d > a)) a = d;
        }
        if (index < n - 1) {
            double e = (xi + (*this)[index + 1].x) * 0.5 - xi;
            if (!(e > a)) a = e;
        }
        start = xi - a;
        end = xi + a;
        return;
    }
    if (index > 0) start = ((*this)[index - 1].x + xi) * 0.5;
    if (index < n - 1) end = ((*this)[index + 1].x + xi) * 0.5;
    if (index <= 0) start = xi - (end - xi);
    if (index >= n - 1) end = xi - start + xi;
}

int32_t NEnvelopePointList::CountSelected() const noexcept {
    int32_t count = 0;
    for (const auto& p : points_)
        if (p->Flags & NEnvelopePoint::Selected) ++count;
    return count;
}

void NEnvelopePointList::SelectAll() noexcept {
    for (auto& p : points_) p->Flags |= NEnvelopePoint::Selected;
}

void NEnvelopePointList::DeselectAll() noexcept {
    for (auto& p : points_) p->Flags &= ~NEnvelopePoint::Selected;
}

void NEnvelopePointList::DeleteSelected() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const uint32_t f = (*this)[i].Flags;
        if ((f & NEnvelopePoint::Selected) && !(f & (NEnvelopePoint::FixedX | NEnvelopePoint::FixedY)))
            RemoveAndFreeAt(i);
    }
}

void NEnvelopePointList::StretchLevels(double bottom, double top) {
    const int32_t n = Count();
    if (n < 2) return;
    double lo = (*this)[0].y, hi = lo;
    for (int32_t i = 1; i < n; ++i) {
        lo = std::min(lo, (*this)[i].y);
        hi = std::max(hi, (*this)[i].y);
    }
    // A span below 1e-20 counts as flat (rather than below 1e-50): stretching it
    // would multiply the levels by more than 1e20.
    if (!(lo < hi - 1e-20)) return;
    const double k = (top - bottom) / (hi - lo);
    for (int32_t i = 1; i < n; ++i) (*this)[i].y = k * (bottom - lo + (*this)[i].y);
}

void NEnvelopePointList::Store(const NStorage& storage, const NString& itemName, bool clear) {
    NXMLItem& item = *storage.item;
    if (storage.saving) {
        for (auto& p : points_) {
            NXMLItem* sub = item.AddSubItem(itemName);
            p->Store(storage.On(sub));
        }
        return;
    }
    if (clear) Clear();
    const int32_t n = item.SubItemCount();
    for (int32_t i = 0; i < n; ++i) {
        NXMLItem* sub = item.SubItem(i);
        if (sub->GetName().CompareNoCase(itemName) != 0) continue;
        NEnvelopePoint point(0.0, 0.0);
        point.Store(storage.On(sub));
        Add(point);
    }
}

// ---- NEnvelope ---------------------------------------------------------------------------

bool NEnvelope::AssignInPlace(const NEnvelope& other) noexcept {
    if (!points.AssignInPlace(other.points)) return false;
    MinX = other.MinX;
    MaxX = other.MaxX;
    MinY = other.MinY;
    MaxY = other.MaxY;
    DrawingMode = other.DrawingMode;
    SnapToGridX = other.SnapToGridX;
    SnapToGridY = other.SnapToGridY;
    return true;
}

void NEnvelope::AddRampPoints(double y0, double y1) {
    NEnvelopePoint first(MinX, y0);
    first.Flags |= NEnvelopePoint::FixedX;
    NEnvelopePoint last(MaxX, y1);
    last.Flags |= NEnvelopePoint::FixedX;
    points.Add(first);
    points.Add(last);
}

double NEnvelope::ValueAt(double x) const {
    NEnvelopeComputer computer;
    computer.BuildSegments(*this);
    return computer.ComputeAt(x);
}

// ---- NEnvelopeGraphBase ------------------------------------------------------------------

void NEnvelopeGraphBase::NormalizePoints(NEnvelope& envelope) {
    NEnvelopePointList& list = envelope.points;
    bool unordered = false;
    double previous = envelope.MinX;
    for (int32_t i = 0; i < list.Count(); ++i) {
        NEnvelopePoint& p = list[i];
        p.x = std::max(envelope.MinX, std::min(envelope.MaxX, p.x));
        p.y = std::max(envelope.MinY, std::min(envelope.MaxY, p.y));
        if (p.x < previous) unordered = true;
        previous = p.x;
    }
    for (int32_t k = 0; k < list.Count();) {
        NEnvelopePoint& p = list[k];
        if (p.Flags & (NEnvelopePoint::FixedX | NEnvelopePoint::Locked)) {
            ++k;
            continue;
        }
        if (k > 0 && list[k - 1].x >= p.x) {
            p.x = list[k - 1].x + 1e-10;
            if (p.x > envelope.MaxX) {
                list.RemoveAndFreeAt(k);
                continue;
            }
        }
        if (k < list.Count() - 1 && p.x >= list[k + 1].x) {
            p.x = list[k + 1].x - 1e-10;
            if (p.x < envelope.MinX) {
                list.RemoveAndFreeAt(k);
                continue;
            }
            // Squeezed between neighbours at one place, the point now lies before the previous
            // one. Left unsorted, the segments built from the list would end at decreasing X and
            // evaluation would read the wrong segment, so the sort runs even for a list that came in order.
            if (k > 0 && p.x < list[k - 1].x) unordered = true;
        }
        ++k;
    }
    if (unordered) SortPoints(envelope);
}

namespace {

// True when a must come after its right neighbour b.
bool ComesAfter(const NEnvelopePoint& a, const NEnvelopePoint& b) noexcept {
    const double d = a.x - b.x;
    if (d < -1e-50) return false;
    if (d > 1e-50) return true;
    return b.IsFullyFixed() && !a.IsFullyFixed();
}

}  // namespace

void NEnvelopeGraphBase::SortPoints(NEnvelope& envelope) {
    NEnvelopePointList& list = envelope.points;
    const int32_t n = list.Count();
    if (n < 2) return;
    for (;;) {
        bool swapped = false;
        for (int32_t i = 0; i + 1 < n; ++i) {
            if (ComesAfter(list[i], list[i + 1])) {
                list.Swap(i, i + 1);
                swapped = true;
            }
        }
        if (!swapped) return;
        swapped = false;
        for (int32_t i = n - 2; i >= 0; --i) {
            if (ComesAfter(list[i], list[i + 1])) {
                list.Swap(i, i + 1);
                swapped = true;
            }
        }
        if (!swapped) return;
    }
}

NString NEnvelopeGraphBase::GetCurvatureText(const NEnvelopePoint& point) {
    auto percent = [](double v) { return NString::FormatInteger(RoundHalfUpToInt32(100.0 * v), 10); };
    auto counted = [&](const char* one, const char* many) {
        const int32_t n = EnvelopeRepeatCount(point.c);
        if (n < 2) return NString(one);
        return NString::FormatInteger(n, 10) + NString(many);
    };
    switch (point.Type) {
    case EnvelopeMode1:
    case EnvelopeMode2:
    case EnvelopeMode3:
    case EnvelopeDouble1: return percent(point.c) + NString("%");
    case EnvelopeFree1:
        return NFormatter(NString("{0}% x {1}%"))
            .AddInteger(RoundHalfUpToInt32(100.0 * point.cx))
            .AddInteger(RoundHalfUpToInt32(100.0 * point.c))
            .GetResult();
    case EnvelopeStairs: return counted("1 stair", " stairs");
    case EnvelopePulses: return counted("1 pulse", " pulses");
    case EnvelopeSaw: return counted("1 tooth", " teeth");
    case EnvelopeTriangles: return counted("1 triangle", " triangles");
    case EnvelopeSines: return counted("1 wave", " waves");
    default: return NString();
    }
}

int32_t NEnvelopeGraphBase::LoadFromXML(NEnvelope& envelope, const NStorage& storage) {
    NXMLItem& item = *storage.item;
    bool* switches[3] = {&envelope.DrawingMode, &envelope.SnapToGridX, &envelope.SnapToGridY};
    const char* names[3] = {"DrawingMode", "SnapToGridX", "SnapToGridY"};
    for (int32_t i = 0; i < 3; ++i) {
        if (storage.saving) {
            if (*switches[i])
                item.SetAttribute(names[i], "1");
            else
                item.RemoveAttribute(names[i]);
        } else {
            *switches[i] = item.HasAttribute(names[i]) && NStorageValues::ReadInteger(item.GetAttribute()) != 0;
        }
    }
    envelope.points.Store(storage, "Point", true);
    if (!storage.saving) NormalizePoints(envelope);
    return 0;
}
