// The product plug-in as a host lists and shows it: every parameter's VST2 name, the multiband layer's
// texts shown and typed through both host interfaces, and the VST3 parameter list's short titles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/text/NStringTestSupport.h"
#include "hosts/module/NInstanceCount.h"
#include "hosts/vst2/NAudioPluginVSTAdapter.h"
#include "hosts/vst3/NAudioPluginVST3Adapter.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "product/ProductPluginTestSupport.h"

namespace {

using NStringTestSupport::Utf8;

intptr_t HostTextsVst2Host(Vst2Effect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == Vst2HostVersion ? Vst2Version : 0;
}

// The product plug-in behind each host interface, with its configuration in a folder of the test's own.
class ProductHostTexts : public ProductPluginFixture {
protected:
    ProductHostTexts() : ProductPluginFixture("qd-host-texts") {}
    void TearDown() override {
        if (vst2 != nullptr) vst2->dispatcher(vst2, Vst2Close, 0, 0, nullptr, 0.0f);
        if (vst3 != nullptr) vst3->release();
        ProductPluginFixture::TearDown();
    }

    // Each adapter counts itself as a live instance, which its end gives back.
    NAudioPlugin& OpenVst2() {
        auto plugin = Make();
        NAudioPlugin& p = *plugin;
        NInstanceCount::Acquire();
        vst2 = (new Vst2::NAudioPluginVSTAdapter(&HostTextsVst2Host, std::move(plugin)))->GetEffect();
        return p;
    }
    NAudioPlugin& OpenVst3() {
        auto plugin = Make();
        NAudioPlugin& p = *plugin;
        NInstanceCount::Acquire();
        vst3 = new NAudioPluginVST3Adapter(std::move(plugin));
        EXPECT_EQ(vst3->initialize(nullptr), Vst3ResultOk);
        return p;
    }
    intptr_t Dispatch(int32_t opcode, int32_t index, void* ptr) {
        return vst2->dispatcher(vst2, opcode, index, 0, ptr, 0.0f);
    }
    // A text opcode's answer in a host buffer of 256 bytes, and whether the bytes after its NUL stayed.
    std::string Vst2Text(int32_t opcode, int32_t index, bool* untouchedAfter = nullptr) {
        char buffer[256];
        std::memset(buffer, '#', sizeof buffer);
        Dispatch(opcode, index, buffer);
        const size_t n = strnlen(buffer, sizeof buffer);
        if (untouchedAfter != nullptr)
            *untouchedAfter =
                n + 1 < sizeof buffer && std::all_of(buffer + n + 1, std::end(buffer), [](char c) { return c == '#'; });
        return std::string(buffer, n);
    }

    Vst2Effect* vst2 = nullptr;
    NAudioPluginVST3Adapter* vst3 = nullptr;
};

// The first n characters (the identifiers are ASCII).
std::string Cut(const std::string& text, size_t n) { return text.substr(0, std::min(text.size(), n)); }

TEST_F(ProductHostTexts, EveryVst2NameIsItsIdentifierCutTo24Characters) {
    NAudioPlugin& plugin = OpenVst2();
    ASSERT_EQ(vst2->numParams, 724);
    std::map<std::string, std::set<std::string>> identifiersByName;
    size_t longest = 0;
    for (int32_t i = 0; i < vst2->numParams; ++i) {
        const std::string id = Utf8(plugin.GetParameterID(i));
        bool untouched = false;
        const std::string name = Vst2Text(Vst2GetParamName, i, &untouched);
        ASSERT_EQ(name, Cut(id, 24)) << "parameter " << i;
        EXPECT_TRUE(untouched) << "nothing is written past the name's end, parameter " << i;
        identifiersByName[name].insert(id);
        longest = std::max(longest, name.size());
    }
    EXPECT_EQ(longest, 24u) << "some identifiers are longer than a name";
    // Two parameters share a name only when their identifiers agree in the 24 characters a name keeps.
    for (const auto& [name, ids] : identifiersByName)
        for (const std::string& id : ids) EXPECT_EQ(Cut(id, 24), name);
}

// The multiband layer's values shown as the host shows them and, through VST3, typed back as a user types them: band
// limits as frequencies, dry/wet in percent, band panoramas as sides.
TEST_F(ProductHostTexts, MultibandValuesShowAndReadBackThroughBothInterfaces) {
    const double lo = std::log10(20.0), hi = std::log10(20000.0);
    struct Case {
        const char* id;
        const char* initially;  // the new plug-in's text
        const char* typed;
        double normalised;  // what the typed text sets
        const char* shown;  // and how the host then shows it
    };
    const Case cases[] = {
        {"Band limit 1", "200 Hz", "1000 Hz", (3.0 - lo) / (hi - lo), "1000 Hz"},
        {"Band limit 2", "2000 Hz", "12.5 kHz", (std::log10(12500.0) - lo) / (hi - lo), "12.5 kHz"},
        {"Dry/wet", "100.0%", "50", 0.5, "50.0%"},
        {"Band panorama 2", "C", "-25", 0.375, "25.0% L"},
        {"Band panorama 3", "C", "50% R", 0.75, "50.0% R"},
    };
    NAudioPlugin& viaVst2 = OpenVst2();
    NAudioPlugin& viaVst3 = OpenVst3();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int32_t index = viaVst2.FindParameterByID(NString(c.id));
        ASSERT_GE(index, 0);
        ASSERT_EQ(viaVst3.FindParameterByID(NString(c.id)), index);

        // VST2: effGetParamDisplay before and after the host sets the value; typed texts are not taken.
        EXPECT_EQ(Vst2Text(Vst2GetParamDisplay, index), c.initially);
        std::string typed = c.typed;
        EXPECT_EQ(Dispatch(Vst2String2Parameter, index, typed.data()), 0);
        EXPECT_EQ(Vst2Text(Vst2GetParamDisplay, index), c.initially);
        vst2->setParameter(vst2, index, static_cast<float>(c.normalised));
        EXPECT_EQ(Vst2Text(Vst2GetParamDisplay, index), c.shown);

        // VST3: getParamStringByValue, getParamValueByString.
        const auto id = static_cast<Vst3ParamId>(index);
        Vst3String128 text{};
        ASSERT_EQ(vst3->getParamStringByValue(id, vst3->getParamNormalized(id), text), Vst3ResultOk);
        EXPECT_EQ(Utf8(NString(text)), c.initially);
        std::u16string typed16(typed.begin(), typed.end());
        double value = -1.0;
        ASSERT_EQ(vst3->getParamValueByString(id, typed16.data(), value), Vst3ResultOk);
        EXPECT_NEAR(value, c.normalised, 1e-9);
        ASSERT_EQ(vst3->getParamStringByValue(id, value, text), Vst3ResultOk);
        EXPECT_EQ(Utf8(NString(text)), c.shown);
    }
}

TEST_F(ProductHostTexts, EveryVst3ParameterHasAShortTitle) {
    NAudioPlugin& plugin = OpenVst3();
    const int32_t n = vst3->getParameterCount();
    ASSERT_EQ(n, 855);
    for (int32_t i = 0; i < n; ++i) {
        Vst3ParameterInfo info{};
        ASSERT_EQ(vst3->getParameterInfo(i, info), Vst3ResultOk);
        const std::string shortTitle = Utf8(NString(info.shortTitle));
        EXPECT_FALSE(shortTitle.empty()) << "parameter " << i;
        if (i < plugin.GetParameterCount()) {
            EXPECT_EQ(shortTitle, Cut(Utf8(plugin.GetParameterShortName(i)), 127)) << "parameter " << i;
        }
    }
}

}  // namespace
