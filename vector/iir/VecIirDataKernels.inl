// The IIR kernels for integer and complex data (VecIirDataKernels.h), written once with 128-bit SSE
// intrinsics and compiled into each SIMD path after VecIirSimdKernels.inl, whose helpers they share
// (Load2, Load4, NumeratorF64, RecursiveF64, NumeratorF32, RecursiveF32, SampleDirect and the
// one-sample biquad steps). The complex float block kernels of the Avx path work on eight-float rows
// and are defined in its own file, behind this one.

namespace {

// ---------------------------------------------------------------------------------------------------
// Output conversion

// 2^-scaleFactor, formed by subtracting scaleFactor from the exponent field of 1.0.
inline double ScaleFactorF64(int32_t scaleFactor) {
    const uint64_t bits =
        0x3FF0000000000000ull - static_cast<uint64_t>(static_cast<int64_t>(scaleFactor)) * (1ull << 52);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
inline float ScaleFactorF32(int32_t scaleFactor) {
    const uint32_t bits = 0x3F800000u - static_cast<uint32_t>(scaleFactor) * (1u << 23);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Doubles to integers of I (int16_t or int32_t) at dst: scaled, limited to the type's range (minimum
// first: NaN gives the upper bound), converted in the current rounding mode.
template <class I>
struct IntOutput {
    static constexpr double Upper = sizeof(I) == 2 ? 32767.0 : 2147483647.0;
    static constexpr double Lower = sizeof(I) == 2 ? -32768.0 : -2147483648.0;
    I* dst;
    __m128d factor;
    IntOutput(I* d, int32_t scaleFactor) : dst(d), factor(_mm_set1_pd(ScaleFactorF64(scaleFactor))) {}

    __m128i Convert(__m128d v) const {
        const __m128d limited = _mm_max_pd(_mm_min_pd(_mm_mul_pd(v, factor), _mm_set1_pd(Upper)), _mm_set1_pd(Lower));
        return _mm_cvtpd_epi32(limited);
    }
    void Put2(int64_t t, __m128d v) const {
        const __m128i r = Convert(v);
        if constexpr (sizeof(I) == 2) {
            const int32_t packed = _mm_cvtsi128_si32(_mm_packs_epi32(r, r));
            std::memcpy(dst + t, &packed, 4);
        } else {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + t), r);
        }
    }
    void Put4(int64_t t, __m128d lo, __m128d hi) const {
        Put2(t, lo);
        Put2(t + 2, hi);
    }
    void Put1(int64_t t, double v) const {
        const __m128i r = Convert(_mm_set_sd(v));
        if constexpr (sizeof(I) == 2) {
            dst[t] = static_cast<int16_t>(_mm_extract_epi16(_mm_packs_epi32(r, r), 0));
        } else {
            dst[t] = _mm_cvtsi128_si32(r);
        }
    }
};

// Complex doubles to complex floats at dst, rounded in the current mode, unscaled.
struct ComplexFloatOutput {
    float* dst;
    void Put2(int64_t t, __m128d v) const { _mm_storel_pi(reinterpret_cast<__m64*>(dst + t), _mm_cvtpd_ps(v)); }
};

// Floats to 16-bit integers: scaled, saturated to -32768..32767 (maximum first: NaN gives -32768),
// converted in the current rounding mode. Limiting before the conversion keeps values beyond the
// 32-bit range from turning into the conversion's overflow value.
struct S16OutputF32 {
    int16_t* out;
    __m128 factor;
    S16OutputF32(int16_t* o, int32_t scaleFactor) : out(o), factor(_mm_set1_ps(ScaleFactorF32(scaleFactor))) {}

    __m128i Convert(__m128 v) const {
        const __m128 limited =
            _mm_min_ps(_mm_max_ps(_mm_mul_ps(v, factor), _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
        const __m128i r = _mm_cvtps_epi32(limited);
        return _mm_packs_epi32(r, r);
    }
    void Put4(int64_t t, __m128 v) const { _mm_storel_epi64(reinterpret_cast<__m128i*>(out + t), Convert(v)); }
    void Put2(int64_t t, __m128 v) const {
        const int32_t packed = _mm_cvtsi128_si32(Convert(v));
        std::memcpy(out + t, &packed, 4);
    }
    void Put1(int64_t t, float v) const { out[t] = static_cast<int16_t>(_mm_extract_epi16(Convert(_mm_set_ss(v)), 0)); }
};

// ---------------------------------------------------------------------------------------------------
// One sample, real data

template <class I>
void SampleDirectIntF64(const I* src, I* dst, double* history, VecIirState* state, int32_t scaleFactor) {
    const double y = SampleDirect(static_cast<double>(*src), static_cast<const double*>(state->taps),
                                  static_cast<double*>(state->delayLine), state->delayLength);
    if (history != nullptr) *history = y;
    IntOutput<I>(dst, scaleFactor).Put1(0, y);
}
template <class I>
void SampleDirectF64(const I* src, I* dst, VecIirState* state, int32_t scaleFactor) {
    SampleDirectIntF64<I>(src, dst, nullptr, state, scaleFactor);
}
template <class I>
void SampleBiquadIntF64(const I* src, I* dst, VecIirState* state, int32_t scaleFactor) {
    // The sections run to the end of the delay line: two values each, at least one section.
    const int64_t sections = state->delayLength / 2 > 1 ? state->delayLength / 2 : 1;
    const double y = SampleBiquadF64(static_cast<double>(*src), static_cast<const double*>(state->expandedTaps),
                                     static_cast<double*>(state->delayLine), sections);
    IntOutput<I>(dst, scaleFactor).Put1(0, y);
}

void SampleDirectHistoryS16F32(const int16_t* src, int16_t* dst, float* history, VecIirState* state,
                               int32_t scaleFactor) {
    const float y = SampleDirect(static_cast<float>(*src), static_cast<const float*>(state->taps),
                                 static_cast<float*>(state->delayLine), state->delayLength);
    if (history != nullptr) *history = y;
    S16OutputF32(dst, scaleFactor).Put1(0, y);
}
void SampleDirectS16F32(const int16_t* src, int16_t* dst, VecIirState* state, int32_t scaleFactor) {
    SampleDirectHistoryS16F32(src, dst, nullptr, state, scaleFactor);
}
void SampleBiquadS16F32(const int16_t* src, int16_t* dst, VecIirState* state, int32_t scaleFactor) {
    const float y = SampleBiquadF32(static_cast<float>(*src), static_cast<const float*>(state->expandedTaps),
                                    static_cast<float*>(state->delayLine), state->sectionCount);
    S16OutputF32(dst, scaleFactor).Put1(0, y);
}

// ---------------------------------------------------------------------------------------------------
// Complex double arithmetic: a value in one register (re, im), a coefficient as (re, im, im, re).

// v·c = (v.re c.re - v.im c.im, v.re c.im + v.im c.re): two products and one subtract-add.
inline __m128d CMul(__m128d v, const double* c) {
    return _mm_addsub_pd(_mm_mul_pd(_mm_unpacklo_pd(v, v), _mm_load_pd(c)),
                         _mm_mul_pd(_mm_unpackhi_pd(v, v), _mm_load_pd(c + 2)));
}

// Complex outputs of the one-sample kernels: doubles or floats as they are, integers converted.
inline void PutComplex(double* dst, __m128d y, int32_t) { _mm_storeu_pd(dst, y); }
inline void PutComplex(float* dst, __m128d y, int32_t) { ComplexFloatOutput{dst}.Put2(0, y); }
template <class I>
inline void PutComplex(I* dst, __m128d y, int32_t scaleFactor) {
    IntOutput<I>(dst, scaleFactor).Put2(0, y);
}

// Direct form from the expanded table b0, then bk ck per k: d[k-1] = (d[k] + bk x) + ck y.
template <class D>
void SampleDirectComplexF64(const D* src, D* dst, double* history, VecIirState* state, int32_t scaleFactor) {
    const int64_t order = state->delayLength;
    const double* e = static_cast<const double*>(state->expandedTaps);
    double* d = static_cast<double*>(state->delayLine);
    const __m128d x = Load2(src);
    __m128d y = CMul(x, e);
    if (order > 0) {
        y = _mm_add_pd(y, _mm_load_pd(d));
        for (int64_t k = 1; k <= order; ++k) {
            const double* bc = e + 4 + 8 * (k - 1);
            const __m128d v = _mm_add_pd(_mm_add_pd(_mm_load_pd(d + 2 * k), CMul(x, bc)), CMul(y, bc + 4));
            _mm_store_pd(d + 2 * (k - 1), v);
        }
    }
    if (history != nullptr) _mm_storeu_pd(history, y);
    PutComplex(dst, y, scaleFactor);
}
template <class D>
void SampleBiquadComplexF64(const D* src, D* dst, VecIirState* state, int32_t scaleFactor) {
    const double* e = static_cast<const double*>(state->expandedTaps);
    double* d = static_cast<double*>(state->delayLine);
    __m128d x = Load2(src);
    for (int64_t s = 0; s < state->sectionCount; ++s) {
        const double* t = e + 20 * s;
        double* ds = d + 4 * s;
        const __m128d y = _mm_add_pd(CMul(x, t), _mm_load_pd(ds));
        const __m128d d0 = _mm_add_pd(_mm_add_pd(CMul(x, t + 4), _mm_load_pd(ds + 2)), CMul(y, t + 12));
        const __m128d d1 = _mm_add_pd(CMul(x, t + 8), CMul(y, t + 16));
        _mm_store_pd(ds, d0);
        _mm_store_pd(ds + 2, d1);
        x = y;
    }
    PutComplex(dst, x, scaleFactor);
}

template <class D>
void SampleDirectNoScaleCF64(const D* src, D* dst, VecIirState* state) {
    SampleDirectComplexF64<D>(src, dst, nullptr, state, 0);
}
void SampleDirectHistoryCF32CF64(const float* src, float* dst, double* history, VecIirState* state) {
    SampleDirectComplexF64<float>(src, dst, history, state, 0);
}
template <class D>
void SampleBiquadNoScaleCF64(const D* src, D* dst, VecIirState* state) {
    SampleBiquadComplexF64<D>(src, dst, state, 0);
}
template <class I>
void SampleDirectIntCF64(const I* src, I* dst, VecIirState* state, int32_t scaleFactor) {
    SampleDirectComplexF64<I>(src, dst, nullptr, state, scaleFactor);
}

// ---------------------------------------------------------------------------------------------------
// Complex float state

struct ComplexF32 {
    float re, im;
};
inline ComplexF32 Mul(ComplexF32 a, ComplexF32 b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline ComplexF32 Add(ComplexF32 a, ComplexF32 b) { return {a.re + b.re, a.im + b.im}; }
inline ComplexF32 Sub(ComplexF32 a, ComplexF32 b) { return {a.re - b.re, a.im - b.im}; }

inline ComplexF32 LoadComplexF32(const float* p) { return {p[0], p[1]}; }
inline ComplexF32 LoadComplexF32(const int16_t* p) { return {static_cast<float>(p[0]), static_cast<float>(p[1])}; }
inline void PutComplexF32(float* dst, ComplexF32 y, int32_t) {
    dst[0] = y.re;
    dst[1] = y.im;
}
inline void PutComplexF32(int16_t* dst, ComplexF32 y, int32_t scaleFactor) {
    S16OutputF32(dst, scaleFactor).Put2(0, _mm_setr_ps(y.re, y.im, 0.0f, 0.0f));
}

// Low orders on the compact taps b0..bN a1..aN: d[k] = (b(k+1) x - a(k+1) y) + d[k+1].
inline ComplexF32 SampleDirectScalarCF32(ComplexF32 x, const float* taps, float* d, int64_t order) {
    auto tap = [taps](int64_t i) { return LoadComplexF32(taps + 2 * i); };
    if (order <= 0) return Mul(tap(0), x);
    const ComplexF32 y = Add(Mul(tap(0), x), LoadComplexF32(d));
    auto next = [&](int64_t k) {
        return Add(Sub(Mul(tap(k + 1), x), Mul(tap(order + k + 1), y)), LoadComplexF32(d + 2 * k + 2));
    };
    // Two delay values per aligned 16-byte store, each formed before the store from values behind it.
    int64_t k = 0;
    for (; k + 2 <= order; k += 2) {
        const ComplexF32 v0 = next(k), v1 = next(k + 1);
        _mm_store_ps(d + 2 * k, _mm_setr_ps(v0.re, v0.im, v1.re, v1.im));
    }
    if (k < order) {
        const ComplexF32 v = next(k);
        d[2 * k] = v.re;
        d[2 * k + 1] = v.im;
    }
    return y;
}

// Orders of 4 and more on the expanded table, two delay values per step: (d[k-1], d[k]) from
// (d[k], d[k+1]) with the group of taps k and k + 1; an odd last tap works on the low halves only, so
// that neither the zero element d[N] is written nor anything behind it read.
inline ComplexF32 SampleDirectVectorCF32(ComplexF32 x, const float* e, float* d, int64_t order) {
    const __m128 xv = _mm_setr_ps(x.re, x.im, x.re, x.im), xs = _mm_setr_ps(x.im, x.re, x.im, x.re);
    const __m128 b0 = _mm_load_ps(e);
    const __m128 y0 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(xv, b0), _mm_mul_ps(xs, _mm_movehl_ps(b0, b0))),
                                 _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(d))));
    alignas(16) float yl[4];
    _mm_store_ps(yl, y0);
    const __m128 yr = _mm_set1_ps(yl[0]), yi = _mm_set1_ps(yl[1]);
    int64_t k = 1;
    for (; k + 1 <= order; k += 2) {
        const float* g = e + 4 + 16 * ((k - 1) / 2);
        const __m128 v =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(xv, _mm_load_ps(g)), _mm_mul_ps(xs, _mm_load_ps(g + 4))),
                       _mm_add_ps(_mm_mul_ps(yr, _mm_load_ps(g + 8)), _mm_mul_ps(yi, _mm_load_ps(g + 12))));
        _mm_store_ps(d + 2 * (k - 1), _mm_add_ps(v, _mm_loadu_ps(d + 2 * k)));
    }
    if (k == order) {
        const float* g = e + 4 + 16 * ((k - 1) / 2);
        auto low = [](const float* p) { return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p))); };
        const __m128 v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(xv, low(g)), _mm_mul_ps(xs, low(g + 4))),
                                    _mm_add_ps(_mm_mul_ps(yr, low(g + 8)), _mm_mul_ps(yi, low(g + 12))));
        _mm_storel_pi(reinterpret_cast<__m64*>(d + 2 * (k - 1)), _mm_add_ps(v, low(d + 2 * k)));
    }
    return {yl[0], yl[1]};
}

template <class D>
void SampleDirectComplexF32(const D* src, D* dst, float* history, VecIirState* state, int32_t scaleFactor) {
    const int64_t order = state->delayLength;
    float* d = static_cast<float*>(state->delayLine);
    const ComplexF32 x = LoadComplexF32(src);
    const ComplexF32 y = order < 4
                             ? SampleDirectScalarCF32(x, static_cast<const float*>(state->taps), d, order)
                             : SampleDirectVectorCF32(x, static_cast<const float*>(state->expandedTaps), d, order);
    if (history != nullptr) PutComplexF32(history, y, 0);
    PutComplexF32(dst, y, scaleFactor);
}

// Fewer than 5 sections on the compact taps; 5 and more on the expanded rows, one section per step.
template <class D>
void SampleBiquadComplexF32(const D* src, D* dst, VecIirState* state, int32_t scaleFactor) {
    const int64_t sections = state->sectionCount;
    float* d = static_cast<float*>(state->delayLine);
    ComplexF32 x = LoadComplexF32(src);
    if (sections < 5) {
        const float* taps = static_cast<const float*>(state->taps);
        for (int64_t s = 0; s < sections; ++s) {
            const float* t = taps + 10 * s;
            float* ds = d + 4 * s;
            const ComplexF32 b0 = LoadComplexF32(t), b1 = LoadComplexF32(t + 2), b2 = LoadComplexF32(t + 4);
            const ComplexF32 a1 = LoadComplexF32(t + 6), a2 = LoadComplexF32(t + 8);
            const ComplexF32 y = Add(Mul(b0, x), LoadComplexF32(ds));
            const ComplexF32 d0 = Sub(Add(Mul(b1, x), LoadComplexF32(ds + 2)), Mul(a1, y));
            const ComplexF32 d1 = Sub(Mul(b2, x), Mul(a2, y));
            _mm_store_ps(ds, _mm_setr_ps(d0.re, d0.im, d1.re, d1.im));
            x = y;
        }
    } else {
        const float* e = static_cast<const float*>(state->expandedTaps);
        for (int64_t s = 0; s < sections; ++s) {
            const float* t = e + 20 * s;
            float* ds = d + 4 * s;
            const __m128 xr = _mm_set1_ps(x.re), xi = _mm_set1_ps(x.im);
            const __m128 b0 = _mm_load_ps(t);
            const __m128 p = _mm_mul_ps(xr, b0), q = _mm_mul_ps(xi, b0);
            const __m128 pair = _mm_load_ps(ds);  // d0, d1
            const __m128 y = _mm_add_ps(_mm_add_ps(p, _mm_movehl_ps(q, q)), pair);
            alignas(16) float yl[4];
            _mm_store_ps(yl, y);
            const __m128 yr = _mm_set1_ps(yl[0]), yi = _mm_set1_ps(yl[1]);
            const __m128 shifted = _mm_movehl_ps(_mm_setzero_ps(), pair);  // d1, 0
            const __m128 v =
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(xr, _mm_load_ps(t + 4)), _mm_mul_ps(xi, _mm_load_ps(t + 8))),
                           _mm_add_ps(_mm_mul_ps(yr, _mm_load_ps(t + 12)), _mm_mul_ps(yi, _mm_load_ps(t + 16))));
            _mm_store_ps(ds, _mm_add_ps(v, shifted));
            x = {yl[0], yl[1]};
        }
    }
    PutComplexF32(dst, x, scaleFactor);
}

void SampleDirectCF32(const float* src, float* dst, VecIirState* state) {
    SampleDirectComplexF32<float>(src, dst, nullptr, state, 0);
}
void SampleBiquadCF32(const float* src, float* dst, VecIirState* state) {
    SampleBiquadComplexF32<float>(src, dst, state, 0);
}
void SampleDirectCS16CF32(const int16_t* src, int16_t* dst, VecIirState* state, int32_t scaleFactor) {
    SampleDirectComplexF32<int16_t>(src, dst, nullptr, state, scaleFactor);
}

// ---------------------------------------------------------------------------------------------------
// Block method, double state, real data

template <class X>
void BlockNumeratorOrder2F64(const X* src, double* work, int64_t count, const double* sectionTaps) {
    NumeratorF64(src, work, count, sectionTaps, 2);
}
template <class I>
void BlockRecursiveOrder2IntF64(const double* work, double* history, int64_t count, const double* sectionTable, I* dst,
                                int32_t scaleFactor) {
    RecursiveF64<IntOutput<I>, false>(work, history, count, sectionTable, 2, IntOutput<I>(dst, scaleFactor));
}
void BlockRecursiveOrder2F32F64(const double* work, double* history, int64_t count, const double* sectionTable,
                                float* dst) {
    RecursiveF64<FloatOutput, false>(work, history, count, sectionTable, 2, FloatOutput{dst});
}

template <class X, class Count>
void BlockNumeratorRealF64(const X* src, double* work, Count count, const double* taps, int32_t order) {
    NumeratorF64(src, work, count, taps, order);
}
template <class I>
void BlockRecursiveIntF64(const double* work, double* history, int64_t count, const double* feedback, int32_t order,
                          I* dst, int32_t scaleFactor) {
    RecursiveF64(work, history, count, feedback, order, IntOutput<I>(dst, scaleFactor));
}

// ---------------------------------------------------------------------------------------------------
// Block method, double state, complex data

// Complex double data (VecIirBlockNumeratorCF64Kernel_<Path>): work[j] = sum over k of bk x[j+N-k], the
// taps in groups from bN downwards, of up to eight taps when work is 16-byte aligned and of up to four
// otherwise. The first group's pass writes work; each later pass moves the source on by the group size
// and adds its group's sums to work. A pass forms two outputs per step (a step of T taps reads T + 1
// consecutive samples), an odd last output on its own; every sum runs from the group's highest tap.
template <int64_t Group, bool Aligned>
void NumeratorPassesCF64(const double* src, double* work, int64_t count, const double* taps, int64_t order) {
    auto load = [](const double* p) { return Aligned ? _mm_load_pd(p) : _mm_loadu_pd(p); };
    auto store = [](double* p, __m128d v) {
        if (Aligned) {
            _mm_store_pd(p, v);
        } else {
            _mm_storeu_pd(p, v);
        }
    };
    for (int64_t high = order, offset = 0; high >= 0; high -= Group, offset += Group) {
        const int64_t low = high - Group + 1 > 0 ? high - Group + 1 : 0;
        const double* x = src + 2 * offset;
        auto sum = [&](int64_t j) {
            __m128d acc = CMul(_mm_loadu_pd(x + 2 * j), taps + 4 * high);
            for (int64_t k = high - 1; k >= low; --k)
                acc = _mm_add_pd(acc, CMul(_mm_loadu_pd(x + 2 * (j + high - k)), taps + 4 * k));
            return offset == 0 ? acc : _mm_add_pd(load(work + 2 * j), acc);
        };
        int64_t j = 0;
        for (; j + 2 <= count; j += 2) {
            const __m128d a0 = sum(j), a1 = sum(j + 1);
            store(work + 2 * j, a0);
            store(work + 2 * j + 2, a1);
        }
        if (j < count) store(work + 2 * j, sum(j));
    }
}
void BlockNumeratorCF64(const double* src, double* work, int64_t count, const double* taps, int32_t order) {
    if (count <= 0) return;
    if ((reinterpret_cast<uintptr_t>(work) & 15) == 0) {
        NumeratorPassesCF64<8, true>(src, work, count, taps, order);
    } else {
        NumeratorPassesCF64<4, false>(src, work, count, taps, order);
    }
}

// Complex integer and complex float data over double state (VecIirBlockNumeratorCS32CF64Kernel_<Path>,
// VecIirBlockNumeratorCS16CF64Kernel_<Path>, VecIirBlockNumeratorCF32CF64Kernel_<Path>): work[j] = sum over k
// of bk x[j+N-k], every sum from the oldest sample (bN x[j] first, b0 x[j+N] last).
//  - One output: summed straight from the source; none: nothing written.
//  - Orders 0 and 1: two outputs per step straight from the source, each sample converted as it is
//    loaded, an odd last one on its own.
//  - Order 2 and above: the count + N samples converted into work first, eight per step, then at most
//    one step each of four, two and one; then the sums in place, two per step, each step reading
//    work[j..j+N+1] before it stores work[j] and work[j+1], which no later step reads. Orders 2 to
//    MaxUnrolled have a fully unrolled step of their order (Fixed); higher orders a general step that
//    runs through the taps four at a time for both outputs, then the one to three left over. An odd
//    last output is summed on its own over all taps.
template <int Fixed, class Load>
inline void ComplexTapSumsF64(Load at, int64_t j, const double* taps, int64_t runOrder, __m128d& a0, __m128d& a1) {
    const int64_t order = Fixed > 0 ? Fixed : runOrder;
    a0 = CMul(at(j), taps + 4 * order);
    a1 = CMul(at(j + 1), taps + 4 * order);
    int64_t k = order - 1;
    if (Fixed == 0) {
        for (; k >= 3; k -= 4) {
            for (int64_t m = 0; m < 4; ++m) {
                a0 = _mm_add_pd(a0, CMul(at(j + order - (k - m)), taps + 4 * (k - m)));
                a1 = _mm_add_pd(a1, CMul(at(j + 1 + order - (k - m)), taps + 4 * (k - m)));
            }
        }
    }
    // Fully unrolled at the orders of their own (Fixed).
#pragma GCC unroll 8
    for (; k >= 0; --k) {
        a0 = _mm_add_pd(a0, CMul(at(j + order - k), taps + 4 * k));
        a1 = _mm_add_pd(a1, CMul(at(j + 1 + order - k), taps + 4 * k));
    }
}

template <int Fixed>
void ComplexSumsInPlaceF64(double* work, int64_t count, const double* taps, int64_t order) {
    auto fromWork = [work](int64_t i) { return _mm_load_pd(work + 2 * i); };
    int64_t j = 0;
    for (; j + 2 <= count; j += 2) {
        __m128d a0, a1;
        ComplexTapSumsF64<Fixed>(fromWork, j, taps, order, a0, a1);
        _mm_store_pd(work + 2 * j, a0);
        _mm_store_pd(work + 2 * j + 2, a1);
    }
    if (j < count) {
        __m128d acc = CMul(fromWork(j), taps + 4 * order);
        for (int64_t k = order - 1; k >= 0; --k) acc = _mm_add_pd(acc, CMul(fromWork(j + order - k), taps + 4 * k));
        _mm_store_pd(work + 2 * j, acc);
    }
}

template <class X, class Count>
void BlockNumeratorComplexF64(const X* src, double* work, Count count, const double* taps, int32_t order) {
    constexpr int MaxUnrolled = std::is_same_v<X, float> ? 6 : 7;
    auto fromSource = [src](int64_t i) { return Load2(src + 2 * i); };
    auto single = [&](int64_t j) {
        __m128d acc = CMul(fromSource(j), taps + 4 * order);
        for (int64_t k = order - 1; k >= 0; --k) acc = _mm_add_pd(acc, CMul(fromSource(j + order - k), taps + 4 * k));
        _mm_store_pd(work + 2 * j, acc);
    };
    const int64_t n = count;
    if (n <= 0) return;
    if (n < 2) return single(0);
    if (order < 2) {
        int64_t j = 0;
        for (; j + 2 <= n; j += 2) {
            __m128d a0, a1;
            if (order == 0) {
                ComplexTapSumsF64<-1>(fromSource, j, taps, 0, a0, a1);
            } else {
                ComplexTapSumsF64<1>(fromSource, j, taps, 1, a0, a1);
            }
            _mm_store_pd(work + 2 * j, a0);
            _mm_store_pd(work + 2 * j + 2, a1);
        }
        if (j < n) single(j);
        return;
    }
    const int64_t total = n + order;
    int64_t i = 0;
    for (; i + 8 <= total; i += 8) {
        for (int64_t m = 0; m < 8; ++m) _mm_store_pd(work + 2 * (i + m), Load2(src + 2 * (i + m)));
    }
    for (int64_t step : {4, 2, 1}) {
        if (i + step <= total) {
            for (int64_t m = 0; m < step; ++m) _mm_store_pd(work + 2 * (i + m), Load2(src + 2 * (i + m)));
            i += step;
        }
    }
    switch (order) {
    case 2: return ComplexSumsInPlaceF64<2>(work, n, taps, order);
    case 3: return ComplexSumsInPlaceF64<3>(work, n, taps, order);
    case 4: return ComplexSumsInPlaceF64<4>(work, n, taps, order);
    case 5: return ComplexSumsInPlaceF64<5>(work, n, taps, order);
    case 6: return ComplexSumsInPlaceF64<6>(work, n, taps, order);
    case 7:
        if (MaxUnrolled >= 7) return ComplexSumsInPlaceF64<7>(work, n, taps, order);
        break;
    default: break;
    }
    ComplexSumsInPlaceF64<0>(work, n, taps, order);
}

// y[j] = work[j] + sum of ck y[j-k], two outputs per step from the same preceding outputs:
// y[j+1] = (work[j+1] + c1 work[j]) + sum of dk y[j-k], every sum from the oldest output (k = N) on; an
// odd last output alone by the first formula. Output j goes to history at N + j and, as
// Put2(2 (N + j), y), to out. The loops:
//  - orders 1 and 2 keep the preceding outputs in registers. AtEnd (the complex integer and complex
//    float data): history is read at the start and written only at the end, with the last one (order
//    1) or two (order 2) outputs of the two-per-step loop, then the odd last output; otherwise
//    (complex double data) every output is stored when its step ends;
//  - order 4 reads y[j-4] and y[j-3] from history and keeps y[j-2] and y[j-1] in registers (for complex
//    double data only when history is 16-byte aligned);
//  - every other order walks the feedback entries two at a time from k = N downwards (k = 1 alone last
//    when N is odd), reading the preceding outputs from history.
// History is stored with aligned or unaligned stores according to its alignment (complex double data;
// the other kinds' history is 16-byte aligned).
template <class Out, bool AtEnd>
void RecursiveComplexF64(const double* work, double* history, int64_t count, const double* feedback, int64_t order,
                         const Out& out) {
    double* y = history + 2 * order;  // y[j] at y + 2j, j from -N
    // Complex integer and complex float data have no variant for an unaligned history.
    const bool aligned = AtEnd || (reinterpret_cast<uintptr_t>(history) & 15) == 0;
    auto store = [aligned](double* p, __m128d v) {
        if (aligned) {
            _mm_store_pd(p, v);
        } else {
            _mm_storeu_pd(p, v);
        }
    };
    auto c = [feedback](int64_t k) { return feedback + 16 * (k - 1); };  // ck; dk 4 doubles behind it
    auto older = [y](int64_t i) { return _mm_loadu_pd(y + 2 * i); };
    int64_t j = 0;
    auto emit = [&](int64_t at, __m128d a0, __m128d a1, bool keep) {
        if (keep) {
            store(y + 2 * at, a0);
            store(y + 2 * at + 2, a1);
        }
        out.Put2(2 * (order + at), a0);
        out.Put2(2 * (order + at + 1), a1);
    };
    if ((order == 1 || order == 2) && count >= 2) {
        __m128d p1 = older(-1), p2 = order == 2 ? older(-2) : _mm_setzero_pd();
        for (; j + 2 <= count; j += 2) {
            const __m128d w0 = _mm_load_pd(work + 2 * j);
            __m128d a0 = w0, a1 = _mm_add_pd(_mm_load_pd(work + 2 * j + 2), CMul(w0, c(1)));
            if (order == 2) {
                a0 = _mm_add_pd(a0, CMul(p2, c(2)));
                a1 = _mm_add_pd(a1, CMul(p2, c(2) + 4));
            }
            a0 = _mm_add_pd(a0, CMul(p1, c(1)));
            a1 = _mm_add_pd(a1, CMul(p1, c(1) + 4));
            emit(j, a0, a1, !AtEnd);
            p2 = a0;
            p1 = a1;
        }
        if (AtEnd) {
            if (order == 2) store(y + 2 * (j - 2), p2);
            store(y + 2 * (j - 1), p1);
        }
    } else if (order == 4 && count >= 2 && (AtEnd || aligned)) {
        __m128d p1 = older(-1), p2 = older(-2);
        for (; j + 2 <= count; j += 2) {
            const __m128d w0 = _mm_load_pd(work + 2 * j);
            __m128d a0 = w0, a1 = _mm_add_pd(_mm_load_pd(work + 2 * j + 2), CMul(w0, c(1)));
            const __m128d p4 = older(j - 4), p3 = older(j - 3);
            a0 = _mm_add_pd(_mm_add_pd(a0, CMul(p4, c(4))), CMul(p3, c(3)));
            a1 = _mm_add_pd(_mm_add_pd(a1, CMul(p4, c(4) + 4)), CMul(p3, c(3) + 4));
            a0 = _mm_add_pd(_mm_add_pd(a0, CMul(p2, c(2))), CMul(p1, c(1)));
            a1 = _mm_add_pd(_mm_add_pd(a1, CMul(p2, c(2) + 4)), CMul(p1, c(1) + 4));
            emit(j, a0, a1, true);
            p2 = a0;
            p1 = a1;
        }
    } else if (count >= 2) {
        for (; j + 2 <= count; j += 2) {
            const __m128d w0 = _mm_load_pd(work + 2 * j);
            __m128d a0 = w0, a1 = _mm_add_pd(_mm_load_pd(work + 2 * j + 2), CMul(w0, c(1)));
            int64_t k = order;
            for (; k >= 2; k -= 2) {
                const __m128d pk = older(j - k), pk1 = older(j - k + 1);
                a0 = _mm_add_pd(_mm_add_pd(a0, CMul(pk, c(k))), CMul(pk1, c(k - 1)));
                a1 = _mm_add_pd(_mm_add_pd(a1, CMul(pk, c(k) + 4)), CMul(pk1, c(k - 1) + 4));
            }
            if (k == 1) {
                const __m128d p = older(j - 1);
                a0 = _mm_add_pd(a0, CMul(p, c(1)));
                a1 = _mm_add_pd(a1, CMul(p, c(1) + 4));
            }
            emit(j, a0, a1, true);
        }
    }
    if (j < count) {
        __m128d a0 = _mm_load_pd(work + 2 * j);
        for (int64_t k = order; k >= 1; --k) a0 = _mm_add_pd(a0, CMul(older(j - k), c(k)));
        store(y + 2 * j, a0);
        out.Put2(2 * (order + j), a0);
    }
}

void BlockRecursiveCF64(const double* work, double* history, int64_t count, const double* feedback, int32_t order) {
    RecursiveComplexF64<NoOutput, false>(work, history, count, feedback, order, NoOutput{});
}
template <class I>
void BlockRecursiveIntCF64(const double* work, double* history, int64_t count, const double* feedback, int32_t order,
                           I* dst, int32_t scaleFactor) {
    RecursiveComplexF64<IntOutput<I>, true>(work, history, count, feedback, order, IntOutput<I>(dst, scaleFactor));
}
void BlockRecursiveCF32CF64(const double* work, double* history, int32_t count, const double* feedback, int32_t order,
                            float* dst) {
    RecursiveComplexF64<ComplexFloatOutput, true>(work, history, count, feedback, order, ComplexFloatOutput{dst});
}

// ---------------------------------------------------------------------------------------------------
// Block method, float state, 16-bit data

void BlockNumeratorS16F32(const int16_t* x, float* w, int64_t len, const float* rows, int32_t order) {
    NumeratorF32(x, w, len, rows, order);
}
void BlockRecursiveS16F32(const float* w, float* y, int64_t len, const float* table, int32_t order, int16_t* out,
                          int32_t scaleFactor) {
    RecursiveF32(w, y, len, table, order, S16OutputF32(out, scaleFactor));
}
void BlockNumeratorOrder2S16F32(const int16_t* u, float* w, int64_t len, const float* sectionRows) {
    NumeratorF32(u, w, len, sectionRows, 2);
}
void BlockRecursiveOrder2S16F32(const float* w, float* y, int64_t len, const float* sectionTable, int16_t* out,
                                int32_t scaleFactor) {
    RecursiveF32<S16OutputF32, false>(w, y, len, sectionTable, 2, S16OutputF32(out, scaleFactor));
}

// ---------------------------------------------------------------------------------------------------
// Block method, complex float state, four-float rows (two complex lanes)

inline __m128 Swap(__m128 v) { return _mm_shuffle_ps(v, v, 0xB1); }
// Two complex values. Float input: with an aligned load where the address allows it, when the source
// is 16-byte aligned (aligned), and value by value (two 8-byte loads) when it is not; 16-bit input has
// one form.
inline __m128 LoadComplex2(const float* p, bool aligned) {
    if (aligned) return reinterpret_cast<uintptr_t>(p) % 16 == 0 ? _mm_load_ps(p) : _mm_loadu_ps(p);
    return _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p)),
                        reinterpret_cast<const __m64*>(p + 2));
}
inline __m128 LoadComplex2(const int16_t* p, bool) { return Load4(p); }
inline __m128 LoadComplex1(const float* p) { return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p))); }
inline __m128 LoadComplex1(const int16_t* p) { return _mm_setr_ps(p[0], p[1], 0.0f, 0.0f); }

// The feed-forward sums on two complex lanes, dst[i] = sum over k of bk src[i+N-k], each bracketed
// as written below, so that every path and every step gives the same bits for an output. Stride is
// the distance in floats from one tap's real row to the next: 8 on four-float rows, 16 on the
// eight-float rows of the Avx tables, whose first halves are read.
template <int64_t Stride>
struct NumeratorRowsF32 {
    const float* table;
    bool alignedSource = false;  // float input on a 16-byte boundary (see LoadComplex2)
    // Orders 1 to 3 may hold their rows in registers for the whole loop (Hold).
    int64_t held = 0;
    __m128 re[4], im[4];
    void Hold(int32_t order) {
        held = order >= 1 && order <= 3 ? order + 1 : 0;
        for (int64_t k = 0; k < held; ++k) {
            re[k] = _mm_load_ps(table + Stride * k);
            im[k] = _mm_load_ps(table + Stride * k + Stride / 2);
        }
    }
    // re_k·x and im_k·swap(x) of tap k.
    __m128 Re(int64_t k, __m128 x) const { return _mm_mul_ps(k < held ? re[k] : _mm_load_ps(table + Stride * k), x); }
    __m128 Im(int64_t k, __m128 x) const {
        return _mm_mul_ps(k < held ? im[k] : _mm_load_ps(table + Stride * k + Stride / 2), Swap(x));
    }

    // Two outputs from s = src + 2i (One: the first only, from single values).
    template <bool One, class X>
    __m128 Row(const X* s, int32_t order) const {
        auto x = [this, s](int64_t t) {
            return One ? LoadComplex1(s + 2 * t) : LoadComplex2(s + 2 * t, alignedSource);
        };
        const auto add = [](__m128 a, __m128 b) { return _mm_add_ps(a, b); };
        switch (order) {
        case 0: return add(Re(0, x(0)), Im(0, x(0)));
        case 1: return add(add(Re(1, x(0)), Im(1, x(0))), add(Re(0, x(1)), Im(0, x(1))));
        case 2:
            return add(add(Re(2, x(0)), Re(1, x(1))),
                       add(add(Re(0, x(2)), Im(2, x(0))), add(Im(1, x(1)), Im(0, x(2)))));
        case 3:
            return add(add(add(Re(3, x(0)), Re(2, x(1))), add(Re(1, x(2)), Re(0, x(3)))),
                       add(add(Im(3, x(0)), Im(2, x(1))), add(Im(1, x(2)), Im(0, x(3)))));
        default: break;
        }
        // Groups of four taps from the oldest sample on, from a zero accumulator.
        __m128 acc = _mm_setzero_ps();
        int64_t p = order, t = 0;
        for (; p >= 3; p -= 4, t += 4)
            acc =
                add(add(acc, add(add(Re(p, x(t)), Re(p - 1, x(t + 1))), add(Re(p - 2, x(t + 2)), Re(p - 3, x(t + 3))))),
                    add(add(Im(p, x(t)), Im(p - 1, x(t + 1))), add(Im(p - 2, x(t + 2)), Im(p - 3, x(t + 3)))));
        if (p == 2)
            acc = add(add(acc, add(Im(p - 1, x(t + 1)), Im(p - 2, x(t + 2)))),
                      add(add(Re(p, x(t)), Re(p - 1, x(t + 1))), add(Re(p - 2, x(t + 2)), Im(p, x(t)))));
        else if (p == 1)
            acc = add(acc, add(add(Re(p, x(t)), Re(p - 1, x(t + 1))), add(Im(p, x(t)), Im(p - 1, x(t + 1)))));
        else if (p == 0)
            acc = add(acc, add(Re(p, x(t)), Im(p, x(t))));
        return acc;
    }

    // A single output: up to order 3 the order's own sum; above it every product added on its own from
    // a zero accumulator, the oldest sample first.
    template <class X>
    __m128 Single(const X* s, int32_t order) const {
        if (order <= 3) return Row<true>(s, order);
        __m128 acc = _mm_setzero_ps();
        for (int64_t k = 0; k <= order; ++k) {
            const __m128 x = LoadComplex1(s + 2 * k);
            acc = _mm_add_ps(_mm_add_ps(acc, Re(order - k, x)), Im(order - k, x));
        }
        return acc;
    }
};

// One output of the recursion at out (w: its input), on the first complex lanes of the rows; Half is
// the distance from a real-part row to its imaginary-part row (4 or 8 floats). Order 1: Re(y1)·r +
// (w + Im(y1)·i); order 2: (Re(y1)·r0 + Re(y2)·r1) + (w + (Im(y1)·i0 + Im(y2)·i1)); above: from zero,
// the history's contributions oldest first, then w.
template <int64_t Half>
inline __m128 RecursiveComplexSingleF32(const float* w, const float* out, const float* table, int32_t order) {
    const __m128 input = LoadComplex1(w);
    auto re = [out](int64_t j) { return _mm_set1_ps(out[-2 * (j + 1)]); };      // Re y[n-1-j]
    auto im = [out](int64_t j) { return _mm_set1_ps(out[-2 * (j + 1) + 1]); };  // Im y[n-1-j]
    auto r = [table](int64_t j) { return _mm_load_ps(table + 16 * j); };
    auto i = [table](int64_t j) { return _mm_load_ps(table + 16 * j + Half); };
    if (order == 1) return _mm_add_ps(_mm_mul_ps(re(0), r(0)), _mm_add_ps(input, _mm_mul_ps(im(0), i(0))));
    if (order == 2)
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(re(0), r(0)), _mm_mul_ps(re(1), r(1))),
                          _mm_add_ps(input, _mm_add_ps(_mm_mul_ps(im(0), i(0)), _mm_mul_ps(im(1), i(1)))));
    __m128 acc = _mm_setzero_ps();
    for (int64_t j = order - 1; j >= 0; --j)
        acc = _mm_add_ps(acc, _mm_add_ps(_mm_mul_ps(re(j), r(j)), _mm_mul_ps(im(j), i(j))));
    return _mm_add_ps(acc, input);
}

#if VEC_PATH_IS_AVX

void BlockNumeratorCF32(const float* src, float* dst, int64_t len, const float* table, int32_t order);
void BlockNumeratorCS16CF32(const int16_t* src, float* dst, int64_t len, const float* table, int32_t order);
void BlockRecursiveCF32(const float* w, float* y, int64_t len, const float* table, int32_t order);
void BlockRecursiveCS16CF32(const float* w, float* y, int64_t len, const float* table, int32_t order, int16_t* out,
                            int32_t scaleFactor);

#else

// Outputs per step: 8 for orders 0 and 1, 4 for orders 2 and 3, 2 above, in rows of two; the rest one
// at a time.
template <class X>
void NumeratorComplexF32(const X* src, float* dst, int64_t len, const float* table, int32_t order) {
    NumeratorRowsF32<8> rows{table};
    rows.alignedSource = reinterpret_cast<uintptr_t>(src) % 16 == 0;
    const int64_t step = order <= 1 ? 8 : order <= 3 ? 4 : 2;
    int64_t i = 0;
    for (; i + step <= len; i += step) {
        for (int64_t r = i; r < i + step; r += 2)
            _mm_store_ps(dst + 2 * r, rows.template Row<false>(src + 2 * r, order));
    }
    for (; i < len; ++i) _mm_storel_pi(reinterpret_cast<__m64*>(dst + 2 * i), rows.Single(src + 2 * i, order));
}

// The contribution of the complex value v (re, im in its low lanes) through a real-part row and the
// imaginary-part row behind it.
inline __m128 Through(__m128 v, const float* rows) {
    const __m128 re = _mm_shuffle_ps(v, v, 0x00), im = _mm_shuffle_ps(v, v, 0x55);
    return _mm_add_ps(_mm_mul_ps(re, _mm_load_ps(rows)), _mm_mul_ps(im, _mm_load_ps(rows + 4)));
}

struct NoComplexOutputF32 {
    void Put4(int64_t, __m128) const {}
    void Put2(int64_t, __m128) const {}
};

// y[N+i] = w[i] + sum over j of Aj y[N+i-j], four outputs per block from the groups of the table (see
// VecIirDataKernels.h), the rest one at a time from the first lanes. Without StoreAll (orders 1 and 2
// of the 16-bit form) the previous outputs stay in registers and only the last two outputs of the
// last block, and the single ones, reach y: enough for the singles and for the caller's next run.
// Fixed is the order of the unrolled forms (1 and 2), 0 for every other order. With StoreAll from
// order 2 on, a history window y[n-N..n-1] on a 16-byte boundary is read in aligned pairs and the
// outputs are stored with aligned stores where their address allows it; otherwise the history comes
// value by value and the outputs go with unaligned stores.
template <class Out, bool StoreAll, int Fixed>
void RecursiveComplexF32(const float* w, float* y, int64_t len, const float* table, int32_t orderArg, const Out& out) {
    const int32_t order = Fixed != 0 ? Fixed : orderArg;
    const float* h = table + 16 * order;  // group N
    const int64_t end = order + len;
    int64_t n = order;
    const bool alignedHistory = StoreAll && order >= 2 && reinterpret_cast<uintptr_t>(y) % 16 == 0;
    const bool alignedStores = alignedHistory && order % 2 == 0;
    // The order values before output n, newest first: prev[0] = y[n-1], prev[1] = y[n-2] (orders 1, 2).
    __m128 prev[2] = {LoadComplex1(y + 2 * (n - 1)), order >= 2 ? LoadComplex1(y + 2 * (n - 2)) : _mm_setzero_ps()};
    auto older = [&](int64_t j) {  // y[n-1-j]
        return StoreAll ? LoadComplex1(y + 2 * (n - 1 - j)) : prev[j];
    };
    for (; n + 4 <= end; n += 4) {
        const float* wv = w + 2 * (n - order);
        // The history in pairs from the oldest (older, newer), the newest alone at the end of an odd order.
        __m128 acc01 = _mm_setzero_ps(), acc23 = _mm_setzero_ps();
        int64_t j = order - 1;
        for (; j >= 1; j -= 2) {
            __m128 a, b;
            if (alignedHistory) {
                const __m128 pair = _mm_load_ps(y + 2 * (n - 1 - j));
                a = pair;
                b = _mm_movehl_ps(pair, pair);
            } else {
                a = older(j);
                b = older(j - 1);
            }
            const float* ga = table + 16 * j;
            const float* gb = table + 16 * (j - 1);
            acc01 = _mm_add_ps(acc01, _mm_add_ps(Through(a, ga), Through(b, gb)));
            acc23 = _mm_add_ps(acc23, _mm_add_ps(Through(b, gb + 8), Through(a, ga + 8)));
        }
        if (j == 0) {
            const __m128 v = older(0);
            acc01 = _mm_add_ps(acc01, Through(v, table));
            acc23 = _mm_add_ps(acc23, Through(v, table + 8));
        }
        const __m128 w0 = LoadComplex1(wv), w1 = LoadComplex1(wv + 2), w2 = LoadComplex1(wv + 4),
                     w3 = LoadComplex1(wv + 6);
        const __m128 y01 = _mm_add_ps(_mm_add_ps(acc01, Through(w0, h)), _mm_movelh_ps(_mm_setzero_ps(), w1));
        const __m128 y23 = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_add_ps(acc23, Through(w0, h + 8)), Through(w1, table)), Through(w2, h)),
            _mm_movelh_ps(_mm_setzero_ps(), w3));
        if (alignedStores) {
            _mm_store_ps(y + 2 * n, y01);
            _mm_store_ps(y + 2 * n + 4, y23);
        } else {
            if (StoreAll) _mm_storeu_ps(y + 2 * n, y01);
            if (StoreAll || n + 8 > end) _mm_storeu_ps(y + 2 * n + 4, y23);
        }
        out.Put4(2 * n, y01);
        out.Put4(2 * n + 4, y23);
        prev[0] = _mm_movehl_ps(y23, y23);
        prev[1] = y23;
    }
    for (; n < end; ++n) {
        const __m128 acc = RecursiveComplexSingleF32<4>(w + 2 * (n - order), y + 2 * n, table, order);
        _mm_storel_pi(reinterpret_cast<__m64*>(y + 2 * n), acc);
        out.Put2(2 * n, acc);
    }
}

void BlockNumeratorCF32(const float* src, float* dst, int64_t len, const float* table, int32_t order) {
    NumeratorComplexF32(src, dst, len, table, order);
}
void BlockNumeratorCS16CF32(const int16_t* src, float* dst, int64_t len, const float* table, int32_t order) {
    NumeratorComplexF32(src, dst, len, table, order);
}
// Orders 1 and 2 have steps of their own, higher orders the general one.
void BlockRecursiveCF32(const float* w, float* y, int64_t len, const float* table, int32_t order) {
    const NoComplexOutputF32 none;
    switch (order) {
    case 1: return RecursiveComplexF32<NoComplexOutputF32, true, 1>(w, y, len, table, order, none);
    case 2: return RecursiveComplexF32<NoComplexOutputF32, true, 2>(w, y, len, table, order, none);
    default: return RecursiveComplexF32<NoComplexOutputF32, true, 0>(w, y, len, table, order, none);
    }
}
void BlockRecursiveCS16CF32(const float* w, float* y, int64_t len, const float* table, int32_t order, int16_t* out,
                            int32_t scaleFactor) {
    const S16OutputF32 convert(out, scaleFactor);
    switch (order) {
    case 1: return RecursiveComplexF32<S16OutputF32, false, 1>(w, y, len, table, order, convert);
    case 2: return RecursiveComplexF32<S16OutputF32, false, 2>(w, y, len, table, order, convert);
    default: return RecursiveComplexF32<S16OutputF32, true, 0>(w, y, len, table, order, convert);
    }
}

#endif

}  // namespace

const VecIirDataKernels VEC_IIR_NAME(VecIirDataKernels) = {
    &SampleDirectS16F32,
    &SampleDirectHistoryS16F32,
    &SampleBiquadS16F32,
    &SampleDirectCF32,
    &SampleBiquadCF32,
    &SampleDirectCS16CF32,
    &SampleDirectComplexF32<int16_t>,
    &SampleBiquadComplexF32<int16_t>,
    &SampleDirectF64<int16_t>,
    &SampleDirectIntF64<int16_t>,
    &SampleBiquadIntF64<int16_t>,
    &SampleDirectF64<int32_t>,
    &SampleDirectIntF64<int32_t>,
    &SampleBiquadIntF64<int32_t>,
    &SampleDirectNoScaleCF64<double>,
    &SampleBiquadNoScaleCF64<double>,
    &SampleDirectIntCF64<int16_t>,
    &SampleDirectComplexF64<int16_t>,
    &SampleBiquadComplexF64<int16_t>,
    &SampleDirectIntCF64<int32_t>,
    &SampleDirectComplexF64<int32_t>,
    &SampleBiquadComplexF64<int32_t>,
    &SampleDirectNoScaleCF64<float>,
    &SampleDirectHistoryCF32CF64,
    &SampleBiquadNoScaleCF64<float>,

    &BlockNumeratorOrder2F64<int16_t>,
    &BlockNumeratorOrder2F64<int32_t>,
    &BlockNumeratorOrder2F64<float>,
    &BlockRecursiveOrder2IntF64<int16_t>,
    &BlockRecursiveOrder2IntF64<int32_t>,
    &BlockRecursiveOrder2F32F64,

    &BlockNumeratorRealF64<int32_t, int64_t>,
    &BlockNumeratorRealF64<int16_t, int32_t>,
    &BlockRecursiveIntF64<int32_t>,
    &BlockRecursiveIntF64<int16_t>,
    &BlockNumeratorCF64,
    &BlockRecursiveCF64,
    // The block kernels of complex 32-bit, 16-bit and float data over double state
    // (VecIirBlockNumeratorCS32CF64Kernel_<Path> and the other five of that family) are these row members.
    &BlockNumeratorComplexF64<int32_t, int64_t>,
    &BlockNumeratorComplexF64<int16_t, int64_t>,
    &BlockNumeratorComplexF64<float, int32_t>,
    &BlockRecursiveIntCF64<int32_t>,
    &BlockRecursiveIntCF64<int16_t>,
    &BlockRecursiveCF32CF64,

    &BlockNumeratorS16F32,
    &BlockRecursiveS16F32,
    &BlockNumeratorOrder2S16F32,
    &BlockRecursiveOrder2S16F32,

    &BlockNumeratorCF32,
    &BlockNumeratorCS16CF32,
    &BlockRecursiveCF32,
    &BlockRecursiveCS16CF32,
};
