// The host state: written and read back, and refused whole when the bytes are cut off, damaged or no
// state at all.

#include "hosts/state/NHostStateChunk.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/vst2/testmodule/NHostTestPlugin.h"

namespace {

using NHostTestSupport::HostTestPlugin;

struct Values {
    double gain, offset;
    int32_t notes;
    bool operator==(const Values&) const = default;
};

Values Of(HostTestPlugin& p) { return {p.GetParameter(0), p.GetParameter(1), p.notesReceived}; }

std::vector<uint8_t> SavedState() {
    HostTestPlugin source;
    source.SetParameter(0, 0.8125, false);
    source.SetParameter(1, 1.0 / 3.0, false);
    source.notesReceived = 12;
    return SaveHostState(source);
}

TEST(NHostStateChunk, AStateLoadsIntoAnotherPlugin) {
    const std::vector<uint8_t> state = SavedState();
    HostTestPlugin target;
    ASSERT_TRUE(LoadHostState(target, state.data(), state.size()));
    EXPECT_EQ(Of(target), (Values{0.8125, 1.0 / 3.0, 12}));

    const std::string plain = "<?xml version=\"1.0\" encoding=\"utf-8\"?><settings gain=\"0.25\" notes=\"3\"/>";
    ASSERT_TRUE(LoadHostState(target, reinterpret_cast<const uint8_t*>(plain.data()), plain.size()));
    EXPECT_EQ(Of(target), (Values{0.25, 0.5, 3})) << "plain XML text loads too; a missing key is its default";
}

TEST(NHostStateChunk, CutOffOrDamagedBytesLeaveThePluginAsItWas) {
    const std::vector<uint8_t> state = SavedState();
    HostTestPlugin target;
    target.SetParameter(0, 0.125, false);
    const Values before = Of(target);
    for (size_t n = 0; n < state.size(); ++n) {
        EXPECT_FALSE(LoadHostState(target, state.data(), n)) << "cut to " << n;
        ASSERT_EQ(Of(target), before) << "cut to " << n;
    }
    for (size_t i = 0; i < state.size(); ++i) {
        std::vector<uint8_t> damaged = state;
        damaged[i] ^= 0x5A;
        EXPECT_FALSE(LoadHostState(target, damaged.data(), damaged.size())) << "byte " << i;
        ASSERT_EQ(Of(target), before) << "byte " << i;
    }
    const std::string plain = "<settings gain=\"0.25\"><sub a=\"1\"/><sub b=\"2\"></sub></settings>";
    for (size_t n = 0; n < plain.size(); ++n) {
        LoadHostState(target, reinterpret_cast<const uint8_t*>(plain.data()), n);
        ASSERT_EQ(Of(target), before) << "plain text cut to " << n;
    }
    // Bytes without any markup are no state: not an empty one that resets every setting.
    const std::string words = "just some words";
    EXPECT_FALSE(LoadHostState(target, reinterpret_cast<const uint8_t*>(words.data()), words.size()));
    EXPECT_FALSE(LoadHostState(target, nullptr, 10));
    EXPECT_EQ(Of(target), before);
}

}  // namespace
