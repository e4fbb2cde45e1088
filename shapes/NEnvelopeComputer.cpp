#include "shapes/NEnvelopeComputer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/NException.h"
#include "shapes/NEnvelope.h"
#include "vector/basic/VecBasic.h"
#include "vector/sse/VecSseRoutines.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Huge = 1.7e308;

// Groups of four samples, then the rest; x is a running sum either way, so the grouping changes no value.
template <class T, class F>
void RenderEach(T* out, double x, double step, int32_t count, F value) noexcept {
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        out[i] = static_cast<T>(value(x));
        x += step;
        out[i + 1] = static_cast<T>(value(x));
        x += step;
        out[i + 2] = static_cast<T>(value(x));
        x += step;
        out[i + 3] = static_cast<T>(value(x));
        x += step;
    }
    for (; i < count; ++i) {
        out[i] = static_cast<T>(value(x));
        x += step;
    }
}

void Fill(float* out, double v, int32_t n) noexcept {
    if (n > 0) VecAssertDone(VecSetF32(static_cast<float>(v), out, n));
}
void Fill(double* out, double v, int32_t n) noexcept {
    if (n > 0) VecAssertDone(VecSetF64(v, out, n));
}

}  // namespace

// ---- Records and renderers -----------------------------------------------------------------

double NEnvelopeComputer::BezierRecord::ValueAt(double x) const noexcept {
    if (linear) return (k2 * x + k1) * x + k0;
    const double t = std::sqrt(std::max(0.0, F * x + D)) * invF + T0;
    return (k2 * t + k1) * t + k0;
}

void NEnvelopeComputer::RenderQuadraticDoubles(const QuadraticRecord& r, double* out, double x, double step,
                                               int32_t count) noexcept {
    RenderEach(out, x, step, count, [&](double p) { return r.ValueAt(p); });
}
void NEnvelopeComputer::RenderQuadraticFloats(const QuadraticRecord& r, float* out, double x, double step,
                                              int32_t count) noexcept {
    RenderEach(out, x, step, count, [&](double p) { return r.ValueAt(p); });
}
void NEnvelopeComputer::RenderCubicDoubles(const CubicRecord& r, double* out, double x, double step,
                                           int32_t count) noexcept {
    RenderEach(out, x, step, count, [&](double p) { return r.ValueAt(p); });
}
void NEnvelopeComputer::RenderCubicFloats(const CubicRecord& r, float* out, double x, double step,
                                          int32_t count) noexcept {
    RenderEach(out, x, step, count, [&](double p) { return r.ValueAt(p); });
}
void NEnvelopeComputer::RenderQuarticDoubles(const QuarticRecord& r, double* out, double x, double step,
                                             int32_t count) noexcept {
    RenderEach(out, x, step, count, [&](double p) { return r.ValueAt(p); });
}
void NEnvelopeComputer::RenderQuarticFloats(const QuarticRecord& r, float* out, double x, double step,
                                            int32_t count) noexcept {
    RenderEach(out, x, step, count, [&](double p) { return r.ValueAt(p); });
}
void NEnvelopeComputer::RenderBezierDoubles(const BezierRecord& r, double* out, double x, double step,
                                            int32_t count) noexcept {
    RenderEach(out, x, step, count, [&](double p) { return r.ValueAt(p); });
}
void NEnvelopeComputer::RenderBezierFloats(const BezierRecord& r, float* out, double x, double step,
                                           int32_t count) noexcept {
    RenderEach(out, x, step, count, [&](double p) { return r.ValueAt(p); });
}

NEnvelopeComputer::QuarticRecord NEnvelopeComputer::FitQuartic(const double s[5], double x0, double y0, double x1,
                                                               double y1) noexcept {
    // u = g x + h; Horner over polynomials in x: p = p * u + s[k].
    const double g = 1.0 / (x1 - x0);
    const double h = -x0 * g;
    double p[5] = {s[4], 0.0, 0.0, 0.0, 0.0};  // p[k]: coefficient of x^k
    for (int k = 3; k >= 0; --k) {
        double q[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
        for (int j = 0; j < 4; ++j) {
            q[j] += p[j] * h;
            q[j + 1] += p[j] * g;
        }
        q[0] += s[k];
        std::copy(q, q + 5, p);
    }
    const double dy = y1 - y0;
    QuarticRecord r;
    r.k4 = dy * p[4];
    r.k3 = dy * p[3];
    r.k2 = dy * p[2];
    r.k1 = dy * p[1];
    r.k0 = dy * p[0] + y0;
    return r;
}

void NEnvelopeComputer::SetupBezier(BezierRecord& r, double x0, double y0, double xc, double yc, double x1,
                                    double y1) noexcept {
    const double A = y0 - 2.0 * yc + y1;
    const double B = 2.0 * (yc - y0);
    const double C = y0;
    r.k2 = A;
    r.k1 = B;
    r.k0 = C;
    const double F = x0 - 2.0 * xc + x1;
    if (std::fabs(F) < 1e-10) {
        r.linear = 1;
        const double g = 1.0 / (x1 - x0);
        const double bg = B * g;
        r.k2 = A * g * g;
        r.k0 = r.k2 * x0 * x0 - bg * x0 + C;
        r.k1 = bg - 2.0 * r.k2 * x0;
        r.T0 = r.D = r.F = r.invF = 0.0;
        return;
    }
    r.linear = 0;
    r.D = xc * xc - x1 * x0;
    r.F = F;
    r.T0 = (x0 - xc) / F;
    r.invF = 1.0 / F;
}

// ---- Items ---------------------------------------------------------------------------------

void NEnvelopeComputer::Item::RenderFloats(float* out, double start, double step, int32_t count) const noexcept {
    RenderEach(out, start, step, count, [&](double p) { return GetValue(p); });
}
void NEnvelopeComputer::Item::RenderDoubles(double* out, double start, double step, int32_t count) const noexcept {
    RenderEach(out, start, step, count, [&](double p) { return GetValue(p); });
}

#include "shapes/NEnvelopeItems.inl"

// ---- Computer ------------------------------------------------------------------------------

namespace {
NEnvelopeComputer::ItemSet ChosenItemSet = NEnvelopeComputer::ItemSet::Auto;
}

void NEnvelopeComputer::SetItemSet(ItemSet set) noexcept { ChosenItemSet = set; }

bool NEnvelopeComputer::UsesSseItems() noexcept {
    return ChosenItemSet == ItemSet::Sse || (ChosenItemSet == ItemSet::Auto && CpuHasSse2 != 0);
}

NEnvelopeComputer::NEnvelopeComputer() { segments_.push_back(std::make_unique<ItemConstant>(Huge, 0.0)); }

NEnvelopeComputer::~NEnvelopeComputer() = default;

NEnvelopeComputer::NEnvelopeComputer(const NEnvelopeComputer& other)
    : position_(other.position_),
      current_(other.current_),
      minX_(other.minX_),
      maxX_(other.maxX_),
      endPosition_(other.endPosition_) {
    segments_.reserve(other.segments_.size());
    for (const auto& item : other.segments_) segments_.push_back(item->Clone());
}

NEnvelopeComputer& NEnvelopeComputer::operator=(const NEnvelopeComputer& other) {
    if (this != &other) {
        NEnvelopeComputer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

namespace {

using Item = NEnvelopeComputer::Item;

// The slope of a "Smooth 2" point Q between U and V.
double NeighbourSlope(const NEnvelopePoint& u, const NEnvelopePoint& q, const NEnvelopePoint& v) noexcept {
    if (std::fabs(u.x - q.x) < 1e-50 || std::fabs(q.x - v.x) < 1e-50 || q.y - 1e-20 <= std::min(u.y, v.y)) return 0.0;
    return ((q.y - u.y) / (q.x - u.x) + (v.y - q.y) / (v.x - q.x)) / 2.0;
}

[[noreturn]] void ThrowInvalidType() { throw NException(NString(), "Invalid control point type."); }

}  // namespace

void NEnvelopeComputer::BuildSegments(const NEnvelope& envelope) {
    // Built aside and swapped in, so that a failure leaves the old segments whole.
    std::vector<std::unique_ptr<Item>> items;
    const NEnvelopePointList& pts = envelope.points;
    const int32_t n = pts.Count();
    if (n == 0 || n == 1) {
        const double v = n == 0 ? (envelope.MinY + envelope.MaxY) / 2.0 : pts[0].y;
        items.push_back(std::make_unique<ItemConstant>(Huge, v));
        segments_.swap(items);
        current_ = 0;
        minX_ = envelope.MinX;
        maxX_ = envelope.MaxX;
        return;
    }

    struct Pending {
        size_t index;
        int32_t type;
        int32_t i;
    };
    std::vector<Pending> pending;
    const bool sse = UsesSseItems();
    auto cubic = [sse](double xa, double ya, double sa, double xb, double yb, double sb,
                       double e) -> std::unique_ptr<Item> {
        if (sse) return std::make_unique<ItemCubicSSE>(xa, ya, sa, xb, yb, sb, e);
        return std::make_unique<ItemCubic>(xa, ya, sa, xb, yb, sb, e);
    };
    auto bezier = [sse](double x0, double y0, double xc, double yc, double x1, double y1) -> std::unique_ptr<Item> {
        if (sse) return std::make_unique<ItemBezierSSE>(x0, y0, xc, yc, x1, y1);
        return std::make_unique<ItemBezier>(x0, y0, xc, yc, x1, y1);
    };
    items.push_back(std::make_unique<ItemConstant>(pts[0].x, pts[0].y));
    for (int32_t i = 1; i < n; ++i) {
        const NEnvelopePoint& a = pts[i - 1];
        const NEnvelopePoint& b = pts[i];
        const double e = b.x;
        if (std::fabs(b.x - a.x) <= 1e-8) {
            items.push_back(std::make_unique<ItemConstant>(e, a.y));
            continue;
        }
        switch (a.Type) {
        case EnvelopeStairs:
            if (EnvelopeRepeatCount(a.c) < 2)
                items.push_back(std::make_unique<ItemConstant>(e, a.y));
            else
                items.push_back(std::make_unique<ItemStairs>(a, b));
            break;
        case EnvelopePulses: items.push_back(std::make_unique<ItemPulses>(a, b)); break;
        case EnvelopeSaw: items.push_back(std::make_unique<ItemSaw>(a, b)); break;
        case EnvelopeTriangles: items.push_back(std::make_unique<ItemTriangles>(a, b)); break;
        case EnvelopeSines: items.push_back(std::make_unique<ItemSines>(a, b)); break;
        case EnvelopeSmooth1:
        case EnvelopeSmooth2:
            pending.push_back({items.size(), a.Type, i});
            items.push_back(nullptr);
            break;
        default: {
            if (a.Type < 0 || a.Type > EnvelopeDouble1) ThrowInvalidType();
            const bool flat = std::fabs(a.y - b.y) < 1e-20;
            const bool straight = std::fabs(a.c) < 1e-20 && (a.Type != EnvelopeFree1 || std::fabs(a.cx) < 1e-20);
            if (flat)
                items.push_back(std::make_unique<ItemConstant>(e, a.y));
            else if (straight)
                items.push_back(std::make_unique<ItemLinear>(a, b));
            else if (a.Type == EnvelopeMode1 && sse)
                items.push_back(std::make_unique<ItemQuadraticSSE>(a, b));
            else if (a.Type == EnvelopeMode1)
                items.push_back(std::make_unique<ItemQuadratic>(a, b));
            else if (a.Type == EnvelopeMode2 && sse)
                items.push_back(std::make_unique<ItemFourthOrderSSE>(a, b));
            else if (a.Type == EnvelopeMode2)
                items.push_back(std::make_unique<ItemFourthOrder>(a, b));
            else if (a.Type == EnvelopeMode3)
                items.push_back(std::make_unique<ItemExponencial>(a, b));
            else if (a.Type == EnvelopeFree1 && sse)
                items.push_back(std::make_unique<ItemBezierSSE>(a, b));
            else if (a.Type == EnvelopeFree1)
                items.push_back(std::make_unique<ItemBezier>(a, b));
            else
                items.push_back(std::make_unique<ItemDouble>(a, b));
            break;
        }
        }
    }
    items.push_back(std::make_unique<ItemConstant>(Huge, pts[n - 1].y));

    for (const Pending& p : pending) {
        const NEnvelopePoint& a = pts[p.i - 1];
        const NEnvelopePoint& b = pts[p.i];
        double s0, s1;
        if (p.type == EnvelopeSmooth1) {
            s0 = items[p.index - 1]->GetLeftSlope(a.x);
            const Item* next = items[p.index + 1].get();
            s1 = next != nullptr ? next->GetRightSlope(b.x) : 0.0;
        } else {
            const NEnvelopePoint& before = pts[p.i < 2 ? 0 : p.i - 2];
            const NEnvelopePoint& after = pts[p.i == n - 1 ? n - 1 : p.i + 1];
            s0 = NeighbourSlope(before, a, b);
            s1 = NeighbourSlope(a, b, after);
        }
        items[p.index] = cubic(a.x, a.y, s0, b.x, b.y, s1, b.x);
    }

    double endPosition = Huge;
    bool nonZeroSeen = false;
    for (int32_t i = n - 1; i >= 0; --i) {
        const NEnvelopePoint& p = pts[i];
        const double x = p.x;
        if ((i + 1 < n && std::fabs(pts[i + 1].x - x) <= 1e-8) || (i > 0 && std::fabs(x - pts[i - 1].x) <= 1e-8))
            continue;
        if (std::fabs(p.y) < 1e-50) {
            if (!nonZeroSeen) endPosition = x;
        } else {
            nonZeroSeen = true;
        }
        if (!(std::fabs(p.SmoothX2) >= 1e-5 || std::fabs(p.SmoothX1) >= 1e-5)) continue;
        double left, right;
        if (p.Flags & NEnvelopePoint::Proportional) {
            double half = Huge;
            if (i > 0) half = std::min(half, x - (pts[i - 1].x + x) / 2.0);
            if (i + 1 < n) half = std::min(half, (x + pts[i + 1].x) / 2.0 - x);
            left = x - half;
            right = x + half;
        } else {
            left = i > 0 ? (pts[i - 1].x + x) / 2.0 : 0.0;
            right = i + 1 < n ? (x + pts[i + 1].x) / 2.0 : 0.0;
            if (i == 0) left = x - (right - x);
            if (i == n - 1) right = x + (x - left);
        }
        const double u1 = p.SmoothX1;
        const double u2 = (p.Flags & NEnvelopePoint::LockSides) ? p.SmoothX1 : p.SmoothX2;
        const double H = (1.0 - u1) * x + u1 * left;
        const double I = (1.0 - u2) * x + u2 * right;
        Item& before = *items[static_cast<size_t>(i)];
        const Item& after = *items[static_cast<size_t>(i) + 1];
        const double J = before.GetValue(H);
        const double K = after.GetValue(I);
        if (std::fabs(J - K) < 1e-50 && std::fabs(J - p.y) < 1e-50) continue;
        const double L = before.GetLeftSlope(H);
        const double M = after.GetRightSlope(I);
        std::unique_ptr<Item> join;
        if (p.SmoothingType == EnvelopeSmoothingMode1) {
            const double d = std::fabs(L - M) < 1e-50 ? Huge : (J - K - (H - I) * M) / (M - L);
            if (d < 1e-10 || d > (I - H) - 1e-10)
                join = cubic(H, J, L, I, K, M, I);
            else
                join = bezier(H, J, H + d, J + L * d, I, K);
        } else if (p.SmoothingType == EnvelopeSmoothingMode2) {
            join = cubic(H, J, L, I, K, M, I);
        } else {
            continue;
        }
        items.insert(items.begin() + i + 1, std::move(join));
        if (std::fabs(K) < 1e-50) {
            if (!nonZeroSeen) endPosition = I;
        } else {
            nonZeroSeen = true;
        }
        items[static_cast<size_t>(i)]->end = H;
    }

    segments_.swap(items);
    endPosition_ = endPosition;
    minX_ = envelope.MinX;
    maxX_ = envelope.MaxX;
    current_ = 0;
    position_ = envelope.MinX;
}

double NEnvelopeComputer::ComputeAt(double x) noexcept {
    const int32_t last = SegmentCount() - 1;
    while (current_ < last && x >= segments_[static_cast<size_t>(current_)]->end) ++current_;
    position_ = x;
    return segments_[static_cast<size_t>(current_)]->GetValue(x);
}

void NEnvelopeComputer::SeekBackTo(double x) noexcept {
    if (!(x < position_)) return;
    while (current_ > 0 && segments_[static_cast<size_t>(current_) - 1]->end > x) --current_;
    position_ = x;
}

template <class T>
void NEnvelopeComputer::RenderRange(T* out, double x, double step, int32_t count, bool raiseToEnd) noexcept {
    const int32_t last = SegmentCount() - 1;
    while (current_ < last && x >= segments_[static_cast<size_t>(current_)]->end) ++current_;
    if (count <= 0) {
        position_ = x;
        return;
    }
    if (!std::isfinite(step)) step = 0.0;  // every sample at x rather than NaN positions
    const bool usableStep = step > 0.0;
    const double inv = usableStep ? 1.0 / step : 0.0;
    while (count > 0) {
        const Item& s = *segments_[static_cast<size_t>(current_)];
        int32_t k = count;
        bool finished = false;
        if (current_ < last && usableStep) {
            const double m = std::ceil((s.end - x) * inv);
            if (m < count) {
                k = m > 0.0 ? static_cast<int32_t>(m) : 0;
                finished = true;
            }
        }
        if constexpr (sizeof(T) == sizeof(float))
            s.RenderFloats(out, x, step, k);
        else
            s.RenderDoubles(out, x, step, k);
        out += k;
        count -= k;
        x += k * step;
        if (finished) {
            if (raiseToEnd && x < s.end) x = s.end;
            ++current_;
        }
    }
    position_ = x;
}

void NEnvelopeComputer::RenderDouble(double* out, double x, double step, int32_t count) noexcept {
    RenderRange(out, x, step, count, false);
}

void NEnvelopeComputer::RenderFloat(float* out, double x, double step, int32_t count) noexcept {
    RenderRange(out, x, step, count, true);
}
