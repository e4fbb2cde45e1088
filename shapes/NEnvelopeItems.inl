// The segment classes of NEnvelopeComputer; included once by NEnvelopeComputer.cpp.

namespace {

// n' of the repeating segments: round(64 c^2), at least 1.
double RepeatCountAtLeastOne(double c) noexcept {
    const int32_t n = EnvelopeRepeatCount(c);
    return n > 0 ? n : 1;
}

}  // namespace

class NEnvelopeComputer::ItemConstant final : public Item {
public:
    ItemConstant(double e, double v) noexcept : Item(e), value(v) {}
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemConstant>(*this); }
    void RenderFloats(float* out, double, double, int32_t count) const noexcept override { Fill(out, value, count); }
    void RenderDoubles(double* out, double, double, int32_t count) const noexcept override { Fill(out, value, count); }
    double GetValue(double) const noexcept override { return value; }
    double GetLeftSlope(double) const noexcept override { return 0.0; }
    double GetRightSlope(double) const noexcept override { return 0.0; }
    ItemConstant(const ItemConstant&) = default;

    double value;
};

class NEnvelopeComputer::ItemLinear final : public Item {
public:
    ItemLinear(const NEnvelopePoint& a, const NEnvelopePoint& b) noexcept : Item(b.x) {
        slope = (b.y - a.y) / (b.x - a.x);
        offset = a.y - slope * a.x;
    }
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemLinear>(*this); }
    void RenderFloats(float* out, double start, double step, int32_t count) const noexcept override {
        Render(out, start, step, count);
    }
    void RenderDoubles(double* out, double start, double step, int32_t count) const noexcept override {
        Render(out, start, step, count);
    }
    double GetValue(double x) const noexcept override { return slope * x + offset; }
    double GetLeftSlope(double) const noexcept override { return slope; }
    double GetRightSlope(double) const noexcept override { return slope; }
    ItemLinear(const ItemLinear&) = default;

    double slope, offset;

private:
    template <class T>
    void Render(T* out, double start, double step, int32_t count) const noexcept {
        double v = slope * start + offset;
        const double dv = slope * step;
        int32_t i = 0;
        for (; i + 4 <= count; i += 4) {
            out[i] = static_cast<T>(v);
            v += dv;
            out[i + 1] = static_cast<T>(v);
            v += dv;
            out[i + 2] = static_cast<T>(v);
            v += dv;
            out[i + 3] = static_cast<T>(v);
            v += dv;
        }
        for (; i < count; ++i) {
            out[i] = static_cast<T>(v);
            v += dv;
        }
    }
};

class NEnvelopeComputer::ItemQuadratic final : public Item {
public:
    ItemQuadratic(const NEnvelopePoint& a, const NEnvelopePoint& b) noexcept : Item(b.x) {
        const double dx = b.x - a.x;
        const double s = (b.y - a.y) / dx * (1.0 - a.c);
        const double q = (b.y - a.y - dx * s) / (dx * dx);
        r.a2 = q;
        r.a1 = s - 2.0 * q * a.x;
        r.a0 = q * a.x * a.x - s * a.x + a.y;
    }
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemQuadratic>(*this); }
    void RenderFloats(float* out, double start, double step, int32_t count) const noexcept override {
        RenderQuadraticFloats(r, out, start, step, count);
    }
    void RenderDoubles(double* out, double start, double step, int32_t count) const noexcept override {
        RenderQuadraticDoubles(r, out, start, step, count);
    }
    double GetValue(double x) const noexcept override { return r.ValueAt(x); }
    double GetLeftSlope(double x) const noexcept override { return 2.0 * r.a2 * x + r.a1; }
    double GetRightSlope(double x) const noexcept override { return 2.0 * r.a2 * x + r.a1; }
    ItemQuadratic(const ItemQuadratic&) = default;

    QuadraticRecord r;
};

namespace {

// The fourth-order shape for a curvature: c t^4 + (1 - c) t, or its point reflection for c <= 0.
void FourthOrderShape(double c, double s[5]) noexcept {
    if (c > 0) {
        s[4] = c, s[3] = 0.0, s[2] = 0.0, s[1] = 1.0 - c, s[0] = 0.0;
    } else {
        s[4] = c, s[3] = -4.0 * c, s[2] = 6.0 * c, s[1] = 1.0 - 3.0 * c, s[0] = 0.0;
    }
}

}  // namespace

class NEnvelopeComputer::ItemFourthOrder final : public Item {
public:
    ItemFourthOrder(const NEnvelopePoint& a, const NEnvelopePoint& b) noexcept : Item(b.x) {
        double s[5];
        FourthOrderShape(a.c, s);
        r = FitQuartic(s, a.x, a.y, b.x, b.y);
    }
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemFourthOrder>(*this); }
    void RenderFloats(float* out, double start, double step, int32_t count) const noexcept override {
        RenderQuarticFloats(r, out, start, step, count);
    }
    void RenderDoubles(double* out, double start, double step, int32_t count) const noexcept override {
        RenderQuarticDoubles(r, out, start, step, count);
    }
    double GetValue(double x) const noexcept override { return r.ValueAt(x); }
    double GetLeftSlope(double x) const noexcept override { return r.SlopeAt(x); }
    double GetRightSlope(double x) const noexcept override { return r.SlopeAt(x); }
    ItemFourthOrder(const ItemFourthOrder&) = default;

    QuarticRecord r;
};

class NEnvelopeComputer::ItemExponencial final : public Item {
public:
    ItemExponencial(const NEnvelopePoint& a, const NEnvelopePoint& b) noexcept : Item(b.x) {
        minusX0 = -a.x;
        invDx = 1.0 / (b.x - a.x);
        y0 = a.y;
        dy = b.y - a.y;
        e = std::exp(3.0 * a.c);
        invE = 1.0 / e;
    }
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemExponencial>(*this); }
    // Positions before the segment's start read as its start: the fractional power gives NaN there, and a
    // smoothing join whose window reaches back before the start would carry that NaN into the envelope.
    double GetValue(double x) const noexcept override {
        const double t = std::max(0.0, (x + minusX0) * invDx);
        return y0 + dy * (1.0 - std::pow(std::max(0.0, 1.0 - std::pow(t, e)), invE));
    }
    ItemExponencial(const ItemExponencial&) = default;

    double minusX0, invDx, y0, dy, e, invE;
};

class NEnvelopeComputer::ItemBezier final : public Item {
public:
    ItemBezier(const NEnvelopePoint& a, const NEnvelopePoint& b) noexcept : Item(b.x) {
        const double dx = b.x - a.x;
        SetupBezier(r, a.x, a.y, a.x + dx * (a.cx + 1.0) / 2.0, a.y + (b.y - a.y) * (a.c + 1.0) / 2.0, b.x, b.y);
    }
    ItemBezier(double x0, double y0, double xc, double yc, double x1, double y1) noexcept : Item(x1) {
        SetupBezier(r, x0, y0, xc, yc, x1, y1);
    }
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemBezier>(*this); }
    void RenderFloats(float* out, double start, double step, int32_t count) const noexcept override {
        RenderBezierFloats(r, out, start, step, count);
    }
    void RenderDoubles(double* out, double start, double step, int32_t count) const noexcept override {
        RenderBezierDoubles(r, out, start, step, count);
    }
    double GetValue(double x) const noexcept override { return r.ValueAt(x); }
    ItemBezier(const ItemBezier&) = default;

    BezierRecord r;
};

class NEnvelopeComputer::ItemDouble final : public Item {
public:
    ItemDouble(const NEnvelopePoint& a, const NEnvelopePoint& b) noexcept : Item(b.x) {
        const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
        double s[5];
        FourthOrderShape(a.c, s);
        first = FitQuartic(s, a.x, a.y, mx, my);
        FourthOrderShape(-a.c, s);
        second = FitQuartic(s, mx, my, b.x, b.y);
        split = mx;
    }
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemDouble>(*this); }
    void RenderFloats(float* out, double start, double step, int32_t count) const noexcept override {
        Render(out, start, step, count);
    }
    void RenderDoubles(double* out, double start, double step, int32_t count) const noexcept override {
        Render(out, start, step, count);
    }
    double GetValue(double x) const noexcept override { return x < split ? first.ValueAt(x) : second.ValueAt(x); }
    ItemDouble(const ItemDouble&) = default;

    QuarticRecord first, second;
    double split;

private:
    template <class T>
    void Render(T* out, double start, double step, int32_t count) const noexcept {
        int32_t k = 0;
        if (start < split && count > 0) {
            // A step that is not positive would give an infinite or negative sample count for the first
            // quartic, whose conversion to an integer is undefined: the whole run stays with it instead.
            const double m = step > 0.0 ? std::floor((split - start) / step) + 1.0 : count;
            k = m < count ? static_cast<int32_t>(m) : count;
            RenderEach(out, start, step, k, [&](double p) { return first.ValueAt(p); });
            start += k * step;
        }
        RenderEach(out + k, start, step, count - k, [&](double p) { return second.ValueAt(p); });
    }
};

class NEnvelopeComputer::ItemCubic final : public Item {
public:
    // The Hermite cubic from (xa, ya) with slope sa to (xb, yb) with slope sb.
    ItemCubic(double xa, double ya, double sa, double xb, double yb, double sb, double e) noexcept : Item(e) {
        const double W = xb - xa;
        const double P = (3.0 * (yb - ya) - (2.0 * sa + sb) * W) / (W * W);
        const double O = (yb - ya - W * W * P - sa * W) / (W * W * W);
        r.c3 = O;
        r.c2 = P - 3.0 * O * xa;
        r.c1 = sa - 2.0 * P * xa + 3.0 * O * xa * xa;
        r.c0 = ya - sa * xa + xa * xa * P - xa * xa * xa * O;
    }
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemCubic>(*this); }
    void RenderFloats(float* out, double start, double step, int32_t count) const noexcept override {
        RenderCubicFloats(r, out, start, step, count);
    }
    void RenderDoubles(double* out, double start, double step, int32_t count) const noexcept override {
        RenderCubicDoubles(r, out, start, step, count);
    }
    double GetValue(double x) const noexcept override { return r.ValueAt(x); }
    double GetLeftSlope(double x) const noexcept override { return (3.0 * r.c3 * x + 2.0 * r.c2) * x + r.c1; }
    double GetRightSlope(double x) const noexcept override { return (3.0 * r.c3 * x + 2.0 * r.c2) * x + r.c1; }
    ItemCubic(const ItemCubic&) = default;

    CubicRecord r;
};

namespace {

// One run per step of a stairs or pulses segment. A step that is not
// positive and finite fills the whole count with the value at start, so the
// loop always ends.
template <class S, class T>
void RenderRuns(const S& item, T* out, double position, double step, int32_t count) noexcept {
    if (!(step > 0.0 && std::isfinite(step))) {
        Fill(out, item.StepValue(item.StepAt(position)), count);
        return;
    }
    while (count > 0) {
        const int32_t k = item.StepAt(position);
        const double run = std::floor(((k + 1.0) * item.Unit() + item.x0 - position) / step) + 1.0;
        const int32_t m = run >= count ? count : (run < 1.0 || !(run == run) ? 1 : static_cast<int32_t>(run));
        Fill(out, item.StepValue(k), m);
        position += m * step;
        out += m;
        count -= m;
    }
}

// Saw, triangles and sines: levels a and b; the first point's curvature picks the direction.
struct Levels {
    double a, b;
    Levels(const NEnvelopePoint& p0, const NEnvelopePoint& p1) noexcept {
        if (p0.c + 1e-50 >= 0) {
            a = p0.y;
            b = p1.y;
        } else {
            a = p1.y;
            b = p0.y;
        }
    }
};

}  // namespace

// Stairs and pulses: runs of equal values filled at once.
class NEnvelopeComputer::ItemStairs final : public Item {
public:
    ItemStairs(const NEnvelopePoint& a, const NEnvelopePoint& b) noexcept : Item(b.x) {
        const double n = RepeatCountAtLeastOne(a.c);
        x0 = a.x;
        y0 = a.y;
        width = (b.x - a.x) / n;
        invWidth = 1.0 / width;
        height = (b.y - a.y) / n;
    }
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemStairs>(*this); }
    void RenderFloats(float* out, double start, double step, int32_t count) const noexcept override {
        RenderRuns(*this, out, start, step, count);
    }
    void RenderDoubles(double* out, double start, double step, int32_t count) const noexcept override {
        RenderRuns(*this, out, start, step, count);
    }
    double GetValue(double x) const noexcept override { return StepValue(StepAt(x)); }
    double GetLeftSlope(double) const noexcept override { return 0.0; }
    double GetRightSlope(double) const noexcept override { return 0.0; }
    ItemStairs(const ItemStairs&) = default;

    int32_t StepAt(double x) const noexcept { return TruncToInt32((x - x0) * invWidth); }
    double StepValue(int32_t k) const noexcept { return k * height + y0; }
    double Unit() const noexcept { return width; }

    double x0, y0, width, invWidth, height;
};

class NEnvelopeComputer::ItemPulses final : public Item {
public:
    ItemPulses(const NEnvelopePoint& a, const NEnvelopePoint& b) noexcept : Item(b.x) {
        const double n = RepeatCountAtLeastOne(a.c);
        x0 = a.x;
        if (a.c - 1e-20 > 0) {
            firstLevel = b.y;
            secondLevel = a.y;
        } else {
            firstLevel = a.y;
            secondLevel = b.y;
        }
        half = (b.x - a.x) / (2.0 * n);
        invHalf = 1.0 / half;
    }
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemPulses>(*this); }
    void RenderFloats(float* out, double start, double step, int32_t count) const noexcept override {
        RenderRuns(*this, out, start, step, count);
    }
    void RenderDoubles(double* out, double start, double step, int32_t count) const noexcept override {
        RenderRuns(*this, out, start, step, count);
    }
    double GetValue(double x) const noexcept override { return StepValue(StepAt(x)); }
    double GetLeftSlope(double) const noexcept override { return 0.0; }
    double GetRightSlope(double) const noexcept override { return 0.0; }
    ItemPulses(const ItemPulses&) = default;

    int32_t StepAt(double x) const noexcept { return TruncToInt32((x - x0) * invHalf); }
    double StepValue(int32_t k) const noexcept { return (k % 2 == 0) ? firstLevel : secondLevel; }
    double Unit() const noexcept { return half; }

    double x0, firstLevel, secondLevel, half, invHalf;
};

class NEnvelopeComputer::ItemSaw final : public Item {
public:
    ItemSaw(const NEnvelopePoint& p0, const NEnvelopePoint& p1) noexcept : Item(p1.x) {
        const Levels l(p0, p1);
        x0 = p0.x, a = l.a, b = l.b, range = b - a;
        k = RepeatCountAtLeastOne(p0.c) / (p1.x - p0.x);
    }
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemSaw>(*this); }
    double GetValue(double x) const noexcept override { return std::fmod((x - x0) * k, 1.0) * range + a; }
    ItemSaw(const ItemSaw&) = default;

    double x0, a, b, range, k;
};

class NEnvelopeComputer::ItemTriangles final : public Item {
public:
    ItemTriangles(const NEnvelopePoint& p0, const NEnvelopePoint& p1) noexcept : Item(p1.x) {
        const Levels l(p0, p1);
        x0 = p0.x, a = l.a, b = l.b, range = b - a;
        k = (2.0 * RepeatCountAtLeastOne(p0.c) - 1.0) / (p1.x - p0.x);
    }
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemTriangles>(*this); }
    double GetValue(double x) const noexcept override {
        return (1.0 - std::fabs(std::fmod((x - x0) * k, 2.0) - 1.0)) * range + a;
    }
    ItemTriangles(const ItemTriangles&) = default;

    double x0, a, b, range, k;
};

class NEnvelopeComputer::ItemSines final : public Item {
public:
    ItemSines(const NEnvelopePoint& p0, const NEnvelopePoint& p1) noexcept : Item(p1.x) {
        const Levels l(p0, p1);
        x0 = p0.x, a = l.a, b = l.b;
        amplitude = (b - a) / 2.0;
        centre = a + amplitude;
        k = (2.0 * Pi * RepeatCountAtLeastOne(p0.c) - Pi) / (p1.x - p0.x);
    }
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemSines>(*this); }
    double GetValue(double x) const noexcept override { return std::sin((x - x0) * k - Pi / 2.0) * amplitude + centre; }
    ItemSines(const ItemSines&) = default;

    double x0, a, b, amplitude, centre, k;
};

// The SSE variants: the same values, rendered through the vector library's SSE kernels.
class NEnvelopeComputer::ItemQuadraticSSE final : public Item {
public:
    ItemQuadraticSSE(const NEnvelopePoint& a, const NEnvelopePoint& b) noexcept : Item(b.x), base(a, b) {}
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemQuadraticSSE>(*this); }
    void RenderFloats(float* out, double start, double step, int32_t count) const noexcept override {
        const double c[3] = {base.r.a2, base.r.a1, base.r.a0};
        if (count > 0) SseEvalQuadraticF32(c, out, &start, &step, count);
    }
    void RenderDoubles(double* out, double start, double step, int32_t count) const noexcept override {
        const double c[3] = {base.r.a2, base.r.a1, base.r.a0};
        if (count > 0) SseEvalQuadraticF64(c, out, &start, &step, count);
    }
    double GetValue(double x) const noexcept override { return base.GetValue(x); }
    double GetLeftSlope(double x) const noexcept override { return base.GetLeftSlope(x); }
    double GetRightSlope(double x) const noexcept override { return base.GetRightSlope(x); }
    ItemQuadraticSSE(const ItemQuadraticSSE&) = default;

    ItemQuadratic base;
};

class NEnvelopeComputer::ItemFourthOrderSSE final : public Item {
public:
    ItemFourthOrderSSE(const NEnvelopePoint& a, const NEnvelopePoint& b) noexcept : Item(b.x), base(a, b) {}
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemFourthOrderSSE>(*this); }
    void RenderFloats(float* out, double start, double step, int32_t count) const noexcept override {
        const double c[5] = {base.r.k4, base.r.k3, base.r.k2, base.r.k1, base.r.k0};
        if (count > 0) SseEvalQuarticF32(c, out, &start, &step, count);
    }
    void RenderDoubles(double* out, double start, double step, int32_t count) const noexcept override {
        const double c[5] = {base.r.k4, base.r.k3, base.r.k2, base.r.k1, base.r.k0};
        if (count > 0) SseEvalQuarticF64(c, out, &start, &step, count);
    }
    double GetValue(double x) const noexcept override { return base.GetValue(x); }
    double GetLeftSlope(double x) const noexcept override { return base.GetLeftSlope(x); }
    double GetRightSlope(double x) const noexcept override { return base.GetRightSlope(x); }
    ItemFourthOrderSSE(const ItemFourthOrderSSE&) = default;

    ItemFourthOrder base;
};

class NEnvelopeComputer::ItemBezierSSE final : public Item {
public:
    ItemBezierSSE(const NEnvelopePoint& a, const NEnvelopePoint& b) noexcept : Item(b.x), base(a, b) {}
    ItemBezierSSE(double x0, double y0, double xc, double yc, double x1, double y1) noexcept
        : Item(x1), base(x0, y0, xc, yc, x1, y1) {}
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemBezierSSE>(*this); }
    void RenderFloats(float* out, double start, double step, int32_t count) const noexcept override {
        if (count <= 0) return;
        const BezierRecord& r = base.r;
        const double c[3] = {r.k2, r.k1, r.k0}, m[4] = {r.T0, r.D, r.F, r.invF};
        if (r.linear)
            SseEvalQuadraticF32(c, out, &start, &step, count);
        else
            SseEvalBezierF32(c, m, out, &start, &step, count);
    }
    void RenderDoubles(double* out, double start, double step, int32_t count) const noexcept override {
        if (count <= 0) return;
        const BezierRecord& r = base.r;
        const double c[3] = {r.k2, r.k1, r.k0}, m[4] = {r.T0, r.D, r.F, r.invF};
        if (r.linear)
            SseEvalQuadraticF64(c, out, &start, &step, count);
        else
            SseEvalBezierF64(c, m, out, &start, &step, count);
    }
    double GetValue(double x) const noexcept override { return base.GetValue(x); }
    ItemBezierSSE(const ItemBezierSSE&) = default;

    ItemBezier base;
};

// Numeric slopes (the base class's finite differences), unlike ItemCubic.
class NEnvelopeComputer::ItemCubicSSE final : public Item {
public:
    ItemCubicSSE(double xa, double ya, double sa, double xb, double yb, double sb, double e) noexcept
        : Item(e), base(xa, ya, sa, xb, yb, sb, e) {}
    std::unique_ptr<Item> Clone() const override { return std::make_unique<ItemCubicSSE>(*this); }
    void RenderFloats(float* out, double start, double step, int32_t count) const noexcept override {
        const double c[4] = {base.r.c3, base.r.c2, base.r.c1, base.r.c0};
        if (count > 0) SseEvalCubicF32(c, out, &start, &step, count);
    }
    void RenderDoubles(double* out, double start, double step, int32_t count) const noexcept override {
        const double c[4] = {base.r.c3, base.r.c2, base.r.c1, base.r.c0};
        if (count > 0) SseEvalCubicF64(c, out, &start, &step, count);
    }
    double GetValue(double x) const noexcept override { return base.GetValue(x); }
    ItemCubicSSE(const ItemCubicSSE&) = default;

    ItemCubic base;
};
