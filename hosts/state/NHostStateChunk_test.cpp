// The host state: written and read back, and refused whole when the bytes are cut off, damaged or no
// state at all.

#include "hosts/state/NHostStateChunk.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/vst2/testmodule/NHostTestPlugin.h"
#include "streams/NMemoryStream.h"
#include "streams/NZLibStream.h"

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

// A compressed document of the given text.
std::vector<uint8_t> Compressed(const std::string& text) {
    NMemoryStream out;
    NZLibStream deflater;
    deflater.Init(&out, true, 100);
    deflater.Write(text.data(), static_cast<int32_t>(text.size()));
    deflater.Finish();
    deflater.End();
    std::vector<uint8_t> bytes(static_cast<size_t>(out.GetSize()));
    out.Seek(0, NStream::FromStart);
    out.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

TEST(NHostStateChunk, ACompressedStateMayNotExpandWithoutLimit) {
    HostTestPlugin target;
    const std::string head = "<settings gain=\"0.25\">", tail = "</settings>";
    const std::string padded = head + std::string(1 << 20, ' ') + tail;
    const std::vector<uint8_t> fits = Compressed(padded);
    ASSERT_TRUE(LoadHostState(target, fits.data(), fits.size()));
    EXPECT_EQ(target.GetParameter(0), 0.25);
    target.SetParameter(0, 0.5, false);
    // About 65 KB that expand to more than 64 MB are refused before the document is read.
    const std::vector<uint8_t> bomb =
        Compressed(head + std::string(static_cast<size_t>(MaxHostStateDocumentBytes), ' ') + tail);
    EXPECT_LT(bomb.size(), 100000u);
    EXPECT_FALSE(LoadHostState(target, bomb.data(), bomb.size()));
    EXPECT_EQ(target.GetParameter(0), 0.5);
}

}  // namespace
