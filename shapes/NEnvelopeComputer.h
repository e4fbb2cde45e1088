#pragma once
// NEnvelopeComputer: an envelope turned into a function of X. One segment item
// per stretch between points (plus a constant before the first and after the
// last point and the joins that smoothing inserts), ordered by their ends, and
// a cursor so that positions moving forward find their segment without search.
//
// Threads: no lock of its own. Building allocates; evaluation and rendering do
// not, and may run on the audio thread while nobody rebuilds the computer.

#include <cstdint>
#include <memory>
#include <vector>

class NEnvelope;
struct NEnvelopePoint;

class NEnvelopeComputer {
public:
    // Coefficients in absolute X: a2 x^2 + a1 x + a0.
    struct QuadraticRecord {
        double a2 = 0.0, a1 = 0.0, a0 = 0.0;
        double ValueAt(double x) const noexcept { return (a2 * x + a1) * x + a0; }
    };
    // c3 x^3 + c2 x^2 + c1 x + c0.
    struct CubicRecord {
        double c3 = 0.0, c2 = 0.0, c1 = 0.0, c0 = 0.0;
        double ValueAt(double x) const noexcept { return ((c3 * x + c2) * x + c1) * x + c0; }
    };
    // k4 x^4 + k3 x^3 + k2 x^2 + k1 x + k0.
    struct QuarticRecord {
        double k4 = 0.0, k3 = 0.0, k2 = 0.0, k1 = 0.0, k0 = 0.0;
        double ValueAt(double x) const noexcept { return (((k4 * x + k3) * x + k2) * x + k1) * x + k0; }
        double SlopeAt(double x) const noexcept { return ((4.0 * k4 * x + 3.0 * k3) * x + 2.0 * k2) * x + k1; }
    };
    // A quadratic Bezier curve y(t) = k2 t^2 + k1 t + k0 with the parameter map
    // t(x) = sqrt(F x + D) invF + T0; with the linear flag k2, k1, k0 are a
    // plain quadratic in x.
    // Also known as the coefficients c0, c1, c2 (k2, k1, k0), the x-is-linear flag and the map m0..m3 (T0, D, F, invF).
    struct BezierRecord {
        double k2 = 0.0, k1 = 0.0, k0 = 0.0;
        int32_t linear = 0;
        double T0 = 0.0, D = 0.0, F = 0.0, invF = 0.0;
        // The curve at x; the root's argument is clamped at 0, so rounding
        // just outside the curve gives its end value rather than NaN.
        double ValueAt(double x) const noexcept;
    };

    // Polynomial renderers: the polynomial at x, x + step, ... (x advanced by
    // repeated addition), count values; nothing for count <= 0.
    static void RenderQuadraticDoubles(const QuadraticRecord& r, double* out, double x, double step,
                                       int32_t count) noexcept;
    static void RenderQuadraticFloats(const QuadraticRecord& r, float* out, double x, double step,
                                      int32_t count) noexcept;
    static void RenderCubicDoubles(const CubicRecord& r, double* out, double x, double step, int32_t count) noexcept;
    static void RenderCubicFloats(const CubicRecord& r, float* out, double x, double step, int32_t count) noexcept;
    static void RenderQuarticDoubles(const QuarticRecord& r, double* out, double x, double step,
                                     int32_t count) noexcept;
    static void RenderQuarticFloats(const QuarticRecord& r, float* out, double x, double step, int32_t count) noexcept;
    static void RenderBezierDoubles(const BezierRecord& r, double* out, double x, double step, int32_t count) noexcept;
    static void RenderBezierFloats(const BezierRecord& r, float* out, double x, double step, int32_t count) noexcept;
    // The expansion in powers of x of y0 + (y1 - y0) s((x - x0) / (x1 - x0)) for
    // the shape s(t) = s[4] t^4 + ... + s[0].
    static QuarticRecord FitQuartic(const double s[5], double x0, double y0, double x1, double y1) noexcept;
    // The curve from (x0, y0) with control point (xc, yc) to (x1, y1).
    static void SetupBezier(BezierRecord& r, double x0, double y0, double xc, double yc, double x1, double y1) noexcept;

    // One segment: a closed-form function of X covering the positions from the
    // previous item's end (inclusive) to its own end (exclusive).
    class Item {
    public:
        double end = 0.0;

        explicit Item(double e) noexcept : end(e) {}
        virtual ~Item() = default;
        // A new item of the same class with every field copied.
        virtual std::unique_ptr<Item> Clone() const = 0;
        // The values at start, start + step, ... into count floats (doubles).
        virtual void RenderFloats(float* out, double start, double step, int32_t count) const noexcept;
        virtual void RenderDoubles(double* out, double start, double step, int32_t count) const noexcept;
        virtual double GetValue(double x) const noexcept = 0;
        // Slopes by finite differences unless a class has analytic ones.
        virtual double GetLeftSlope(double x) const noexcept { return (GetValue(x) - GetValue(x - 1e-10)) * 1e10; }
        virtual double GetRightSlope(double x) const noexcept { return (GetValue(x + 1e-10) - GetValue(x)) * 1e10; }

    protected:
        Item(const Item&) = default;
    };

    class ItemConstant;
    class ItemLinear;
    class ItemQuadratic;
    class ItemFourthOrder;
    class ItemExponencial;
    class ItemBezier;
    class ItemDouble;
    class ItemCubic;
    class ItemStairs;
    class ItemPulses;
    class ItemSaw;
    class ItemTriangles;
    class ItemSines;
    class ItemQuadraticSSE;
    class ItemFourthOrderSSE;
    class ItemBezierSSE;
    class ItemCubicSSE;

    // Which classes a build creates for the curved segments: the processor's
    // choice (the SSE variants when it has SSE2), or one set forced (tests).
    enum class ItemSet { Auto, Plain, Sse };
    // Not thread-safe: set before building, from tests or start-up code.
    static void SetItemSet(ItemSet set) noexcept;
    static bool UsesSseItems() noexcept;

    // One constant segment at 0 up to 1.7e308 (a valid computer before any build).
    NEnvelopeComputer();
    NEnvelopeComputer(const NEnvelopeComputer& other);
    NEnvelopeComputer& operator=(const NEnvelopeComputer& other);
    NEnvelopeComputer(NEnvelopeComputer&&) noexcept = default;
    NEnvelopeComputer& operator=(NEnvelopeComputer&&) noexcept = default;
    ~NEnvelopeComputer();

    // Replaces the segments by new ones for the envelope's normalised points.
    // A point type outside 0..11 throws "Invalid control point type." and
    // leaves the computer as it was.
    void BuildSegments(const NEnvelope& envelope);
    // The value at x, moving the cursor forward. x must be below 1.7e308;
    // NaN evaluates the current segment without moving.
    double ComputeAt(double x) noexcept;
    // Moves the cursor back so that the next ComputeAt(x) is right.
    void SeekBackTo(double x) noexcept;
    // count values at x, x + step, ... through the segments' renderers. A step
    // that is not positive and finite renders the whole run with the segment
    // holding x. Also known as RenderRangeDoubles and RenderRange (floats); the
    // segments' RenderDoubles and RenderFloats are in turn also called
    // Item::RenderDouble and Item::RenderFloat.
    void RenderDouble(double* out, double x, double step, int32_t count) noexcept;
    void RenderFloat(float* out, double x, double step, int32_t count) noexcept;

    int32_t SegmentCount() const noexcept { return static_cast<int32_t>(segments_.size()); }
    const Item& Segment(int32_t index) const noexcept { return *segments_[static_cast<size_t>(index)]; }
    double Position() const noexcept { return position_; }
    int32_t Current() const noexcept { return current_; }
    double MinX() const noexcept { return minX_; }
    double MaxX() const noexcept { return maxX_; }
    // The position from which the envelope stays at 0; 1.7e308 when it does not end at 0.
    double EndPosition() const noexcept { return endPosition_; }

private:
    template <class T>
    void RenderRange(T* out, double x, double step, int32_t count, bool raiseToEnd) noexcept;

    std::vector<std::unique_ptr<Item>> segments_;
    double position_ = 0.0;
    int32_t current_ = 0;
    double minX_ = 0.0;
    double maxX_ = 1.0;
    double endPosition_ = 1.7e308;
};

// The interpolated value of a periodic 8192-sample table (with a guard sample
// 8192 equal to sample 0) at a phase in cycles. Phases outside 0..1 wrap;
// NaN and infinite phases read sample 0. Inline: the oscillators call it per sample.
inline double ReadWaveTable(const float* table, double phase) noexcept {
    const double p = phase * 8192.0;
    if (!(p >= -9.0e15 && p <= 9.0e15)) return table[0];
    // Floor (trunc for the phases >= 0 of the table's readers), so negative phases wrap.
    int64_t i = static_cast<int64_t>(p);
    if (p < static_cast<double>(i)) --i;
    const int32_t index = static_cast<int32_t>(i & 8191);
    const float frac = static_cast<float>(p - static_cast<double>(i));
    return (1.0f - frac) * table[index] + frac * table[index + 1];
}
