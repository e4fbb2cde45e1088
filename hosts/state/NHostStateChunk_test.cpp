// The host state: written and read back, and refused whole when the bytes are cut off, damaged, no
// state at all, another program's document, or more than any state may cost.

#include "hosts/state/NHostStateChunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hosts/state/NHostStateTestSupport.h"
#include "hosts/vst2/testmodule/NHostTestPlugin.h"
#include "streams/NZLibStream.h"

namespace {

using NHostStateTestSupport::Compressed;
using NHostStateTestSupport::Repeated;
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
    NHostStateReading reading;
    EXPECT_FALSE(LoadHostState(target, bomb.data(), bomb.size(), &reading));
    EXPECT_EQ(target.GetParameter(0), 0.5);
    EXPECT_LE(reading.documentBytes, MaxHostStateDocumentBytes + NZLibStream::BlockSize) << "expansion stopped";
}

// Documents whose reading would hold the host for long or take much of its memory, each refused while
// reading stops near the limit it passed: the unpacked bytes and the counted items stay bounded.
TEST(NHostStateChunk, StatesBeyondTheLimitsAreRefusedBeforeTheirTreeIsBuilt) {
    const int64_t items = MaxHostStateItems + 1;
    const std::string manyElements = "<settings gain=\"0.25\">" + Repeated("<a/>", items) + "</settings>";
    const std::string manyAttributes = "<settings gain=\"0.25\" " + Repeated("a=\"\" ", items) + "/>";
    const std::vector<uint8_t> compressedElements = Compressed(manyElements);
    ASSERT_LT(compressedElements.size(), 100000u) << "a small chunk";
    const std::vector<uint8_t> plainElements(manyElements.begin(), manyElements.end());
    const std::vector<uint8_t> plainAttributes(manyAttributes.begin(), manyAttributes.end());
    std::vector<uint8_t> oversizedPlain(static_cast<size_t>(MaxHostStateDocumentBytes) + 1, ' ');
    const std::string plainHead = "<settings gain=\"0.25\">";
    std::copy(plainHead.begin(), plainHead.end(), oversizedPlain.begin());
    const struct {
        const char* name;
        const std::vector<uint8_t>& bytes;
    } bombs[] = {
        {"compressed, a million elements", compressedElements},
        {"plain, a million elements", plainElements},
        {"plain, a million attributes", plainAttributes},
        {"plain, larger than any document", oversizedPlain},
    };
    for (const auto& bomb : bombs) {
        HostTestPlugin target;
        target.SetParameter(0, 0.5, false);
        NHostStateReading reading;
        EXPECT_FALSE(LoadHostState(target, bomb.bytes.data(), bomb.bytes.size(), &reading)) << bomb.name;
        EXPECT_EQ(target.GetParameter(0), 0.5) << bomb.name;
        EXPECT_LE(reading.documentBytes, MaxHostStateDocumentBytes + NZLibStream::BlockSize) << bomb.name;
        // A compressed document is counted as it expands, and its expansion stops one block after the
        // limit; plain text is counted whole before it is read.
        EXPECT_LE(reading.items, std::max<int64_t>(MaxHostStateItems + NZLibStream::BlockSize,
                                                   static_cast<int64_t>(bomb.bytes.size())))
            << bomb.name;
    }
}

// Only our own root element is a state: another program's well-formed document leaves every setting
// as it was.
TEST(NHostStateChunk, DocumentsOfOtherProgramsAreRefused) {
    const struct {
        std::string text;
        bool loads;
    } cases[] = {
        {"<project><track/></project>", false},
        {"<?xml version=\"1.0\"?><project gain=\"0.25\"><settings gain=\"0.25\"/></project>", false},
        {"<settings2 gain=\"0.25\"/>", false},
        {"<preset gain=\"0.25\"/>", false},
        {"<settings gain=\"0.25\"/>", true},
        {"<SETTINGS gain=\"0.25\"/>", true},
    };
    for (const auto& c : cases) {
        for (bool compressed : {false, true}) {
            HostTestPlugin target;
            target.SetParameter(0, 0.5, false);
            target.notesReceived = 4;
            const std::vector<uint8_t> bytes =
                compressed ? Compressed(c.text) : std::vector<uint8_t>(c.text.begin(), c.text.end());
            EXPECT_EQ(LoadHostState(target, bytes.data(), bytes.size()), c.loads) << c.text << compressed;
            EXPECT_EQ(Of(target), c.loads ? (Values{0.25, 0.5, 0}) : (Values{0.5, 0.5, 4})) << c.text << compressed;
        }
    }
}

}  // namespace
