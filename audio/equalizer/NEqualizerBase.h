#pragma once
// The six-band parametric equalizer's model: the bands, the optional high- and low-pass edge filters,
// the listening state and the designed sections, with the settings form and the evaluation of the
// designed response. The processing subclass (NEqualizerProcessor) turns the bands into sections and
// filters audio; an editor reaches the model through its public members and the small view interface
// below, so the model never depends on window code.
//
// Threads: bands, edge settings and sections change on the editor's and the host's threads; the
// processor reads them on the audio thread. When lock is set, every recomputation and every snapshot
// of the response holds it; band changes made through SetBand take it too.

#include <cstdint>

#include "audio/equalizer/NEqualizerAutomation.h"
#include "audio/filters/NAudioFilters.h"
#include "core/containers/NList.h"
#include "core/threads/NLock.h"
#include "streams/NStorage.h"
#include "core/text/NString.h"
#include "values/NValueNumber.h"

class NSynchronizer;
class NValueQ;

inline constexpr int32_t EqualizerBandCount = 6;
inline constexpr int32_t EqualizerMaxSections = 104;
inline constexpr int32_t EqualizerMaxHarmonics = 16;

// What a view of the equalizer (its editor) learns from the model. The model calls it on the thread
// that made the change, after the change.
class NEqualizerView {
public:
    // band 0..5, or -1 when every band may have changed.
    virtual void BandsChanged(int32_t band) = 0;

protected:
    ~NEqualizerView() = default;
};

class NEqualizerBase {
public:
    static constexpr double MinX = 1.3010299956639813;  // log10 20
    static constexpr double MaxX = 4.301029995663981;   // log10 20000
    static constexpr double MinGain = -24.0;
    static constexpr double MaxGain = 24.0;
    static constexpr double DefaultQ = 0.8746168546108518;  // 0.9670623167325063^4: Q 0.7071
    static constexpr int32_t MaxBandType = NAudioFilters::Notch;
    static constexpr int32_t MaxOrder = 9;

    // The value type through which controls edit a band's q, defined below.
    using NValueQ = ::NValueQ;

    struct BandPoint {
        double x = 3.0;  // log10 Hz
        double y = 0.0;  // dB
        bool enabled = true;
        double q = DefaultQ;  // 0..1; quality factor 20 - q^0.25 x 19.95
        int32_t type = NAudioFilters::Peak;
        int32_t order = 0;  // types 3..8: order + 1 sections
        bool left = true;
        bool right = true;
        double harmonicsDepth = 0.0;
        int32_t harmonicsMaxCount = EqualizerMaxHarmonics;
        double harmonicsSemitones = 12.0;
        bool harmonics[EqualizerMaxHarmonics] = {true, true, true, true, true, true, true, true,
                                                 true, true, true, true, true, true, true, true};
        bool harmonicsLinear = false;

        // Limits every field to its range: x to log10 20..log10 20000, y to -24..24, q to 0..1, type to
        // 0..8, order to 0..9, harmonicsMaxCount to 0..16, harmonicsDepth to -1..1 and
        // harmonicsSemitones to 1..48. A NaN takes the lower limit.
        void Limit();
        // Reads or writes the band's attributes and its "Harmonics" child. Reading keeps x, y and type
        // when their attributes are missing; the others take their defaults.
        void Store(const NStorage& storage);
    };

    // One labelled frequency area an editor draws over the response.
    struct AreaItem {
        uint8_t flags = 1;  // shown when bit 0 or bit 1 is set
        NString name;
        double start = MinX;          // log10 Hz
        double end = MaxX;            // log10 Hz
        uint32_t color = 0x808080FF;  // RRGGBBAA
        int32_t row = 0;
        int32_t rowSpan = 1;  // rows covered, at least 1

        friend bool operator==(const AreaItem&, const AreaItem&) = default;
    };
    // The frequency areas and how an editor stacks them into rows. They belong to the model so that they
    // are saved and read with the equalizer; the editor's areas graph draws from them. Whoever reads or
    // changes them holds lock; the audio thread never touches them.
    struct AreasSettings {
        static constexpr int32_t DefaultRowHeight = 20;
        static constexpr double DefaultAlpha = 0.5;
        static constexpr int32_t MaxRows = 1000;  // limit of a row, a row span and the row height when read

        NList<AreaItem> items;
        NLock lock;
        int32_t rowHeight = DefaultRowHeight;  // unscaled pixels
        bool fromTop = false;
        bool invertRows = false;
        bool maximizeRows = false;
        double alpha = DefaultAlpha;  // 0..1, the opacity of the fills
    };

    // Reads or writes the area list as "Item" children of the storage's item, one per area in list order
    // ("Name", "Start" and "End" in log10 Hz, "Color" as RRGGBBAA hex digits, "Row", "RowSpan", "Flags";
    // the last three only when not 0, 1 and 1). Writing replaces the item's "Item" children; reading limits
    // the frequencies to the axis and the rows to 0..MaxRows (spans 1..MaxRows).
    static void StoreAreaItems(NList<AreaItem>& items, const NStorage& storage);
    // Reads or writes areas under its lock: the items, then "RowHeight" (default 20), "FromTop",
    // "InvertRows", "MaximizeRows" (default false) and "Alpha" (default 0.5, 12 significant digits). A
    // default is never written (an attribute holding one is removed); a missing key reads as its default.
    // Reading limits the row height to 1..MaxRows.
    static void StoreAreas(AreasSettings& areas, const NStorage& storage);

    // The quality factor of a normalised Q position, and back (limited to 0..1).
    static double QualityOf(double q) noexcept;
    static double PositionOfQuality(double quality) noexcept;

    // The texts of the edge-filter slopes: "HP 6", "HP 12", "HP 24" ... "HP 120" (index 0..10) and the
    // same with "LP"; empty outside the range. Parsing ignores letter case; empty or unknown gives 0.
    static NString GetHighPassTypeText(int32_t index);
    static NString GetLowPassTypeText(int32_t index);
    static int32_t ParseHighPassType(const NString& text);
    static int32_t ParseLowPassType(const NString& text);

    NEqualizerBase();
    virtual ~NEqualizerBase() = default;
    NEqualizerBase(const NEqualizerBase&) = delete;
    NEqualizerBase& operator=(const NEqualizerBase&) = delete;

    // Recomputes what the model derives from its settings: here the edge filters, in the processor
    // every section.
    virtual void Update() { UpdateEdgeFilters(); }

    // With force resets all six (an unforced call changes nothing: the fixed array always holds six
    // bands): band i at log10 20 + 3 (i + 1) / 7, 0 dB, Peak, default Q and harmonics, only band 3
    // enabled; band 0 a low shelf, band 5 a high shelf.
    void ResetBands(bool force);
    // Clears both active flags; unless listening (or auto-listening to a band), designs the high-pass
    // when its value is bound and at least 21 Hz and the low-pass when bound and at most 19999 Hz.
    void UpdateEdgeFilters();

    // Replaces band index (0..5; others ignored) with the limited band under lock, recomputes and tells
    // the view. This is the editor's way in: the audio thread never sees a half-written band.
    void SetBand(int32_t index, const BandPoint& band);
    // A band edited in place by the editor: reports its parameters that changed to the plug-in,
    // recomputes and tells the view.
    void OnBandChanged(int32_t band);

    // Reads or writes the equalizer in the item the caller named ("Graph" child with six "point"
    // children, the "Areas" child with the areas settings, auto-listen and the edge settings). Reading limits every band and
    // every edge slope; the caller calls Update afterwards.
    void Store(const NStorage& storage);

    // A copy of the designed filters, taken under lock, and the response evaluation on it.
    struct ResponseSnapshot {
        double sampleRate = 0.0;
        NAudioFilters::Biquad sections[EqualizerMaxSections];
        int32_t sectionCount = 0;
        bool highPassActive = false;
        bool lowPassActive = false;
        bool edgeFilters = false;
        NAudioFilters::BiquadCascade highPass;
        NAudioFilters::BiquadCascade lowPass;

        // The gain in dB of the copied filters at 10^x Hz; 0 dB when there is nothing to evaluate.
        // A denominator of exactly zero throws NException "Complex division by zero.".
        // Also known as NEqualizerBase::EqShapeGraph::ResponseAt.
        double ResponseAt(double x) const;
    };
    // Also known as NEqualizerBase::EqShapeGraph::TakeSnapshot.
    void TakeSnapshot(ResponseSnapshot& snapshot) const;

    // Also known as the point list of bandGraph: the editor's band graph edits these records in place.
    BandPoint bands[EqualizerBandCount];
    bool autoListenEnabled = false;
    int32_t listenBand = -1;
    bool listening = false;
    double listenFrequency = 1000.0;
    double listenQ = DefaultQ;
    const double* gainRange = nullptr;  // half range of the response drawing; null means 24
    NSynchronizer* lock = nullptr;      // supplied by the owner
    NEqualizerView* view = nullptr;     // supplied by the editor
    int32_t highPassType = 1;
    int32_t lowPassType = 1;
    // The edge frequencies (log10 Hz) the owner binds; null when it provides no edge filter.
    double* highPassFrequency = nullptr;  // also known as the value highPassLine points to
    double* lowPassFrequency = nullptr;   // also known as the value lowPassLine points to
    double sampleRate = 0.0;
    NAudioFilters::Biquad sections[EqualizerMaxSections];
    int32_t sectionCount = 0;
    float bandGainScale = 1.0f;
    bool highPassActive = false;
    bool lowPassActive = false;
    NAudioFilters::BiquadCascade highPass;
    NAudioFilters::BiquadCascade lowPass;
    bool showResponse = true;
    bool showTwoResponses = false;
    // The frequency areas an editor shows, saved as "Areas".
    AreasSettings areas;
    // The bands as automatable parameters.
    NEqualizerAutomation automation{*this};
};

// The value through which controls edit a band's normalised Q; its text is the quality factor with two
// decimals, and a typed quality factor is read back into the normalised position.
class NValueQ : public NValueNumber<double, double, 0, 0> {
public:
    // Bound to the band's Q, which is clamped into 0..1; the default is the position of Q 1/sqrt(2).
    explicit NValueQ(NEqualizerBase::BandPoint& owner);
    using NValueNumber<double, double, 0, 0>::NValueNumber;
    NString FormatValue() const override;
    bool ParseText(const NString& text) override;

    NEqualizerBase::BandPoint* band = nullptr;  // the band whose Q it edits; null when bound otherwise

protected:
    bool ParseNumber(const NString& text, double& out) const override;
};
