#include "audio/equalizer/NEqualizerBase.h"

#include <cmath>

#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "core/text/format/NNumberText.h"
#include "core/threads/NLock.h"
#include "streams/xml/NXMLItem.h"
#include "values/units/NValueTexts.h"

using namespace NStorageValues;

namespace {

constexpr double EqualizerTwoPi = 6.283185307179586;

const char* const HighPassTexts[NAudioFilters::MaxSlopeIndex + 1] = {
    "HP 6", "HP 12", "HP 24", "HP 36", "HP 48", "HP 60", "HP 72", "HP 84", "HP 96", "HP 108", "HP 120"};
const char* const LowPassTexts[NAudioFilters::MaxSlopeIndex + 1] = {
    "LP 6", "LP 12", "LP 24", "LP 36", "LP 48", "LP 60", "LP 72", "LP 84", "LP 96", "LP 108", "LP 120"};

int32_t ParseTable(const char* const* table, const NString& text) {
    for (int32_t i = 0; i <= NAudioFilters::MaxSlopeIndex; ++i) {
        if (text.CompareNoCase(NString(table[i])) == 0) return i;
    }
    return 0;
}

// A NaN takes the lower limit, so that hostile settings never reach a design.
double LimitDouble(double v, double lo, double hi) {
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

int32_t LimitInteger(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

struct Complex {
    double re, im;
};

// a / b by Smith's algorithm.
Complex Divide(Complex a, Complex b) {
    auto fail = [] { throw NException(NString(), NString("Complex division by zero."), NException::General); };
    if (std::fabs(b.im) < std::fabs(b.re)) {
        if (b.re == 0.0) fail();
        const double r = b.im / b.re;
        const double d = b.im * r + b.re;
        if (d == 0.0) fail();
        return {(a.re + a.im * r) / d, (a.im - a.re * r) / d};
    }
    if (b.im == 0.0) fail();
    const double r = b.re / b.im;
    const double d = b.re * r + b.im;
    if (d == 0.0) fail();
    return {(a.re * r + a.im) / d, (a.im * r - a.re) / d};
}

Complex Multiply(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

Complex SectionAt(const NAudioFilters::Biquad& s, Complex z1, Complex z2) {
    const Complex n = {s.b0 + s.b1 * z1.re + s.b2 * z2.re, s.b1 * z1.im + s.b2 * z2.im};
    const Complex d = {1.0 - s.negA1 * z1.re - s.negA2 * z2.re, -s.negA1 * z1.im - s.negA2 * z2.im};
    return Divide(n, d);
}

double CascadeMagnitude(const NAudioFilters::BiquadCascade& c, Complex z1, Complex z2) {
    Complex p = {1.0, 0.0};
    const int32_t count = LimitInteger(c.count, 0, NAudioFilters::MaxCascadeSections);
    for (int32_t i = 0; i < count; ++i) p = Multiply(p, SectionAt(c.sections[i], z1, z2));
    return std::hypot(p.re, p.im);
}

// Appends a new child named name even when one of that name exists already.
NXMLItem* AppendChild(NXMLItem& parent, const NString& name) {
    // Every other child has a name, so the nameless lookup always appends; the name follows.
    NXMLItem* child = parent.GetOrAddSubItem(NString());
    child->name = name;
    return child;
}

// Eight hexadecimal digits RRGGBBAA; anything else keeps the colour as it was.
void EqualizerAreasReadColor(const NString& text, uint32_t& color) {
    if (text.Length() != 8) return;
    uint32_t read = 0;
    for (int32_t i = 0; i < 8; ++i) {
        const char16_t c = text[i];
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
        if (!hex) return;
        read = (read << 4) | static_cast<uint32_t>(HexDigitValue(c));
    }
    color = read;
}

void EqualizerAreasStoreItem(NEqualizerBase::AreaItem& area, const NStorage& storage) {
    NXMLItem& item = *storage.item;
    if (storage.saving) {
        item.SetAttribute(NString("Name"), area.name);
        item.SetAttribute(NString("Start"), NString::FormatDouble(area.start, 12));
        item.SetAttribute(NString("End"), NString::FormatDouble(area.end, 12));
        item.SetAttribute(NString("Color"), NFormatter("{0x;08}").AddUnsigned(area.color).GetResult());
    } else {
        if (item.HasAttribute(NString("Name"))) area.name = item.GetAttribute();
        if (item.HasAttribute(NString("Start"))) area.start = item.GetAttribute().ToDouble();
        if (item.HasAttribute(NString("End"))) area.end = item.GetAttribute().ToDouble();
        if (item.HasAttribute(NString("Color"))) EqualizerAreasReadColor(item.GetAttribute(), area.color);
    }
    StoreInteger(storage, NString("Row"), area.row, 0, true);
    StoreInteger(storage, NString("RowSpan"), area.rowSpan, 1, true);
    int32_t flags = area.flags;
    StoreInteger(storage, NString("Flags"), flags, 1, true);
    if (!storage.saving) {
        area.flags = static_cast<uint8_t>(flags);
        // A state is outside data: what the graph draws stays on its axis and within a sane height.
        area.start = LimitDouble(area.start, NEqualizerBase::MinX, NEqualizerBase::MaxX);
        area.end = LimitDouble(area.end, NEqualizerBase::MinX, NEqualizerBase::MaxX);
        area.row = LimitInteger(area.row, 0, NEqualizerBase::AreasSettings::MaxRows);
        area.rowSpan = LimitInteger(area.rowSpan, 1, NEqualizerBase::AreasSettings::MaxRows);
    }
}

}  // namespace

double NEqualizerBase::QualityOf(double q) noexcept { return 20.0 - std::pow(q, 0.25) * 19.95; }

double NEqualizerBase::PositionOfQuality(double quality) noexcept {
    return LimitDouble(std::pow((quality - 20.0) * 0.050125313283208024, 4.0), 0.0, 1.0);
}

NString NEqualizerBase::GetHighPassTypeText(int32_t index) {
    if (index < 0 || index > NAudioFilters::MaxSlopeIndex) return NString();
    return NString(HighPassTexts[index]);
}

NString NEqualizerBase::GetLowPassTypeText(int32_t index) {
    if (index < 0 || index > NAudioFilters::MaxSlopeIndex) return NString();
    return NString(LowPassTexts[index]);
}

int32_t NEqualizerBase::ParseHighPassType(const NString& text) { return ParseTable(HighPassTexts, text); }
int32_t NEqualizerBase::ParseLowPassType(const NString& text) { return ParseTable(LowPassTexts, text); }

void NEqualizerBase::BandPoint::Limit() {
    x = LimitDouble(x, MinX, MaxX);
    y = LimitDouble(y, MinGain, MaxGain);
    q = LimitDouble(q, 0.0, 1.0);
    type = LimitInteger(type, 0, MaxBandType);
    order = LimitInteger(order, 0, MaxOrder);
    harmonicsMaxCount = LimitInteger(harmonicsMaxCount, 0, EqualizerMaxHarmonics);
    harmonicsDepth = LimitDouble(harmonicsDepth, -1.0, 1.0);
    harmonicsSemitones = LimitDouble(harmonicsSemitones, 1.0, 48.0);
}

void NEqualizerBase::BandPoint::Store(const NStorage& storage) {
    NXMLItem& item = *storage.item;
    if (storage.saving) {
        item.SetAttribute(NString("x"), NString::FormatDouble(x, 12));
        item.SetAttribute(NString("y"), NString::FormatDouble(y, 12));
    } else {
        if (item.HasAttribute(NString("x"))) x = item.GetAttribute().ToDouble();
        if (item.HasAttribute(NString("y"))) y = item.GetAttribute().ToDouble();
    }
    StoreBool(storage, NString("enabled"), enabled, true, true);
    if (storage.saving) {
        item.SetAttribute(NString("q"), NString::FormatDouble(QualityOf(q), 6));
        item.SetAttribute(NString("type"), NAudioFilters::GetFilterTypeText(type));
    } else {
        double quality = 0.0;
        if (item.HasAttribute(NString("q"))) quality = item.GetAttribute().ToDouble();
        q = PositionOfQuality(quality);
        if (item.HasAttribute(NString("type"))) type = NAudioFilters::ParseFilterType(item.GetAttribute());
    }
    StoreInteger(storage, NString("Order"), order, 0, true);
    StoreDouble(storage, NString("Harmonics.Depth"), harmonicsDepth, 0.0, 12, true);
    StoreInteger(storage, NString("Harmonics.MaxCount"), harmonicsMaxCount, EqualizerMaxHarmonics, true);
    StoreDouble(storage, NString("Harmonics.Semitones"), harmonicsSemitones, 12.0, 12, true);
    StoreBool(storage, NString("Harmonics.Linear"), harmonicsLinear, false, true);
    StoreBool(storage, NString("L"), left, true, true);
    StoreBool(storage, NString("R"), right, true, true);
    if (storage.saving) {
        NXMLItem* h = item.GetOrAddSubItem(NString("Harmonics"));
        StoreBoolArray({true, h}, harmonics, EqualizerMaxHarmonics, NString("Item"), 0, true);
    } else if (NXMLItem* h = item.FindSubItem(NString("Harmonics"))) {
        StoreBoolArray({false, h}, harmonics, EqualizerMaxHarmonics, NString("Item"), 0, true);
    }
    // Settings, states and the clipboard are outside input: an order or type out of range would index
    // past the section array and the type tables.
    if (!storage.saving) Limit();
}

NEqualizerBase::NEqualizerBase() { ResetBands(true); }

void NEqualizerBase::ResetBands(bool force) {
    if (!force) return;  // the six bands always exist; only force resets them
    for (int32_t i = 0; i < EqualizerBandCount; ++i) {
        BandPoint& b = bands[i];
        b = BandPoint();
        b.x = MinX + (MaxX - MinX) * (i + 1) / 7.0;
        b.enabled = i == 3;
    }
    bands[0].type = NAudioFilters::LowShelf;
    bands[EqualizerBandCount - 1].type = NAudioFilters::HighShelf;
}

void NEqualizerBase::UpdateEdgeFilters() {
    highPassActive = false;
    lowPassActive = false;
    if ((autoListenEnabled && listenBand >= 0) || listening) return;
    // The thresholds are compared in the log domain the values are kept in: 10^log10(19999) comes out a
    // hair above 19999, and the edge the user set at 19999 Hz would be left off.
    static const double lowestHighPass = std::log10(21.0);
    static const double highestLowPass = std::log10(19999.0);
    if (highPassFrequency) {
        const double f = std::pow(10.0, *highPassFrequency);
        if (*highPassFrequency >= lowestHighPass) {
            highPassActive = true;
            highPass.DesignHighPass(f, sampleRate, highPassType);
        }
    }
    if (lowPassFrequency) {
        const double f = std::pow(10.0, *lowPassFrequency);
        if (*lowPassFrequency <= highestLowPass) {
            lowPassActive = true;
            lowPass.DesignLowPass(f, sampleRate, lowPassType);
        }
    }
}

void NEqualizerBase::SetBand(int32_t index, const BandPoint& band) {
    if (index < 0 || index >= EqualizerBandCount) return;
    {
        NSynchronizerHolder hold(lock, -1);
        bands[index] = band;
        bands[index].Limit();
    }
    Update();
    if (view) view->BandsChanged(index);
}

void NEqualizerBase::OnBandChanged(int32_t band) {
    if (band < 0 || band >= EqualizerBandCount) return;
    automation.ReportChanges(band, 0, NEqualizerAutomation::kindCount - 1);
    Update();
    if (view) view->BandsChanged(band);
}

void NEqualizerBase::StoreAreaItems(NList<AreaItem>& items, const NStorage& storage) {
    NXMLItem& item = *storage.item;
    const NString name("Item");
    if (storage.saving) {
        for (int32_t i = item.SubItemCount() - 1; i >= 0; --i)
            if (item.SubItem(i)->name.CompareNoCase(name) == 0) item.RemoveSubItem(i, false);
        for (AreaItem& area : items) EqualizerAreasStoreItem(area, {true, AppendChild(item, name)});
        return;
    }
    NList<AreaItem> read;
    NXMLItem::Iterator it;
    it.Start(&item, name);
    while (NXMLItem* child = it.Next()) {
        AreaItem area;
        EqualizerAreasStoreItem(area, {false, child});
        read.Add(std::move(area));
    }
    items = std::move(read);
}

void NEqualizerBase::StoreAreas(AreasSettings& areas, const NStorage& storage) {
    NSynchronizerHolder hold(&areas.lock);
    StoreAreaItems(areas.items, storage);
    StoreInteger(storage, NString("RowHeight"), areas.rowHeight, AreasSettings::DefaultRowHeight, true);
    StoreBool(storage, NString("FromTop"), areas.fromTop, false, true);
    StoreBool(storage, NString("InvertRows"), areas.invertRows, false, true);
    StoreBool(storage, NString("MaximizeRows"), areas.maximizeRows, false, true);
    StoreDouble(storage, NString("Alpha"), areas.alpha, AreasSettings::DefaultAlpha, 12, true);
    // A damaged state's row height would lose the areas display: zero flattens every area to a line, a
    // negative height stacks the rows away from the plot where they are cut off, and a huge one puts every
    // row but the first beyond the plot. The alpha needs no limit here: the display limits it itself.
    if (!storage.saving) areas.rowHeight = LimitInteger(areas.rowHeight, 1, AreasSettings::MaxRows);
}

void NEqualizerBase::Store(const NStorage& storage) {
    NXMLItem& item = *storage.item;
    const NString point("point");
    if (storage.saving) {
        NXMLItem* graph = item.GetOrAddSubItem(NString("Graph"));
        graph->DeleteSubItems();
        for (int32_t i = 0; i < EqualizerBandCount; ++i) bands[i].Store({true, AppendChild(*graph, point)});
        StoreAreas(areas, {true, item.GetOrAddSubItem(NString("Areas"))});
    } else {
        ResetBands(true);
        for (BandPoint& b : bands) b.enabled = false;
        NXMLItem* graph = item.GetOrAddSubItem(NString("Graph"));
        NXMLItem::Iterator it;
        it.Start(graph, point);
        for (int32_t j = 0; j < EqualizerBandCount; ++j) {
            NXMLItem* p = it.Next();
            if (!p) break;
            bands[j].Store({false, p});
        }
        for (BandPoint& b : bands) b.Limit();
        // An older state without areas reads as the defaults.
        StoreAreas(areas, {false, item.GetOrAddSubItem(NString("Areas"))});
    }
    StoreBool(storage, NString("AutoListenEnabled"), autoListenEnabled, false, true);
    if (highPassFrequency) {
        StoreDouble(storage, NString("HighPassF"), *highPassFrequency, MinX, 12, true);
        if (storage.saving) {
            item.SetAttribute(NString("HighPassType"), GetHighPassTypeText(highPassType));
        } else {
            // The edge lines never leave 20 Hz .. 20 kHz, so only a damaged or foreign state holds such a
            // value; read as stored it could design a high-pass above the Nyquist frequency or pass an
            // infinite value on.
            if (!(*highPassFrequency >= MinX && *highPassFrequency <= MaxX)) *highPassFrequency = MinX;
            if (item.HasAttribute(NString("HighPassType"))) highPassType = ParseHighPassType(item.GetAttribute());
        }
    }
    if (lowPassFrequency) {
        StoreDouble(storage, NString("LowPassF"), *lowPassFrequency, MaxX, 12, true);
        if (storage.saving) {
            item.SetAttribute(NString("LowPassType"), GetLowPassTypeText(lowPassType));
        } else {
            // Limited as the high-pass edge is, for the same reason.
            if (!(*lowPassFrequency >= MinX && *lowPassFrequency <= MaxX)) *lowPassFrequency = MaxX;
            if (item.HasAttribute(NString("LowPassType"))) lowPassType = ParseLowPassType(item.GetAttribute());
        }
    }
}

void NEqualizerBase::TakeSnapshot(ResponseSnapshot& s) const {
    NSynchronizerHolder hold(lock, -1);
    s.sampleRate = sampleRate;
    s.sectionCount = LimitInteger(sectionCount, 0, EqualizerMaxSections);
    for (int32_t i = 0; i < s.sectionCount; ++i) s.sections[i] = sections[i];
    s.highPassActive = highPassActive;
    s.lowPassActive = lowPassActive;
    if (highPassActive) s.highPass = highPass;
    if (lowPassActive) s.lowPass = lowPass;
    s.edgeFilters = highPassActive || lowPassActive;
}

double NEqualizerBase::ResponseSnapshot::ResponseAt(double x) const {
    if (sectionCount <= 0 && !edgeFilters) return 0.0;
    const double f = std::pow(10.0, x);
    const double w = EqualizerTwoPi * f / sampleRate;
    const double c = std::cos(w);
    const double s = std::sin(w);
    const Complex one = {1.0, 0.0};
    const Complex z1 = Divide(one, {c, s});
    const Complex z2 = Divide(one, {c * c - s * s, 2.0 * s * c});
    double g = 1.0;
    for (int32_t i = 0; i < sectionCount; ++i) {
        const Complex h = SectionAt(sections[i], z1, z2);
        g *= std::hypot(h.re, h.im);
    }
    if (highPassActive) g *= CascadeMagnitude(highPass, z1, z2);
    if (lowPassActive) g *= CascadeMagnitude(lowPass, z1, z2);
    return 20.0 * std::log10(g);
}

NValueQ::NValueQ(NEqualizerBase::BandPoint& owner)
    : NValueNumber<double, double, 0, 0>(NValueLink<double>(&owner.q), 0.0, 1.0), band(&owner) {
    defaultValue = NEqualizerBase::DefaultQ;
}

NString NValueQ::FormatValue() const {
    return NFormatter("{0;.2}").AddDouble(NEqualizerBase::QualityOf(Get())).GetResult();
}

bool NValueQ::ParseNumber(const NString& text, double& out) const {
    // The number at the start of the text counts, and anything after it is ignored ("5x" is 5).
    NNumberText number;
    if (!ScanNumberText(text, number)) return false;
    out = number.number;
    return true;
}

bool NValueQ::ParseText(const NString& text) {
    // A text that is no number is refused and the value kept: read as 0 it would set the narrowest Q from a
    // typing slip.
    double quality = 0.0;
    if (!ParseNumber(text, quality)) return false;
    return Set(NEqualizerBase::PositionOfQuality(quality));
}
