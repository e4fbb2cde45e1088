#include "shapes/NSignalGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "audio/files/NAudioSample.h"
#include "core/NException.h"
#include "shapes/EditorsTestSupport.h"
#include "shapes/NEnvelopeComputer.h"
#include "streams/NStorage.h"
#include "vector/sse/VecSseRoutines.h"

using editorstest::Attr;
using editorstest::ParseXML;
using editorstest::SaveXML;

namespace {

struct ShapeSample {
    int bank, shape, sample;
    double value;
};
#include "shapes/testdata/ShapeBankFixtures.inc"

constexpr double GeneratorPi = 3.14159265358979323846;
constexpr int32_t N = NSignalGenerator::TableSize;

std::unique_ptr<NSignalGenerator> NewGenerator() { return std::make_unique<NSignalGenerator>(); }

std::vector<float> TableOf(const NSignalGenerator& g) { return std::vector<float>(g.Table(), g.Table() + N + 1); }

// A one-channel clip holding the given samples.
std::unique_ptr<NAudioSample> ClipOf(const std::vector<float>& samples) {
    auto clip = std::make_unique<NAudioSample>();
    clip->AllocateChannels(1, static_cast<int32_t>(samples.size()));
    std::copy(samples.begin(), samples.end(), clip->channelData[0]);
    return clip;
}

}  // namespace

TEST(NSignalGeneratorBanks, EveryShapeMatchesTheIndependentModel) {
    NSignalGenerator::BuildShapeBanks();
    for (const ShapeSample& s : ShapeBankSamples) {
        const float* table = s.bank == 0 ? NSignalGenerator::WaveShape(s.shape) : NSignalGenerator::StepShape(s.shape);
        EXPECT_NEAR(table[s.sample], s.value, 2e-7f + 2e-7f * std::fabs(s.value))
            << "bank " << s.bank << " shape " << s.shape << " sample " << s.sample;
    }
    const float* rect = NSignalGenerator::WaveShape(11);
    EXPECT_EQ(rect[0], 0.0f);
    EXPECT_EQ(rect[4096], 0.0f);
    EXPECT_EQ(rect[1], static_cast<float>(1.0 / 15));
    EXPECT_EQ(rect[15], 1.0f);
    EXPECT_EQ(rect[4111], -1.0f);
    EXPECT_EQ(NSignalGenerator::WaveShape(14)[0],
              static_cast<float>(((2531011u >> 16) & 0x7FFF) * (2.0 / 32767.0) - 1.0));
    for (int32_t k = 0; k < 1024; ++k) {
        EXPECT_EQ(NSignalGenerator::StepShape(18)[k], 1.0f - NSignalGenerator::StepShape(17)[k]);
        EXPECT_NEAR(NSignalGenerator::StepShape(13)[k], NSignalGenerator::StepShape(14)[k], 1e-6f);
    }
    EXPECT_EQ(NSignalGenerator::GetStepShapeName(36), NString("Wobble 4 mirror"));
}

TEST(NSignalGenerator, NormalizeTableOnBothPaths) {
    struct Case {
        std::vector<float> in, out;
    };
    // A flat table is left untouched (the 9s stay); seven values reach the tail after a group of four.
    const Case cases[] = {
        {{2, 2, 2}, {9, 9, 9}}, {{1, 3}, {0, 1}}, {{-1, 0, 1, 3, 7, 5, 3}, {0, 0.125f, 0.25f, 0.5f, 1, 0.75f, 0.5f}}};
    const uint8_t saved = CpuHasSse;
    for (uint8_t sse : {uint8_t(0), uint8_t(1)}) {
        CpuHasSse = sse;
        for (const Case& c : cases) {
            std::vector<float> out(c.in.size(), 9.0f);
            NSignalGenerator::NormalizeTable(out.data(), c.in.data(), static_cast<int32_t>(c.in.size()));
            EXPECT_EQ(out, c.out) << int(sse);
            std::vector<float> inPlace = c.in;
            NSignalGenerator::NormalizeTable(inPlace.data(), inPlace.data(), static_cast<int32_t>(inPlace.size()));
            if (c.out[0] != 9.0f) {
                EXPECT_EQ(inPlace, c.out) << int(sse);
            }
        }
    }
    CpuHasSse = saved;
}

TEST(NSignalGenerator, DefaultsHoldTheSine) {
    auto g = NewGenerator();
    EXPECT_EQ(g->Mode, 0);
    EXPECT_EQ(g->value, 5.0);
    const std::vector<float> t = TableOf(*g);
    const float* sine = NSignalGenerator::WaveShape(5);
    EXPECT_EQ(0, std::memcmp(t.data(), sine, sizeof(float) * N));  // peak 1: scaled by exactly 1
    EXPECT_EQ(t[2048], 1.0f);
    EXPECT_EQ(t[6144], -1.0f);
    EXPECT_EQ(t[0], 0.0f);
    EXPECT_EQ(t[4096], 0.0f);
    EXPECT_EQ(t[8192], 0.0f);
    for (int32_t i = 0; i < N; i += 97) EXPECT_NEAR(t[i], std::sin(2 * GeneratorPi * i / N), 1e-7) << i;

    ASSERT_EQ(g->Envelope.points.Count(), 4);
    const double xs[] = {0, 0.25, 0.75, 1}, ys[] = {0, 1, -1, 0};
    const uint32_t flags[] = {15, 12, 12, 15};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g->Envelope.points[i].x, xs[i]);
        EXPECT_EQ(g->Envelope.points[i].y, ys[i]);
        EXPECT_EQ(g->Envelope.points[i].Flags, flags[i]);
    }
    EXPECT_EQ(g->Operations.Transform.points[1].Flags, 13u);
    EXPECT_EQ(g->Operations.AmplitudeTransform.ValueAt(-1), -1.0);
    EXPECT_EQ(g->Operations.AmplitudeTransform.ValueAt(0.999999), 0.999999);
    EXPECT_NEAR(g->SmoothingKernel.Taps()[0], std::exp(-4.0) / (1 + 2 * std::exp(-4.0)), 1e-7);
}

TEST(NSignalGenerator, DefaultXmlIsExact) {
    auto g = NewGenerator();
    NXMLItem item("Generator");
    g->SaveToXML(item);
    // The writer sorts attributes by name; six-decimal arrays keep their zeros.
    EXPECT_EQ(SaveXML(item),
              "<Generator CurrentPresetIndex=\"0\" EnvelopeDepth=\"0\" Mode=\"Normal\" Smoothness=\"0\" value=\"5\">"
              "<Envelope><Point Flags=\"15\"/><Point Flags=\"12\" x=\"0.25\" y=\"1\"/>"
              "<Point Flags=\"12\" x=\"0.75\" y=\"-1\"/><Point Flags=\"15\" x=\"1\"/></Envelope>\n"
              "<Step Item0=\"1.000000\" Item1=\"-1.000000\" Item2=\"1.000000\" Item3=\"-1.000000\" "
              "Item4=\"1.000000\" Item5=\"-1.000000\" Item6=\"1.000000\" Item7=\"-1.000000\" StepDepth=\"0\" "
              "StepItemCount=\"8\"/>\n"
              "<Operations><Transform><Point Flags=\"13\"/><Point Flags=\"13\" x=\"1\" y=\"1\"/></Transform>"
              "<AmplitudeTransform><Point Flags=\"13\" x=\"-1\" y=\"-1\"/><Point Flags=\"13\" x=\"1\" y=\"1\"/>"
              "</AmplitudeTransform></Operations>\n</Generator>");
}

TEST(NSignalGenerator, SourcesAndOperations) {
    auto g = NewGenerator();
    const float* sine = NSignalGenerator::WaveShape(5);

    g->value = 20;
    g->ComputeWaveTable();
    EXPECT_EQ(g->value, 15.0);
    const float* mess = NSignalGenerator::WaveShape(15);
    float messPeak = 0;
    for (int32_t i = 0; i < N; ++i) messPeak = std::max(messPeak, std::fabs(mess[i]));
    EXPECT_NEAR(g->Table()[123], mess[123] * static_cast<float>(1.0 / messPeak), 1e-7);
    g->value = -3;
    g->ComputeWaveTable();
    EXPECT_EQ(g->value, 0.0);
    g->value = 2.5;
    g->ComputeWaveTable();
    {
        std::vector<float> mix(N);
        float peak = 0;
        for (int32_t i = 0; i < N; ++i) {
            mix[i] = 0.5f * NSignalGenerator::WaveShape(2)[i] + 0.5f * NSignalGenerator::WaveShape(3)[i];
            peak = std::max(peak, std::fabs(mix[i]));
        }
        EXPECT_NEAR(g->Table()[1000], mix[1000] / peak, 1e-6);
    }

    // Envelope depth 1 alone: the drawn envelope over the cycle.
    g->value = 5;
    g->EnvelopeDepth = 1;
    g->ComputeWaveTable();
    EXPECT_EQ(g->Table()[0], 0.0f);
    EXPECT_NEAR(g->Table()[2048], 1.0f, 1e-6);
    EXPECT_NEAR(g->Table()[6144], -1.0f, 1e-6);
    EXPECT_NEAR(g->Table()[1024], g->Envelope.ValueAt(0.125), 1e-6);

    // Step depth 0.5 over the sine enters with weight 0.25: 0.5 sine + 0.25 steps, peak-normalised.
    g->EnvelopeDepth = 0;
    g->StepDepth = 0.5;
    g->ComputeWaveTable();
    {
        std::vector<float> w(N);
        float peak = 0;
        for (int32_t i = 0; i < N; ++i) {
            const float step = (i / 1024) % 2 == 0 ? 0.5f : -0.5f;
            w[i] = 0.5f * sine[i] + 0.5f * step;
            peak = std::max(peak, std::fabs(w[i]));
        }
        for (int32_t i : {100, 1500, 3000, 5000, 8000}) EXPECT_NEAR(g->Table()[i], w[i] / peak, 1e-6) << i;
    }

    // Custom depth without a sample is treated as 0 and stored as 0.
    g->StepDepth = 0;
    g->Depth = 0.5;
    g->ComputeWaveTable();
    EXPECT_EQ(g->Depth, 0.0);
    EXPECT_EQ(0, std::memcmp(g->Table(), sine, sizeof(float) * N));

    // Phase 0.25 delays the cycle by 2048 samples, -0.25 by 6144, 1 changes nothing.
    const std::pair<double, int32_t> phases[] = {{0.25, 2048}, {-0.25, 6144}, {1.0, 0}, {1e-6, 0}};
    for (auto [phase, delay] : phases) {
        g->Operations.Phase = phase;
        g->ComputeWaveTable();
        for (int32_t i = 0; i < N; i += 511) EXPECT_EQ(g->Table()[i], sine[(i - delay + N) % N]) << phase << " " << i;
    }
    g->Operations.Phase = 0;

    // Added harmonic 2 at amplitude 1: sin x + sin 2x before normalisation.
    g->Operations.Harmonic[0] = 1;
    g->ComputeWaveTable();
    double peak = 0;
    for (int32_t i = 0; i < N; ++i)
        peak = std::max(peak, std::fabs(std::sin(2 * GeneratorPi * i / N) + std::sin(4 * GeneratorPi * i / N)));
    for (int32_t i = 0; i < N; i += 333)
        EXPECT_NEAR(g->Table()[i], (std::sin(2 * GeneratorPi * i / N) + std::sin(4 * GeneratorPi * i / N)) / peak, 2e-5)
            << i;
    g->Operations.Harmonic[0] = 0;

    // Halve 1 squeezes the second half into 2 samples.
    g->Operations.Halve = 1;
    g->ComputeWaveTable();
    EXPECT_FLOAT_EQ(g->Table()[8189], sine[4095]);
    EXPECT_FLOAT_EQ(g->Table()[8190], sine[4096]);
    EXPECT_FLOAT_EQ(g->Table()[8191], sine[8191]);
    g->Operations.Halve = 0;

    // Silence stays silent (a silent custom sample at full depth).
    std::vector<float> silence(100, 0.0f);
    g->LoadCustomWaveFromSample(*ClipOf(silence));
    g->Depth = 1;
    g->ComputeWaveTable();
    for (int32_t i = 0; i <= N; ++i) ASSERT_EQ(g->Table()[i], 0.0f);
}

TEST(NSignalGenerator, HostileOperationValuesStayInsideTheCycle) {
    auto g = NewGenerator();
    g->Operations.Skew = 5;
    g->Operations.FullSkew = -7;
    g->Operations.Halve = -40;
    g->Operations.Harmonic[3] = 0.7;
    g->Operations.HarmonicPhase[3] = -2.3;
    g->Operations.TransformEnable = true;
    g->Operations.Transform.points[1].y = 1;
    g->Operations.Transform.MaxY = 3;
    g->Operations.Transform.points.Add(NEnvelopePoint(1, 3));
    g->Operations.Transform.points[1].x = 0.5;
    g->Operations.AmplitudeTransformEnable = true;
    g->Smoothness = 5;
    g->StepItemCount = 0;
    g->StepDepth = 0.5;
    g->ComputeWaveTable();
    for (int32_t i = 0; i <= N; ++i) ASSERT_TRUE(std::isfinite(g->Table()[i])) << i;
    EXPECT_EQ(g->Table()[N], g->Table()[0]);
}

TEST(NSignalGenerator, HarmonicsModeAndConversion) {
    auto g = NewGenerator();
    g->Mode = 1;
    g->HarmonicsX[1] = 0.5f;
    g->ComputeWaveTable();
    double peak = 0;
    auto wave = [](int32_t i) { return std::sin(2 * GeneratorPi * i / N) + 0.25 * std::sin(4 * GeneratorPi * i / N); };
    for (int32_t i = 0; i < N; ++i) peak = std::max(peak, std::fabs(wave(i)));
    for (int32_t i = 0; i < N; i += 101) EXPECT_NEAR(g->Table()[i], wave(i) / peak, 1e-6) << i;
    EXPECT_EQ(g->Table()[N], g->Table()[0]);

    // A phase of a quarter cycle turns the fundamental into a cosine.
    g->HarmonicsX[1] = 0;
    g->HarmonicsY[0] = 0.25f;
    g->ComputeWaveTable();
    for (int32_t i = 0; i < N; i += 101) EXPECT_NEAR(g->Table()[i], std::cos(2 * GeneratorPi * i / N), 1e-6) << i;

    // The default sine converts to harmonic 1 alone and survives the round trip.
    auto s = NewGenerator();
    s->HarmonicsX[5] = 0.7f;
    s->ConvertToHarmonics();
    EXPECT_EQ(s->Mode, 1);
    EXPECT_NEAR(s->HarmonicsX[0], 1.0f, 1e-6);
    EXPECT_EQ(s->HarmonicsY[0], 0.0f);
    for (int32_t j = 1; j < 64; ++j) EXPECT_LT(s->HarmonicsX[j], 0.01f) << j;
    for (int32_t i = 0; i < N; i += 101) EXPECT_NEAR(s->Table()[i], std::sin(2 * GeneratorPi * i / N), 1e-4) << i;

    // Harmonics keep their levels and phases across a conversion.
    auto h = NewGenerator();
    h->Mode = 1;
    h->HarmonicsY[0] = 0.0f;
    h->HarmonicsX[2] = 1.0f;
    h->HarmonicsY[2] = 0.3f;
    h->ComputeWaveTable();
    h->ConvertToHarmonics();
    EXPECT_NEAR(h->HarmonicsX[0], 1.0f, 1e-5);
    EXPECT_NEAR(h->HarmonicsX[2], 1.0f, 1e-5);
    EXPECT_NEAR(h->HarmonicsY[2], 0.3f, 1e-5);
    EXPECT_LT(h->HarmonicsX[1], 0.01f);

    // All amplitudes zero: a silent table.
    for (float& x : g->HarmonicsX) x = 0;
    g->ComputeWaveTable();
    for (int32_t i = 0; i <= N; ++i) ASSERT_EQ(g->Table()[i], 0.0f);
}

TEST(NSignalGenerator, StepsAndCustomSample) {
    auto g = NewGenerator();
    std::vector<float> steps(N);
    const double one = 1.0;
    g->RenderSteps(steps.data(), &one);
    for (int32_t i = 0; i < N; i += 64) EXPECT_EQ(steps[i], (i / 1024) % 2 == 0 ? 1.0f : -1.0f) << i;
    g->Types[3] = 1;  // "Linear up" from -1 to the step's level -1
    g->StepItems[3] = 0.5f;
    g->RenderSteps(steps.data(), &one);
    EXPECT_EQ(steps[3 * 1024], -1.0f);
    EXPECT_NEAR(steps[4 * 1024 - 1], 0.5f, 0.01f);
    g->StepBaseLowest = false;
    g->RenderSteps(steps.data(), &one);
    EXPECT_EQ(steps[3 * 1024], 0.0f);

    // Clips are stretched to one cycle and peak-normalised.
    std::vector<float> clip(4096);
    for (int32_t i = 0; i < 4096; ++i) clip[i] = -0.5f * static_cast<float>(i) / 4095.0f;
    g->LoadCustomWaveFromSample(*ClipOf(clip));
    EXPECT_TRUE(g->HasCustomSample);
    EXPECT_EQ(g->CustomSample[2 * 100], g->CustomSample[2 * 100 + 1]);
    EXPECT_EQ(g->CustomSample[8191], -1.0f);
    try {
        g->LoadCustomWaveFromSample(NAudioSample());
        FAIL();
    } catch (const NException& e) {
        EXPECT_EQ(e.Message(), NString("Specified sample is empty"));
    }
    EXPECT_EQ(g->CustomSample[8191], -1.0f);
}

TEST(NSignalGenerator, XmlRoundTripsAndClampsHostileItems) {
    auto g = NewGenerator();
    std::vector<float> clip(16384);
    for (int32_t i = 0; i < 16384; ++i) clip[i] = static_cast<float>(std::sin(i * 0.01) * 0.3 + (i % 7) * 0.01);
    g->LoadCustomWaveFromSample(*ClipOf(clip));
    g->Depth = 0.4;
    g->Types[3] = 5;
    g->StepDepth = 0.3;
    g->Operations.Skew = 0.2;
    g->Operations.TransformEnable = true;
    g->ComputeWaveTable();
    NXMLItem item("Generator");
    g->SaveToXML(item);
    EXPECT_EQ(Attr(*item.FindSubItem("Step"), "Types3"), "5");
    EXPECT_EQ(Attr(*item.FindSubItem("Step"), "Types2"), "<missing>");

    auto back = NewGenerator();
    back->LoadFromXML(item);
    EXPECT_TRUE(back->HasCustomSample);
    EXPECT_EQ(0, std::memcmp(back->CustomSample, g->CustomSample, sizeof g->CustomSample));
    EXPECT_EQ(back->Types[3], 5);
    EXPECT_EQ(back->Depth, 0.4);
    EXPECT_TRUE(back->Operations.TransformEnable);
    EXPECT_EQ(0, std::memcmp(back->Table(), g->Table(), sizeof(float) * (N + 1)));

    // A refused custom sample leaves everything as it was.
    auto cut = ParseXML("<G Mode=\"Normal\" value=\"2\" Smoothness=\"0.5\"><CustomSample>789C0300</CustomSample></G>");
    const std::vector<float> before = TableOf(*back);
    try {
        back->LoadFromXML(*cut);
        FAIL();
    } catch (const NException& e) {
        EXPECT_EQ(editorstest::Text(e.Message()), "Value doesn't have correct format.");
    }
    EXPECT_EQ(back->value, 5.0);
    EXPECT_EQ(back->Smoothness, 0.0);
    EXPECT_EQ(TableOf(*back), before);

    // Huge counts, bad indices and texts that are no finite number load clamped.
    auto hostile = ParseXML(
        "<G Mode=\"normal\" value=\"nan\" Smoothness=\"2.5\" EnvelopeDepth=\"1e999\">"
        "<Step StepItemCount=\"100000\" StepDepth=\"0.5\" Item40=\"3\" Types0=\"99\" Types1=\"-5\" "
        "Types4=\"200\"><Item2 "
        "value=\"0.25\"/></Step>"
        "<Operations Phase=\"inf\" Harmonic3=\"nan\" HarmonicPhase3=\"-9\"/></G>");
    back->LoadFromXML(*hostile);
    EXPECT_EQ(back->StepItemCount, 32);
    EXPECT_EQ(back->Types[0], 36);
    // Bytes are unsigned: -5 is the byte 251 and 200 stays 200, both past the bank, kept at its last shape.
    EXPECT_EQ(back->Types[1], 36);
    EXPECT_EQ(back->Types[4], 36);
    EXPECT_EQ(back->StepItems[2], 0.25f);
    EXPECT_EQ(back->Smoothness, 1.0);
    EXPECT_EQ(back->EnvelopeDepth, 0.0);
    EXPECT_FALSE(back->HasCustomSample);
    for (int32_t i = 0; i <= N; ++i) ASSERT_TRUE(std::isfinite(back->Table()[i]));

    // Loading computes the table from the settings it read: computing again changes nothing.
    auto square = ParseXML("<G Mode=\"Normal\" value=\"2\"/>");
    const std::vector<float> unloaded = TableOf(*back);
    back->LoadFromXML(*square);
    EXPECT_EQ(back->value, 2.0);
    const std::vector<float> loaded = TableOf(*back);
    EXPECT_NE(loaded, unloaded);
    back->ComputeWaveTable();
    EXPECT_EQ(TableOf(*back), loaded);

    auto emptyCount = ParseXML("<G><Step StepItemCount=\"0\"/></G>");
    back->LoadFromXML(*emptyCount);
    EXPECT_EQ(back->StepItemCount, 1);

    auto harmonics = ParseXML("<G Mode=\"Harmonics\"><Harmonics Count=\"4\" X0=\"1\"/></G>");
    back->HarmonicsX[5] = 0.75f;
    back->HarmonicsX[1] = 0.5f;
    back->LoadFromXML(*harmonics);
    EXPECT_EQ(back->Mode, 1);
    EXPECT_EQ(back->HarmonicsX[0], 1.0f);
    EXPECT_EQ(back->HarmonicsX[1], 0.0f);
    EXPECT_EQ(back->HarmonicsX[5], 0.75f);
    auto many = ParseXML("<G Mode=\"Harmonics\"><Harmonics Count=\"99999\"/></G>");
    back->LoadFromXML(*many);
    EXPECT_EQ(back->HarmonicsCount, 64);
    auto noKeys = ParseXML("<G/>");
    const int32_t transformPoints = back->Operations.Transform.points.Count();
    const int32_t amplitudePoints = back->Operations.AmplitudeTransform.points.Count();
    ASSERT_GT(transformPoints, 0);
    ASSERT_GT(amplitudePoints, 0);
    back->LoadFromXML(*noKeys);
    EXPECT_EQ(back->Mode, 0);
    EXPECT_EQ(back->StepItemCount, 1);  // left as it was
    // Older settings without the transformations leave them as they were.
    EXPECT_EQ(back->Operations.Transform.points.Count(), transformPoints);
    EXPECT_EQ(back->Operations.AmplitudeTransform.points.Count(), amplitudePoints);
}

// The stored index of the chosen preset is read as every stored integer is: digits up to the first other
// character, leading zeros included, a number beyond the 32-bit range refused as 0.
TEST(NSignalGenerator, StoredPresetIndexReadsAsEveryStoredInteger) {
    const struct {
        const char* text;
        int32_t index;
    } rows[] = {{"7", 7}, {"000000000012", 12}, {"12abc", 12}, {"-3", -3}, {"99999999999", 0}, {"2147483648", 0}};
    auto g = NewGenerator();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        auto item = ParseXML(std::string("<G CurrentPresetIndex=\"") + row.text + "\"/>");
        g->LoadFromXML(*item);
        EXPECT_EQ(g->CurrentPresetIndex, row.index);
        EXPECT_EQ(g->CurrentPresetIndex, NStorageValues::ReadInteger(NString(row.text)));
    }
}

// A reader pinning the table while another thread rebuilds it must always see
// one complete table: every sample from the same one of the two shapes.
TEST(NSignalGenerator, ReadersSeeOnlyCompleteTables) {
    auto g = NewGenerator();
    const std::vector<float> sine = TableOf(*g);
    g->value = 1;
    g->ComputeWaveTable();
    const std::vector<float> triangle = TableOf(*g);
    ASSERT_NE(sine, triangle);

    std::atomic<bool> done{false};
    std::atomic<int64_t> mixed{0}, reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            NSignalGenerator::TableReader view(*g);
            const float* t = view.Data();
            const bool isSine = t[1] == sine[1];
            const std::vector<float>& expected = isSine ? sine : triangle;
            for (int32_t i = 0; i <= N; i += 7)
                if (t[i] != expected[i]) {
                    ++mixed;
                    break;
                }
            ++reads;
        }
    });
    for (int32_t k = 0; k < 200; ++k) {
        g->value = (k % 2 == 0) ? 5 : 1;
        g->ComputeWaveTable();
    }
    while (reads.load() < 50) std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
}
