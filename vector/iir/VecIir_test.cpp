#include "vector/iir/VecIir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/VecTesting.h"
#include "vector/basic/VecBasic.h"
#include "vector/iir/VecIirTestStates.h"
#include "vector/memory/VecMemory.h"

namespace {

#include "vector/iir/testdata/VecIirFixtures.inc"

const double IirNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------------------------------
// Signals and coefficients

// The generator of make_iir_fixtures.py: values k / 2^23 - 1, exact in float.
std::vector<double> TestInput(size_t n) {
    std::vector<double> x(n);
    uint64_t state = 12345;
    for (auto& v : x) {
        state = (state * 1103515245 + 12345) % (uint64_t{1} << 31);
        v = static_cast<double>(state >> 7) / static_cast<double>(1 << 23) - 1.0;
    }
    return x;
}

// A peaking section (b0 b1 b2 a0 a1 a2, a0 != 1) and a second-order low-pass, both stable.
std::vector<double> Peaking(double f0, double gainDb, double q) {
    const double a = std::pow(10.0, gainDb / 40.0), w = 2.0 * std::numbers::pi * f0 / 48000.0;
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    return {1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a};
}
std::vector<double> LowPass(double f0, double q) {
    const double w = 2.0 * std::numbers::pi * f0 / 48000.0, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    return {(1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha};
}

// Sections of a test cascade, laid end to end.
std::vector<double> Cascade(int sections) {
    const std::vector<double> pool[] = {Peaking(1000, 6, 0.7), LowPass(8000, 0.9), Peaking(200, -8, 2.0),
                                        Peaking(5000, 3, 1.2)};
    std::vector<double> taps;
    for (int s = 0; s < sections; ++s) taps.insert(taps.end(), pool[s % 4].begin(), pool[s % 4].end());
    return taps;
}

// b0..bN, a0..aN of the product of the cascade's sections (order 2 x sections), or of order 1.
std::vector<double> DirectTaps(int order) {
    if (order == 0) return {0.75, 1.5};
    if (order == 1) return {0.5, 0.25, 2.0, -1.2};  // pole at 0.6
    std::vector<double> b{1.0}, a{1.0};
    // Mild sections (poles well inside the unit circle): a high direct form is ill-conditioned enough.
    const std::vector<double> sections[] = {LowPass(3000, 0.7), LowPass(6000, 0.6), LowPass(9000, 0.6)};
    auto mul = [](const std::vector<double>& p, const double* q, int count) {
        std::vector<double> r(p.size() + count - 1, 0.0);
        for (size_t i = 0; i < p.size(); ++i)
            for (int j = 0; j < count; ++j) r[i + j] += p[i] * q[j];
        return r;
    };
    for (int s = 0; s < order / 2; ++s) {
        b = mul(b, sections[s].data(), 3);
        a = mul(a, sections[s].data() + 3, 3);
    }
    if (order % 2) {  // an odd order: one first-order factor more, zero at -0.5, pole at 0.6
        const double zero[2] = {1.0, 0.5}, pole[2] = {1.0, -0.6};
        b = mul(b, zero, 2);
        a = mul(a, pole, 2);
    }
    std::vector<double> taps = b;
    for (double& v : a) v *= 1.5;  // a0 != 1
    taps.insert(taps.end(), a.begin(), a.end());
    return taps;
}

// ---------------------------------------------------------------------------------------------------
// Independent references: direct form I in long double, on the taps as given (unnormalised).

std::vector<long double> ReferenceDirect(const std::vector<double>& taps, int order, const std::vector<double>& x) {
    const double* b = taps.data();
    const double* a = taps.data() + order + 1;
    std::vector<long double> y(x.size());
    for (size_t n = 0; n < x.size(); ++n) {
        long double acc = 0;
        for (int j = 0; j <= order && j <= static_cast<int>(n); ++j) acc += static_cast<long double>(b[j]) * x[n - j];
        for (int k = 1; k <= order && k <= static_cast<int>(n); ++k) acc -= static_cast<long double>(a[k]) * y[n - k];
        y[n] = acc / a[0];
    }
    return y;
}

std::vector<long double> ReferenceCascade(const std::vector<double>& taps, const std::vector<double>& x) {
    std::vector<double> signal = x;
    std::vector<long double> y;
    for (size_t s = 0; s < taps.size() / 6; ++s) {
        const double* t = taps.data() + 6 * s;
        const std::vector<double> section{t[0], t[1], t[2], t[3], t[4], t[5]};
        y = ReferenceDirect(section, 2, signal);
        for (size_t i = 0; i < y.size(); ++i) signal[i] = static_cast<double>(y[i]);
    }
    return y;
}

// The transposed-direct-form delay values after the last sample of an order-N filter, from inputs and
// outputs alone: s_i = sum over j = i+1..N of (Bj x[n+i+1-j] - Aj y[n+i+1-j]), taps normalised.
std::vector<long double> ReferenceDelay(const double* taps, int order, const std::vector<double>& x,
                                        const std::vector<long double>& y) {
    const long double a0 = taps[order + 1];
    const int64_t n = static_cast<int64_t>(x.size()) - 1;
    std::vector<long double> s(order, 0);
    for (int i = 0; i < order; ++i) {
        for (int j = i + 1; j <= order; ++j) {
            const int64_t at = n + i + 1 - j;
            if (at < 0) continue;
            s[i] += (taps[j] * static_cast<long double>(x[at]) - taps[order + 1 + j] * y[at]) / a0;
        }
    }
    return s;
}

// ---------------------------------------------------------------------------------------------------
// The three data forms behind one interface, so that every test runs on each of them.

enum class Form { F64, F32F64, F32 };
const char* FormName(Form f) { return f == Form::F64 ? "F64" : f == Form::F32F64 ? "F32F64" : "F32"; }

using vectest::DirectBlock;

// One filter of a form: created (biquad) or laid out by the test (direct form), released at the end.
class TestFilter {
public:
    static std::unique_ptr<TestFilter> Biquad(Form form, const std::vector<double>& taps) {
        auto f = std::unique_ptr<TestFilter>(new TestFilter(form, taps));
        const int32_t n = static_cast<int32_t>(taps.size() / 6);
        VecStatus status;
        if (form == Form::F32) {
            const std::vector<float> t = f->FloatTaps();
            status = VecIirCreateBiquadF32(&f->state_, t.data(), n, nullptr);
        } else if (form == Form::F64) {
            status = VecIirCreateBiquadF64(&f->state_, taps.data(), n, nullptr);
        } else {
            status = VecIirCreateBiquadF32F64(&f->state_, taps.data(), n, nullptr);
        }
        EXPECT_EQ(status, VecOk);
        return f;
    }
    static std::unique_ptr<TestFilter> Direct(Form form, const std::vector<double>& taps) {
        auto f = std::unique_ptr<TestFilter>(new TestFilter(form, taps));
        const int32_t order = static_cast<int32_t>(taps.size() / 2) - 1;
        const uint32_t tag = form == Form::F64      ? VecIirTagF64Direct
                             : form == Form::F32F64 ? VecIirTagF32F64Direct
                                                    : VecIirTagF32Direct;
        f->direct_ = std::make_unique<DirectBlock>(tag, order, form == Form::F32 ? 4 : 8);
        f->state_ = f->direct_->state();
        EXPECT_EQ(f->SetTaps(taps), VecOk);
        return f;
    }
    ~TestFilter() {
        if (state_ == nullptr) return;
        const VecStatus s = form_ == Form::F64      ? VecIirFreeF64(state_)
                            : form_ == Form::F32F64 ? VecIirFreeF32F64(state_)
                                                    : VecIirFreeF32(state_);
        EXPECT_EQ(s, VecOk);
    }

    VecStatus SetTaps(const std::vector<double>& taps) {
        taps_ = taps;
        if (form_ == Form::F32) {
            const std::vector<float> t = FloatTaps();
            return VecIirSetTapsF32(t.data(), state_);
        }
        return form_ == Form::F64 ? VecIirSetTapsF64(taps.data(), state_) : VecIirSetTapsF32F64(taps.data(), state_);
    }

    // Filters x (values exact in float) in place or out of place and returns the outputs.
    std::vector<double> Run(const std::vector<double>& x, bool inPlace) {
        const int32_t n = static_cast<int32_t>(x.size());
        std::vector<double> out(x.size());
        VecStatus status;
        if (form_ == Form::F64) {
            std::vector<double> src = x, dst(x.size());
            status = VecIirFilterF64(src.data(), inPlace ? src.data() : dst.data(), n, state_);
            out = inPlace ? src : dst;
        } else {
            std::vector<float> src(x.begin(), x.end()), dst(x.size());
            float* d = inPlace ? src.data() : dst.data();
            status = form_ == Form::F32 ? VecIirFilterF32(src.data(), d, n, state_)
                                        : VecIirFilterF32F64(src.data(), d, n, state_);
            out.assign(d, d + n);
        }
        EXPECT_EQ(status, VecOk);
        return out;
    }

    // The filter's memory: 2 values per section, or the order's values of a direct form.
    std::vector<double> Delay() const {
        const int32_t count = state_->delayLength;
        std::vector<double> d(count);
        for (int32_t i = 0; i < count; ++i) {
            d[i] = form_ == Form::F32 ? static_cast<const float*>(state_->delayLine)[i]
                                      : static_cast<const double*>(state_->delayLine)[i];
        }
        return d;
    }
    // The last element of a direct form's delay line, which must stay 0.
    double DirectTail() const {
        const int32_t n = state_->delayLength;
        return form_ == Form::F32 ? static_cast<const float*>(state_->delayLine)[n]
                                  : static_cast<const double*>(state_->delayLine)[n];
    }

    // The taps as this form sees them: rounded to float for the float state.
    std::vector<double> EffectiveTaps() const {
        std::vector<double> t = taps_;
        if (form_ == Form::F32)
            for (double& v : t) v = static_cast<float>(v);
        return t;
    }
    VecIirState* state() { return state_; }

private:
    TestFilter(Form form, const std::vector<double>& taps) : form_(form), taps_(taps) {}
    std::vector<float> FloatTaps() const { return std::vector<float>(taps_.begin(), taps_.end()); }

    Form form_;
    std::vector<double> taps_;
    VecIirState* state_ = nullptr;
    std::unique_ptr<DirectBlock> direct_;
};

// Outputs against a reference, with the tolerance the form's arithmetic allows relative to the
// signal's peak: double arithmetic for the double-state forms (plus the one final rounding of the
// float outputs), single precision for the float state.
::testing::AssertionResult Close(Form form, const std::vector<double>& got, const std::vector<long double>& ref,
                                 double relative = 0, long double scale = 0) {
    long double peak = std::max(scale, 1e-30L);  // the size the error is measured against
    for (long double v : ref) peak = std::max(peak, std::fabs(v));
    if (relative == 0) relative = form == Form::F32 ? 1e-4 : 1e-11;
    for (size_t i = 0; i < got.size(); ++i) {
        long double allowed = relative * peak;
        if (form == Form::F32F64) allowed += std::fabs(ref[i]) * 6.0e-8L;  // the output's rounding to float
        if (!(std::fabs(got[i] - ref[i]) <= allowed)) {
            return ::testing::AssertionFailure()
                   << "sample " << i << ": got " << got[i] << ", expected " << static_cast<double>(ref[i]) << " (peak "
                   << static_cast<double>(peak) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

class IirPathTest : public vectest::PathTest {};
class IirSimdPathTest : public vectest::PathTest {};

const Form Forms[] = {Form::F64, Form::F32F64, Form::F32};

// ---------------------------------------------------------------------------------------------------
// Filtering against the references

// Lengths around the one-sample/block threshold (4 per section), the chunk size and odd remainders.
TEST_P(IirPathTest, BiquadCascadesMatchTheReference) {
    for (Form form : Forms) {
        for (int sections : {1, 3, 8, 12}) {
            for (int len : {1, 2, 4, 5, 6, 12, 13, 31, 32, 33, 34, 37, 48, 49, 100, 1024, 1025, 3001}) {
                for (bool inPlace : {false, true}) {
                    SCOPED_TRACE(std::string(FormName(form)) + " sections " + std::to_string(sections) + " length " +
                                 std::to_string(len) + (inPlace ? " in place" : ""));
                    auto filter = TestFilter::Biquad(form, Cascade(sections));
                    const std::vector<double> x = TestInput(len);
                    const std::vector<long double> ref = ReferenceCascade(filter->EffectiveTaps(), x);
                    EXPECT_TRUE(Close(form, filter->Run(x, inPlace), ref));
                }
            }
        }
    }
}

// Orders 0 to 6, so every specialised step and the Avx path's eight-output route (order 2) run, and
// chunks that go sample by sample (at most 4N) and by the block method.
TEST_P(IirPathTest, DirectFormsMatchTheReference) {
    for (Form form : Forms) {
        for (int order : {0, 1, 2, 3, 4, 5, 6}) {
            for (int len : {1, 2, 3, 4, 8, 9, 10, 11, 17, 24, 25, 26, 100, 1030, 2500}) {
                for (bool inPlace : {false, true}) {
                    SCOPED_TRACE(std::string(FormName(form)) + " order " + std::to_string(order) + " length " +
                                 std::to_string(len) + (inPlace ? " in place" : ""));
                    const std::vector<double> taps = DirectTaps(order);
                    auto filter = TestFilter::Direct(form, taps);
                    const std::vector<double> x = TestInput(len);
                    const std::vector<double> effective = filter->EffectiveTaps();
                    const std::vector<long double> ref = ReferenceDirect(effective, order, x);
                    EXPECT_TRUE(Close(form, filter->Run(x, inPlace), ref));
                    EXPECT_EQ(filter->DirectTail(), 0.0);
                    const std::vector<long double> delay = ReferenceDelay(effective.data(), order, x, ref);
                    EXPECT_TRUE(Close(form, filter->Delay(), delay, form == Form::F32 ? 1e-4 : 1e-11));
                }
            }
        }
    }
}

// The delay line after a call is the transposed-direct-form state after the last sample, whichever
// method filtered it.
TEST_P(IirPathTest, BiquadDelayLineReadsBackAfterFiltering) {
    for (Form form : Forms) {
        for (int len : {3, 4, 5, 700, 1024, 1029}) {
            SCOPED_TRACE(std::string(FormName(form)) + " length " + std::to_string(len));
            auto filter = TestFilter::Biquad(form, Cascade(1));
            const std::vector<double> x = TestInput(len);
            const std::vector<double> taps = filter->EffectiveTaps();
            const std::vector<long double> y = ReferenceCascade(taps, x);
            filter->Run(x, false);
            EXPECT_TRUE(
                Close(form, filter->Delay(), ReferenceDelay(taps.data(), 2, x, y), form == Form::F32 ? 1e-4 : 1e-11));
        }
    }
}

// scipy.signal's sosfilt and lfilter (outside references, generated by make_iir_fixtures.py): outputs
// and the final delay line, which is scipy's zf.
TEST_P(IirPathTest, AgreesWithScipy) {
    struct Case {
        const char* name;
        const double* taps;
        size_t tapCount;
        const double* output;
        const double* delay;
        bool direct;
    };
    const Case cases[] = {
        {"Peaking", PeakingTaps, std::size(PeakingTaps), PeakingOutput, PeakingDelay, false},
        {"Butter4", Butter4Taps, std::size(Butter4Taps), Butter4Output, Butter4Delay, false},
        {"Mixed3", Mixed3Taps, std::size(Mixed3Taps), Mixed3Output, Mixed3Delay, false},
        {"Direct3", Direct3Taps, std::size(Direct3Taps), Direct3Output, Direct3Delay, true},
    };
    const std::vector<double> x = TestInput(FixtureLength);
    for (const Case& c : cases) {
        for (Form form : Forms) {
            SCOPED_TRACE(std::string(c.name) + " " + FormName(form));
            const std::vector<double> taps(c.taps, c.taps + c.tapCount);
            auto filter = c.direct ? TestFilter::Direct(form, taps) : TestFilter::Biquad(form, taps);
            // Two calls, so that the second continues from the delay line the first left.
            std::vector<double> y = filter->Run(std::vector<double>(x.begin(), x.begin() + 1500), false);
            const std::vector<double> rest = filter->Run(std::vector<double>(x.begin() + 1500, x.end()), true);
            y.insert(y.end(), rest.begin(), rest.end());
            std::vector<double> sampled;
            std::vector<long double> expected;
            for (int i = 0; i < FixtureLength; i += FixtureStride) {
                sampled.push_back(y[i]);
                expected.push_back(c.output[i / FixtureStride]);
            }
            // The float state quantises the taps of these sharper filters: a looser bound.
            EXPECT_TRUE(Close(form, sampled, expected, form == Form::F32 ? 2e-3 : 1e-10));
            const std::vector<double> d = filter->Delay();
            EXPECT_TRUE(Close(form, d, std::vector<long double>(c.delay, c.delay + d.size()),
                              form == Form::F32 ? 2e-3 : 1e-10));
        }
    }
}

// Filtering in pieces of any lengths equals filtering at once: outputs and delay line.
TEST_P(IirPathTest, ChunkingAcrossCallsEqualsOneCall) {
    const std::vector<double> x = TestInput(3000);
    const std::vector<int> pieces[] = {{1000, 1000, 1000}, {1, 2999}, {1, 5, 1029, 12, 13, 1940}, {1024, 1, 1975}};
    for (Form form : Forms) {
        for (bool direct : {false, true}) {
            auto whole = direct ? TestFilter::Direct(form, DirectTaps(3)) : TestFilter::Biquad(form, Cascade(3));
            const std::vector<double> all = whole->Run(x, false);
            std::vector<long double> allRef(all.begin(), all.end());
            const std::vector<double> d = whole->Delay();
            for (const auto& split : pieces) {
                SCOPED_TRACE(std::string(FormName(form)) + (direct ? " direct" : " biquad") + " split starting " +
                             std::to_string(split[0]) + "," + std::to_string(split[1]));
                auto parts = direct ? TestFilter::Direct(form, DirectTaps(3)) : TestFilter::Biquad(form, Cascade(3));
                std::vector<double> y;
                size_t at = 0;
                for (int p : split) {
                    const std::vector<double> chunk =
                        parts->Run(std::vector<double>(x.begin() + at, x.begin() + at + p), true);
                    y.insert(y.end(), chunk.begin(), chunk.end());
                    at += p;
                }
                const double tolerance = form == Form::F32 ? 1e-4 : 1e-12;
                EXPECT_TRUE(Close(form, y, allRef, tolerance));
                // Delay values measured against the signal's size, not their own.
                EXPECT_TRUE(Close(form, parts->Delay(), std::vector<long double>(d.begin(), d.end()), tolerance, 1.0));
            }
        }
    }
}

// The block method's loops for inputs on and off a 16-byte boundary give the same bits.
TEST_P(IirPathTest, InputAlignmentChangesNoBit) {
    const std::vector<double> x = TestInput(1100);
    for (int order : {1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE("order " + std::to_string(order));
        auto onBoundary = TestFilter::Direct(Form::F64, DirectTaps(order));
        auto offBoundary = TestFilter::Direct(Form::F64, DirectTaps(order));
        vectest::Aligned<double> in(x.size() + 1), out(x.size()), shiftedOut(x.size());
        std::copy(x.begin(), x.end(), in.data());
        ASSERT_EQ(VecIirFilterF64(in.data(), out.data(), static_cast<int32_t>(x.size()), onBoundary->state()), VecOk);
        std::copy(x.begin(), x.end(), in.data() + 1);
        ASSERT_EQ(
            VecIirFilterF64(in.data() + 1, shiftedOut.data(), static_cast<int32_t>(x.size()), offBoundary->state()),
            VecOk);
        for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(vectest::Bits(out[i]), vectest::Bits(shiftedOut[i])) << i;
    }
}

// A lane bank gives every lane exactly what one-section states per section give it, each followed
// by the addend: outputs (bit for bit) and delay values, over lengths around the one-sample threshold,
// the four-sample steps and the chunk size, in two calls, in place and not, with every lane count,
// one section up to more than the kernels keep at once, and lanes of signed zeros and of infinities
// and the NaNs that follow them.
TEST_P(IirPathTest, LanesFilterExactlyLikeSingleStates) {
    const double addend = 1.0000000036274937e-15;
    struct Case {
        int32_t lanes, sections;
        std::vector<int> lengths;
    };
    const std::vector<int> all{1, 2, 4, 5, 6, 7, 9, 256, 1024, 1025, 1031, 2050};
    const Case cases[] = {{1, 1, all}, {2, 1, all}, {2, 2, all},          {3, 3, all},
                          {4, 1, all}, {4, 5, all}, {3, 66, {2, 7, 1031}}};
    const std::vector<double> pool = Cascade(4);
    for (const Case& c : cases) {
        for (int len : c.lengths) {
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE(std::to_string(c.lanes) + " lanes, " + std::to_string(c.sections) + " sections, length " +
                             std::to_string(len) + (inPlace ? " in place" : ""));
                // Lane l's section s is pool section (l + s) mod 4, its gain scaled per lane.
                std::vector<std::vector<double>> taps;
                for (int32_t s = 0; s < c.sections; ++s)
                    for (int32_t l = 0; l < c.lanes; ++l) {
                        std::vector<double> t(pool.begin() + 6 * ((l + s) % 4), pool.begin() + 6 * ((l + s) % 4) + 6);
                        for (int k = 0; k < 3; ++k) t[k] *= 1.0 + 0.25 * l;
                        taps.push_back(t);
                    }
                std::vector<const double*> tapPointers;
                for (const auto& t : taps) tapPointers.push_back(t.data());
                std::vector<double> packed(static_cast<size_t>(c.sections) * VecIirLaneCoefficients);
                ASSERT_EQ(VecIirPackLanesF64(tapPointers.data(), c.lanes, c.sections, packed.data()), VecOk);
                std::vector<std::vector<double>> delays(taps.size(), std::vector<double>(2, 0.0));
                std::vector<double*> delayPointers;
                for (auto& d : delays) delayPointers.push_back(d.data());
                // The one-section states of every lane and section.
                std::vector<std::unique_ptr<TestFilter>> single;
                for (const auto& t : taps) single.push_back(TestFilter::Biquad(Form::F64, t));
                for (int call = 0; call < 2; ++call) {
                    std::vector<std::vector<double>> in, out, expect;
                    for (int32_t l = 0; l < c.lanes; ++l) {
                        std::vector<double> x = TestInput(static_cast<size_t>(len) + 3 * l + call);
                        x.erase(x.begin(), x.begin() + 3 * l + call);
                        if (l == 2) {  // signed zeros, then an infinity
                            for (int i = 0; i < len; ++i) x[i] = i % 3 == 0 ? -0.0 : 0.0;
                            if (call == 1 && len > 3) x[len / 2] = std::numeric_limits<double>::infinity();
                        }
                        if (l == 3 && call == 1 && len > 3)  // an infinity one step-position further
                            x[len / 2 + 1] = -std::numeric_limits<double>::infinity();
                        in.push_back(x);
                        out.emplace_back(len, 7.0);
                        expect.push_back(x);
                        for (int32_t s = 0; s < c.sections; ++s) {
                            ASSERT_EQ(VecIirFilterF64(expect[l].data(), expect[l].data(), len,
                                                      single[s * c.lanes + l]->state()),
                                      VecOk);
                            ASSERT_EQ(VecAddConstInPlaceF64(addend, expect[l].data(), len), VecOk);
                        }
                    }
                    std::vector<const double*> src;
                    std::vector<double*> dst;
                    for (int32_t l = 0; l < c.lanes; ++l) {
                        src.push_back(in[l].data());
                        dst.push_back(inPlace ? in[l].data() : out[l].data());
                    }
                    ASSERT_EQ(VecIirFilterLanesF64(src.data(), dst.data(), packed.data(), delayPointers.data(), c.lanes,
                                                   c.sections, len, addend),
                              VecOk);
                    for (int32_t l = 0; l < c.lanes; ++l) {
                        const std::vector<double>& got = inPlace ? in[l] : out[l];
                        for (int i = 0; i < len; ++i)
                            ASSERT_EQ(vectest::Bits(got[i]), vectest::Bits(expect[l][i]))
                                << "lane " << l << ", call " << call << ", sample " << i;
                        for (int32_t s = 0; s < c.sections; ++s) {
                            const std::vector<double> d = single[s * c.lanes + l]->Delay();
                            ASSERT_EQ(vectest::Bits(delays[s * c.lanes + l][0]), vectest::Bits(d[0])) << l << " " << s;
                            ASSERT_EQ(vectest::Bits(delays[s * c.lanes + l][1]), vectest::Bits(d[1])) << l << " " << s;
                        }
                    }
                }
            }
        }
    }
}

// A float-data cascade stays in double between sections: a gain of 1/3 followed by a gain of 3 gives
// the input back exactly, which a float intermediate would not for most inputs.
TEST_P(IirPathTest, FloatDataCascadeStaysDoubleBetweenSections) {
    const std::vector<double> taps{1.0 / 3.0, 0, 0, 1, 0, 0, 3.0, 0, 0, 1, 0, 0};
    for (int len : {8, 9, 1000}) {  // sample by sample, then the block method
        auto filter = TestFilter::Biquad(Form::F32F64, taps);
        const std::vector<double> x = TestInput(len);
        const std::vector<double> y = filter->Run(x, false);
        int roundedInFloat = 0;
        for (int i = 0; i < len; ++i) {
            EXPECT_EQ(y[i], x[i]) << "sample " << i;
            const float third = static_cast<float>(static_cast<float>(x[i]) * static_cast<float>(1.0 / 3.0));
            if (static_cast<float>(third * 3.0f) != static_cast<float>(x[i])) ++roundedInFloat;
        }
        if (len == 1000) {
            EXPECT_GT(roundedInFloat, 50) << "the fixture must tell the two apart";
        }
    }
}

// A one-section float-data state gives the double-data state's outputs rounded to float, bit for bit,
// and its block method leaves the chunk's double outputs in historyBuffer; the delay values agree.
TEST_P(IirSimdPathTest, OneSectionFloatDataKeepsTheDoubleOutputsInHistory) {
    for (int len : {5, 6, 7, 8, 1000, 1024}) {
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE("length " + std::to_string(len) + (inPlace ? " in place" : ""));
            auto doubles = TestFilter::Biquad(Form::F64, Cascade(1));
            auto floats = TestFilter::Biquad(Form::F32F64, Cascade(1));
            const std::vector<double> x = TestInput(len);
            const std::vector<double> expect = doubles->Run(x, inPlace);
            const std::vector<double> got = floats->Run(x, inPlace);
            const double* history = static_cast<const double*>(floats->state()->historyBuffer);
            for (int i = 0; i < len; ++i) {
                ASSERT_EQ(vectest::Bits(static_cast<float>(got[i])), vectest::Bits(static_cast<float>(expect[i])))
                    << "sample " << i;
                ASSERT_EQ(vectest::Bits(history[i]), vectest::Bits(expect[i])) << "history " << i;
            }
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ(vectest::Bits(floats->Delay()[k]), vectest::Bits(doubles->Delay()[k]));
        }
    }
}

// An infinite input leaves every output before it as the same signal without it gives them, bit for
// bit: cascades of one to three sections and direct forms of orders 1 to 5 in every form, the infinity
// at each position of the block method's steps.
TEST_P(IirPathTest, AnInfinityLeavesTheOutputsBeforeIt) {
    const std::vector<double> x = TestInput(40);
    for (Form form : Forms) {
        for (bool direct : {false, true}) {
            for (int size = 1; size <= (direct ? 5 : 3); ++size) {
                auto make = [&] {
                    return direct ? TestFilter::Direct(form, DirectTaps(size))
                                  : TestFilter::Biquad(form, Cascade(size));
                };
                const std::vector<double> clean = make()->Run(x, false);
                for (int at = 6; at < 14; ++at) {
                    SCOPED_TRACE(std::string(FormName(form)) + (direct ? " direct order " : " sections ") +
                                 std::to_string(size) + ", infinity at " + std::to_string(at));
                    std::vector<double> withInfinity = x;
                    withInfinity[at] = std::numeric_limits<double>::infinity();
                    const std::vector<double> y = make()->Run(withInfinity, false);
                    int changed = 0;
                    while (changed < at && vectest::Bits(y[changed]) == vectest::Bits(clean[changed])) ++changed;
                    EXPECT_EQ(changed, at) << "the first output that changed";
                }
            }
        }
    }
}

// The threshold between the methods is strict: a chunk of exactly 4 x sections (4 x order) goes
// sample by sample and leaves workBuffer alone; one sample more uses the block method.
TEST_P(IirSimdPathTest, BlockMethodStartsAboveFourTimesTheOrder) {
    const uint32_t sentinel = 0x7FC12345;
    for (Form form : Forms) {
        for (int size : {1, 3}) {
            for (bool direct : {false, true}) {
                const int order = direct ? size : 2 * size;
                const int limit = 4 * (direct ? order : size);
                if (direct && form == Form::F32 && order == 2 && Path() == VecPathAvx) continue;  // eight-output route
                for (int len : {limit, limit + 1}) {
                    SCOPED_TRACE(std::string(FormName(form)) + (direct ? " direct order " : " sections ") +
                                 std::to_string(size) + " length " + std::to_string(len));
                    auto filter =
                        direct ? TestFilter::Direct(form, DirectTaps(order)) : TestFilter::Biquad(form, Cascade(size));
                    uint32_t* work = static_cast<uint32_t*>(filter->state()->workBuffer);
                    std::fill(work, work + VecIirChunk, sentinel);
                    filter->Run(TestInput(len), false);
                    EXPECT_EQ(work[0] != sentinel, len > limit);
                }
            }
        }
    }
}

// The Avx path's eight-output route of the float direct form of order 2: groups of eight and the
// remaining outputs, in place (through workBuffer) and out of place, against the reference.
TEST_P(IirSimdPathTest, OrderTwoFloatRouteInPlaceAndOutOfPlace) {
    for (int len : {1, 2, 3, 9, 10, 11, 17, 1024, 1027}) {
        std::vector<double> outputs[2];
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE("length " + std::to_string(len) + (inPlace ? " in place" : ""));
            auto filter = TestFilter::Direct(Form::F32, DirectTaps(2));
            const std::vector<double> x = TestInput(len);
            outputs[inPlace] = filter->Run(x, inPlace);
            EXPECT_TRUE(Close(Form::F32, outputs[inPlace], ReferenceDirect(filter->EffectiveTaps(), 2, x)));
        }
        EXPECT_EQ(outputs[0], outputs[1]);
    }
}

// Order 0 is a gain: the SIMD paths copy for 1 and write +0 for 0 whatever the input; the Generic
// path multiplies (so NaN·0 stays NaN); the delay line is not touched.
TEST_P(IirPathTest, OrderZeroIsAGain) {
    const std::vector<double> x{1.5, -2.0, IirNaN, -0.0, 3.25, 0.125, -7.0, 0.5, 2.0, -1.0, 4.0, 8.0};
    for (Form form : Forms) {
        for (double gain : {1.0, 0.0, -0.5}) {
            SCOPED_TRACE(std::string(FormName(form)) + " gain " + std::to_string(gain));
            auto filter = TestFilter::Direct(form, {gain, 1.0});
            const std::vector<double> y = filter->Run(x, false);
            for (size_t i = 0; i < x.size(); ++i) {
                if (gain == 0.0 && Path() != VecPathGeneric) {
                    EXPECT_EQ(vectest::Bits(y[i]), vectest::Bits(0.0)) << i;
                } else if (std::isnan(x[i])) {
                    EXPECT_TRUE(std::isnan(y[i])) << i;
                } else {
                    EXPECT_EQ(y[i], x[i] * gain) << i;
                }
            }
        }
    }
}

// Direct form I: b0 = 0 is allowed, a0 = 1 stores the taps unchanged, each section runs over the
// whole call, in place or not, and the call continues from the four delay values per section.
TEST_P(IirPathTest, DirectFormOneCascade) {
    std::vector<double> taps = Cascade(3);
    const double a0 = taps[9];
    for (int i = 6; i < 12; ++i) taps[i] /= a0;  // a0 of the second section exactly 1
    taps[6] = 0.0;                               // and its b0 zero
    struct Block {
        std::vector<uint8_t> bytes;
        VecIirState* state;
    } b;
    b.bytes.assign(sizeof(VecIirState) + 64 + 5 * 3 * 4 + 4 * 3 * 4, 0);
    b.state = reinterpret_cast<VecIirState*>(b.bytes.data());
    b.state->tag = VecIirTagF32BiquadDf1;
    b.state->sectionCount = 3;
    b.state->taps = b.bytes.data() + sizeof(VecIirState) + 16;
    b.state->delayLine = static_cast<float*>(b.state->taps) + 15;
    std::vector<float> t(taps.begin(), taps.end());
    ASSERT_EQ(VecIirSetTapsF32(t.data(), b.state), VecOk);
    const float* stored = static_cast<const float*>(b.state->taps);
    EXPECT_EQ(stored[5], t[6]);
    EXPECT_EQ(stored[6], t[7]);
    EXPECT_EQ(stored[8], t[10]);
    const std::vector<double> x = TestInput(5000);
    std::vector<double> effective(t.begin(), t.end());
    const std::vector<long double> ref = ReferenceCascade(effective, x);
    std::vector<float> y(x.begin(), x.end());
    ASSERT_EQ(VecIirFilterF32(y.data(), y.data(), 3000, b.state), VecOk);
    std::vector<float> rest(x.begin() + 3000, x.end()), restOut(2000);
    ASSERT_EQ(VecIirFilterF32(rest.data(), restOut.data(), 2000, b.state), VecOk);
    std::copy(restOut.begin(), restOut.end(), y.begin() + 3000);
    EXPECT_TRUE(Close(Form::F32, std::vector<double>(y.begin(), y.end()), ref));
    EXPECT_EQ(VecIirFreeF32(b.state), VecOk);  // owned 0: nothing released
}

// ---------------------------------------------------------------------------------------------------
// States, taps and arguments

// The derived tables of the block method for known feedback taps.
// The Generic path's direct form of order 1 with double state: s0 = x·B1 - A1·y, nothing added
// behind it, so a -0 in the delay line reaches the next output (the one-sample steps of the SIMD
// paths add the last delay element, which gives +0).
TEST_P(IirPathTest, OrderOneKeepsTheSignOfAZero) {
    if (Path() != VecPathGeneric) GTEST_SKIP() << "the Generic path's recurrence";
    for (Form form : {Form::F64, Form::F32F64}) {
        SCOPED_TRACE(FormName(form));
        auto filter = TestFilter::Direct(form, {1, 1, 1, 0});
        const std::vector<double> y = filter->Run({-0.0, -0.0, 1.0, -1.0}, false);
        const double expected[] = {0.0, -0.0, 1.0, 0.0};
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(vectest::Bits(y[i]), vectest::Bits(expected[i])) << i;
        EXPECT_EQ(vectest::Bits(filter->Delay()[0]), vectest::Bits(-1.0));
    }
}

// The Generic path's float biquad forms s1 = B2·x + (-A2)·y: with A2 = 0 a -0 input leaves -0 in s1,
// which reaches the third output (0 - A2 would give +0 throughout).
TEST_P(IirPathTest, FloatBiquadNegatesItsSecondFeedbackTap) {
    if (Path() != VecPathGeneric) GTEST_SKIP() << "the Generic path's recurrence";
    auto filter = TestFilter::Biquad(Form::F32, {1, 0, 0, 1, 0, 0});
    const std::vector<double> y = filter->Run({-0.0, -0.0, -0.0, -0.0}, false);
    const double expected[] = {0.0, 0.0, -0.0, 0.0};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(vectest::Bits(y[i]), vectest::Bits(expected[i])) << i;
}

TEST_P(IirSimdPathTest, RecursionTables) {
    const double biquadTable[20] = {0.5, 0,      -0.125, -0.0625, -0.25, -0.125, 0, 0.03125, 1, 0.5,
                                    0,   -0.125, 0,      1,       0.5,   0,      0, 0,       1, 0.5};
    const double directTable[16] = {0.5, 0.25, 0.125, 0.0625, 1, 0.5, 0.25, 0.125, 0, 1, 0.5, 0.25, 0, 0, 1, 0.5};
    for (Form form : Forms) {
        SCOPED_TRACE(FormName(form));
        // c1 = -a1/a0 = 0.5, c2 = -a2/a0 = -0.25, with a0 = 2.
        auto biquad = TestFilter::Biquad(form, {2, 1, 0.5, 2, -1, 0.5});
        auto direct = TestFilter::Direct(form, {1, 0.5, 2, -1});
        for (int i = 0; i < 20; ++i) {
            const double got = form == Form::F32 ? static_cast<const float*>(biquad->state()->blockRecursionTable)[i]
                                                 : static_cast<const double*>(biquad->state()->blockRecursionTable)[i];
            EXPECT_EQ(got, biquadTable[i]) << i;
        }
        for (int i = 0; i < 16; ++i) {
            const double got = form == Form::F32 ? static_cast<const float*>(direct->state()->blockRecursionTable)[i]
                                                 : static_cast<const double*>(direct->state()->blockRecursionTable)[i];
            EXPECT_EQ(got, directTable[i]) << i;
        }
    }
}

// Block sizes and layout of created states: the sizes the record's padded size H allows, every array
// on a 16-byte boundary, historyBuffer only for float data with double state.
TEST_P(IirPathTest, CreatedStateLayout) {
    const int64_t h = (sizeof(VecIirState) + 15) / 16 * 16;
    const bool simd = Path() != VecPathGeneric;
    struct Size {
        int32_t sections;
        int64_t f64, f32f64, f32;
    };
    const Size sizes[] = {{1, simd ? h + 8512 : h + 64, simd ? h + 16704 : h + 64, simd ? h + 4376 : h + 80},
                          {2, simd ? h + 8816 : h + 112, simd ? h + 17008 : h + 112, simd ? h + 4552 : h + 96}};
    for (const Size& s : sizes) {
        EXPECT_EQ(VecIirBiquadStateSizeF64(Path(), s.sections, VecIirTagF64Biquad), s.f64);
        EXPECT_EQ(VecIirBiquadStateSizeF64(Path(), s.sections, VecIirTagF32F64Biquad), s.f32f64);
        EXPECT_EQ(VecIirBiquadStateSizeF32(Path(), s.sections, VecIirTagF32Biquad), s.f32);
    }
    for (Form form : Forms) {
        SCOPED_TRACE(FormName(form));
        auto filter = TestFilter::Biquad(form, Cascade(3));
        VecIirState* st = filter->state();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(st) % 32, 0u);
        EXPECT_EQ(st->owned, 1u);
        EXPECT_EQ(st->sectionCount, 3);
        EXPECT_EQ(st->delayLength, 6);
        for (void* p : {st->taps, st->delayLine, st->blockNumeratorTaps, st->blockRecursionTable, st->expandedTaps,
                        st->workBuffer, st->historyBuffer}) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        }
        if (!simd) {
            EXPECT_EQ(st->workBuffer, nullptr);
            EXPECT_EQ(st->blockRecursionTable, nullptr);
        } else {
            ASSERT_NE(st->workBuffer, nullptr);
            if (form == Form::F32F64) {
                EXPECT_EQ(st->historyBuffer, static_cast<unsigned char*>(st->workBuffer) + 8192);
            } else {
                EXPECT_EQ(st->historyBuffer, nullptr);
            }
        }
    }
}

// Create copies the initial delay line (later changes to the caller's array do not matter) or
// zeroes it; set-taps keeps it, so filtering continues from the same memory with new taps.
TEST_P(IirPathTest, DelayLineAtCreateAndAcrossSetTaps) {
    const std::vector<double> taps = Cascade(2);
    std::vector<double> delay{0.5, -0.25, 0.125, 2.0};
    VecIirState* state = nullptr;
    ASSERT_EQ(VecIirCreateBiquadF64(&state, taps.data(), 2, delay.data()), VecOk);
    delay[0] = 99;
    const double* line = static_cast<const double*>(state->delayLine);
    EXPECT_EQ(std::vector<double>(line, line + 4), (std::vector<double>{0.5, -0.25, 0.125, 2.0}));
    EXPECT_EQ(VecIirFreeF64(state), VecOk);

    std::vector<float> ftaps(taps.begin(), taps.end());
    ASSERT_EQ(VecIirCreateBiquadF32(&state, ftaps.data(), 2, nullptr), VecOk);
    const float* fline = static_cast<const float*>(state->delayLine);
    EXPECT_EQ(std::vector<float>(fline, fline + 4), std::vector<float>(4, 0.0f));
    EXPECT_EQ(VecIirFreeF32(state), VecOk);

    // Re-tuning between two calls: the second call starts from the delay values the first left.
    for (Form form : Forms) {
        SCOPED_TRACE(FormName(form));
        auto filter = TestFilter::Biquad(form, Cascade(1));
        const std::vector<double> x = TestInput(600);
        filter->Run(std::vector<double>(x.begin(), x.begin() + 300), false);
        const std::vector<double> before = filter->Delay();
        ASSERT_EQ(filter->SetTaps(LowPass(2000, 0.7)), VecOk);
        EXPECT_EQ(filter->Delay(), before);
        const std::vector<double> y = filter->Run(std::vector<double>(x.begin() + 300, x.end()), false);
        // Reference: the new section from the saved state, in transposed direct form II in double.
        const std::vector<double> t = filter->EffectiveTaps();
        double s0 = before[0], s1 = before[1];
        std::vector<long double> ref;
        for (size_t i = 300; i < x.size(); ++i) {
            const double b0 = t[0] / t[3], b1 = t[1] / t[3], b2 = t[2] / t[3], a1 = t[4] / t[3], a2 = t[5] / t[3];
            const double v = b0 * x[i] + s0;
            s0 = b1 * x[i] - a1 * v + s1;
            s1 = b2 * x[i] - a2 * v;
            ref.push_back(v);
        }
        EXPECT_TRUE(Close(form, y, ref, form == Form::F32 ? 2e-5 : 1e-12));
    }
}

// Refused taps: a0 = 0 or -0 in any section, b0 = 0 in a transposed biquad section; every section is
// checked before anything is stored, so the state (taps and derived tables) is left as it was. NaN
// leading coefficients are accepted.
TEST_P(IirPathTest, RefusedTapsLeaveTheStateUnchanged) {
    for (Form form : Forms) {
        for (int field : {0, 3}) {  // b0, a0
            for (double bad : {0.0, -0.0}) {
                SCOPED_TRACE(std::string(FormName(form)) + (field == 0 ? " b0 " : " a0 ") + std::to_string(bad));
                auto filter = TestFilter::Biquad(form, Cascade(3));
                VecIirState* st = filter->state();
                const int64_t bytes = form == Form::F32 ? VecIirBiquadStateSizeF32(Path(), 3, VecIirTagF32Biquad)
                                                        : VecIirBiquadStateSizeF64(Path(), 3, st->tag);
                const auto* raw = reinterpret_cast<const unsigned char*>(st);
                const std::vector<unsigned char> before(raw, raw + bytes);
                std::vector<double> taps = Cascade(3);
                for (double& v : taps) v *= 2;
                taps[12 + field] = bad;  // the third section: the first two would be stored by a scan that stops
                EXPECT_EQ(filter->SetTaps(taps), VecErrDivideByZero);
                EXPECT_TRUE(std::equal(before.begin(), before.end(), raw));
            }
        }
        SCOPED_TRACE(FormName(form));
        auto direct = TestFilter::Direct(form, DirectTaps(3));
        std::vector<double> taps = DirectTaps(3);
        taps[4] = -0.0;
        EXPECT_EQ(direct->SetTaps(taps), VecErrDivideByZero);
        taps[4] = 1.0;
        taps[0] = 0.0;  // b0 = 0 is fine for a direct form
        EXPECT_EQ(direct->SetTaps(taps), VecOk);
        // NaN a0: accepted, the taps become NaN.
        auto biquad = TestFilter::Biquad(form, Cascade(1));
        EXPECT_EQ(biquad->SetTaps({1, 0, 0, IirNaN, 0, 0}), VecOk);
        EXPECT_TRUE(std::isnan(biquad->Run({1.0}, false)[0]));
    }
}

// Set-taps with a0 = 2 stores every given tap halved.
TEST_P(IirPathTest, SetTapsNormalisesByA0) {
    for (Form form : Forms) {
        auto filter = TestFilter::Biquad(form, Cascade(1));
        ASSERT_EQ(filter->SetTaps({1, -3, 5, 2, 0.5, -0.75}), VecOk);
        const double expected[5] = {0.5, -1.5, 2.5, 0.25, -0.375};
        for (int i = 0; i < 5; ++i) {
            const double got = form == Form::F32 ? static_cast<const float*>(filter->state()->taps)[i]
                                                 : static_cast<const double*>(filter->state()->taps)[i];
            EXPECT_EQ(got, expected[i]) << FormName(form) << " " << i;
        }
        // Direct forms of orders around the four-tap steps: b0 .. bN, a1 .. aN halved.
        for (int order : {0, 1, 3, 4, 5, 8}) {
            std::vector<double> taps;
            for (int i = 0; i <= order; ++i) taps.push_back(1.0 + i);
            taps.push_back(2.0);
            for (int i = 1; i <= order; ++i) taps.push_back(-0.125 * i);
            auto direct = TestFilter::Direct(form, taps);
            for (int i = 0; i < 2 * order + 1; ++i) {
                const double given = i <= order ? taps[i] : taps[i + 1];
                const double got = form == Form::F32 ? static_cast<const float*>(direct->state()->taps)[i]
                                                     : static_cast<const double*>(direct->state()->taps)[i];
                EXPECT_EQ(got, given / 2) << FormName(form) << " order " << order << " tap " << i;
            }
        }
    }
}

// A failed create never leaves the caller a pointer to released memory: refused taps release the
// block and clear *stateOut; a failed allocation leaves *stateOut as it was.
int gAllocations = 0;
bool gFailAllocation = false;
void* CountingAllocate(uint64_t bytes) {
    ++gAllocations;
    return gFailAllocation ? nullptr : std::malloc(bytes);
}
void CountingRelease(void* p) {
    --gAllocations;
    std::free(p);
}
class IirAllocationTest : public IirPathTest {
protected:
    void SetUp() override {
        IirPathTest::SetUp();
        gAllocations = 0;
        gFailAllocation = false;
        VecTestSetAllocatorHooks(&CountingAllocate, &CountingRelease, &oldAllocate_, &oldRelease_);
    }
    void TearDown() override {
        VecTestSetAllocatorHooks(oldAllocate_, oldRelease_, nullptr, nullptr);
        IirPathTest::TearDown();
    }

private:
    VecAllocateHook oldAllocate_ = nullptr;
    VecReleaseHook oldRelease_ = nullptr;
};

TEST_P(IirAllocationTest, FailedCreateLeavesNothingBehind) {
    std::vector<double> taps = Cascade(3);
    taps[6] = 0.0;  // b0 of the second section
    const std::vector<float> ftaps(taps.begin(), taps.end());
    VecIirState dummy{};
    VecIirState* state = &dummy;
    EXPECT_EQ(VecIirCreateBiquadF64(&state, taps.data(), 3, nullptr), VecErrDivideByZero);
    EXPECT_EQ(state, nullptr);
    state = &dummy;
    EXPECT_EQ(VecIirCreateBiquadF32F64(&state, taps.data(), 3, nullptr), VecErrDivideByZero);
    EXPECT_EQ(state, nullptr);
    state = &dummy;
    EXPECT_EQ(VecIirCreateBiquadF32(&state, ftaps.data(), 3, nullptr), VecErrDivideByZero);
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(gAllocations, 0);

    gFailAllocation = true;
    state = &dummy;
    EXPECT_EQ(VecIirCreateBiquadF64(&state, Cascade(1).data(), 1, nullptr), VecErrNoMemory);
    EXPECT_EQ(state, &dummy);
    gFailAllocation = false;
    gAllocations = 0;

    // Section counts whose block would not fit a signed 32-bit size are refused without asking the heap
    // (in 32-bit arithmetic they wrap to small blocks that the layout then overruns).
    const std::vector<double> many(6, 1.0);
    for (int32_t sections : {100000000, 0x7FFFFFFF}) {
        SCOPED_TRACE(sections);
        EXPECT_EQ(VecIirCreateBiquadF64(&state, many.data(), sections, nullptr), VecErrNoMemory);
        EXPECT_EQ(VecIirCreateBiquadF32F64(&state, many.data(), sections, nullptr), VecErrNoMemory);
        EXPECT_EQ(VecIirCreateBiquadF32(&state, ftaps.data(), sections, nullptr), VecErrNoMemory);
        EXPECT_EQ(VecIirBiquadStateSizeF64(Path(), sections, VecIirTagF32F64Biquad), -1);
    }
    EXPECT_EQ(gAllocations, 0);
    EXPECT_EQ(state, &dummy);
}

// Bad arguments, each with its status; nothing is written.
TEST_P(IirPathTest, BadArguments) {
    const std::vector<double> taps = Cascade(1);
    const std::vector<float> ftaps(taps.begin(), taps.end());
    VecIirState* state = nullptr;
    auto f64 = TestFilter::Biquad(Form::F64, taps);
    auto f32f64 = TestFilter::Biquad(Form::F32F64, taps);
    auto f32 = TestFilter::Biquad(Form::F32, taps);
    double d[4] = {1, 2, 3, 4};
    float f[4] = {1, 2, 3, 4};
    // Lane banks: the pointer arrays, one of them with a null pointer.
    const std::vector<double> a0Zero{1, 0, 0, 0, 0, 0};
    const double* laneTaps[1] = {taps.data()};
    const double* noTaps[1] = {nullptr};
    const double* zeroA0[1] = {a0Zero.data()};
    double packed[VecIirLaneCoefficients] = {};
    double laneDelay[4] = {5, 6, 7, 8};
    const double* srcs[2] = {d, d};
    const double* noSrc[2] = {d, nullptr};
    double* dsts[2] = {d, d};
    double* delays[2] = {laneDelay, laneDelay + 2};
    double* noDelay[2] = {laneDelay, nullptr};
    struct Case {
        const char* name;
        VecStatus status;
        VecStatus expected;
    };
    const Case cases[] = {
        {"create F64 null stateOut", VecIirCreateBiquadF64(nullptr, taps.data(), 1, nullptr), VecErrNullPointer},
        {"create F64 null taps", VecIirCreateBiquadF64(&state, nullptr, 1, nullptr), VecErrNullPointer},
        {"create F64 null taps, 0 sections", VecIirCreateBiquadF64(&state, nullptr, 0, nullptr), VecErrNullPointer},
        {"create F64 0 sections", VecIirCreateBiquadF64(&state, taps.data(), 0, nullptr), VecErrFilterOrder},
        {"create F32F64 -1 sections", VecIirCreateBiquadF32F64(&state, taps.data(), -1, nullptr), VecErrFilterOrder},
        {"create F32 null taps", VecIirCreateBiquadF32(&state, nullptr, 0, nullptr), VecErrNullPointer},
        {"create F32 0 sections", VecIirCreateBiquadF32(&state, ftaps.data(), 0, nullptr), VecErrFilterOrder},
        {"set taps F64 null taps", VecIirSetTapsF64(nullptr, f64->state()), VecErrNullPointer},
        {"set taps F64 null state", VecIirSetTapsF64(taps.data(), nullptr), VecErrNullPointer},
        {"set taps F64 on F32F64 state", VecIirSetTapsF64(taps.data(), f32f64->state()), VecErrWrongObject},
        {"set taps F32F64 on F64 state", VecIirSetTapsF32F64(taps.data(), f64->state()), VecErrWrongObject},
        {"set taps F32 on F64 state", VecIirSetTapsF32(ftaps.data(), f64->state()), VecErrWrongObject},
        {"filter F64 null state", VecIirFilterF64(d, d, 4, nullptr), VecErrNullPointer},
        {"filter F64 null src", VecIirFilterF64(nullptr, d, 4, f64->state()), VecErrNullPointer},
        {"filter F64 null dst, length 0", VecIirFilterF64(d, nullptr, 0, f64->state()), VecErrNullPointer},
        {"filter F64 length 0", VecIirFilterF64(d, d, 0, f64->state()), VecErrBadLength},
        {"filter F64 length -5", VecIirFilterF64(d, d, -5, f64->state()), VecErrBadLength},
        {"filter F64 on F32F64 state", VecIirFilterF64(d, d, 4, f32f64->state()), VecErrWrongObject},
        {"pack lanes null taps", VecIirPackLanesF64(nullptr, 1, 1, packed), VecErrNullPointer},
        {"pack lanes null tap pointer", VecIirPackLanesF64(noTaps, 1, 1, packed), VecErrNullPointer},
        {"pack lanes 0 lanes", VecIirPackLanesF64(laneTaps, 0, 1, packed), VecErrBadLength},
        {"pack lanes 5 lanes", VecIirPackLanesF64(laneTaps, 5, 1, packed), VecErrBadLength},
        {"pack lanes 0 sections", VecIirPackLanesF64(laneTaps, 1, 0, packed), VecErrFilterOrder},
        {"pack lanes a0 0", VecIirPackLanesF64(zeroA0, 1, 1, packed), VecErrDivideByZero},
        {"filter lanes null packed", VecIirFilterLanesF64(srcs, dsts, nullptr, delays, 2, 1, 4, 0.0),
         VecErrNullPointer},
        {"filter lanes null lane", VecIirFilterLanesF64(noSrc, dsts, packed, delays, 2, 1, 4, 0.0), VecErrNullPointer},
        {"filter lanes null delay", VecIirFilterLanesF64(srcs, dsts, packed, noDelay, 2, 1, 4, 0.0), VecErrNullPointer},
        {"filter lanes 5 lanes", VecIirFilterLanesF64(srcs, dsts, packed, delays, 5, 1, 4, 0.0), VecErrBadLength},
        {"filter lanes 0 sections", VecIirFilterLanesF64(srcs, dsts, packed, delays, 2, 0, 4, 0.0), VecErrFilterOrder},
        {"filter lanes length 0", VecIirFilterLanesF64(srcs, dsts, packed, delays, 2, 1, 0, 0.0), VecErrBadLength},
        {"filter F32F64 on F32 state", VecIirFilterF32F64(f, f, 4, f32->state()), VecErrWrongObject},
        {"filter F32F64 length 0", VecIirFilterF32F64(f, f, 0, f32f64->state()), VecErrBadLength},
        {"filter F32 on F32F64 state", VecIirFilterF32(f, f, 4, f32f64->state()), VecErrWrongObject},
        {"filter F32 null dst", VecIirFilterF32(f, nullptr, 4, f32->state()), VecErrNullPointer},
        {"free F64 null", VecIirFreeF64(nullptr), VecErrNullPointer},
        {"free F32F64 on F64 state", VecIirFreeF32F64(f64->state()), VecErrWrongObject},
        {"free F64 on F32F64 state", VecIirFreeF64(f32f64->state()), VecErrWrongObject},
        {"free F32 on F64 state", VecIirFreeF32(f64->state()), VecErrWrongObject},
        {"free F32 null", VecIirFreeF32(nullptr), VecErrNullPointer},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.name;
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(std::vector<double>(d, d + 4), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<float>(f, f + 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(f64->Delay(), (std::vector<double>{0, 0}));
    EXPECT_EQ(std::vector<double>(packed, packed + VecIirLaneCoefficients),
              std::vector<double>(VecIirLaneCoefficients));
    EXPECT_EQ(std::vector<double>(laneDelay, laneDelay + 4), (std::vector<double>{5, 6, 7, 8}));
}

VEC_INSTANTIATE_PATHS(IirPathTest);
VEC_INSTANTIATE_SIMD_PATHS(IirSimdPathTest);
VEC_INSTANTIATE_PATHS(IirAllocationTest);

}  // namespace
