#include "presets/NPresetExchange.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/text/NStringTestSupport.h"
#include "presets/NPresetManagerT.h"
#include "presets/PresetsTestSupport.h"
#include "streams/NMemoryStream.h"
#include "streams/codecs/NHexaStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

// One scripted exchange script: each connection takes the next reply; what was posted is recorded.
struct PresetExchangeTestServer {
    struct Post {
        NString host, path;
        uint16_t port = 0;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    std::deque<std::string> replies;  // reply bodies in order; "!open" fails the connection
    std::vector<Post> posts;
};
PresetExchangeTestServer* presetExchangeTestServer = nullptr;

class PresetExchangeTestConnection final : public NPresetExchangeConnection {
public:
    void OpenPost(const NString& host, const NString& path, const NList<NAttribute>& fields, uint16_t port) override {
        PresetExchangeTestServer& server = *presetExchangeTestServer;
        std::string reply = server.replies.empty() ? std::string("!open") : server.replies.front();
        if (!server.replies.empty()) server.replies.pop_front();
        if (reply == "!open") NThrowStreamFailure(NString("Could not connect."));
        PresetExchangeTestServer::Post post{host, path, port, {}};
        for (int32_t i = 0; i < fields.Count(); ++i)
            post.fields.emplace_back(NStringTestSupport::Utf8(fields[i].name),
                                     NStringTestSupport::Utf8(fields[i].value));
        server.posts.push_back(post);
        reply_.Write(reply.data(), static_cast<int32_t>(reply.size()));
        reply_.Seek(0, NStream::FromStart);
    }
    void SendRequest(int32_t) override {}
    NStream& Reply() override { return reply_; }

private:
    NMemoryStream reply_;
};

std::unique_ptr<NPresetExchangeConnection> PresetExchangeTestConnect() {
    return std::make_unique<PresetExchangeTestConnection>();
}

// The hexadecimal reply of a receive request: the document, compressed or plain.
std::string PresetExchangeTestOffer(const std::string& xml, bool compressed) {
    NMemoryStream bytes;
    if (compressed) {
        NXMLItem document;
        PresetsTestSupport::Parse(document, xml);
        NXMLItem::SaveCompressed(document, bytes, NString("utf-8"));
    } else {
        std::string text = xml;
        for (char& c : text)
            if (c == '\'') c = '"';
        bytes.Write(text.data(), static_cast<int32_t>(text.size()));
    }
    NString hex;
    StreamToHexText(bytes, hex, true);
    return NStringTestSupport::Utf8(hex);
}

// A preset element with a name and an optional exchange index (-1: none).
std::string PresetExchangeTestPreset(const char* name, int index) {
    std::string out = std::string("<preset name='") + name + "'";
    if (index >= 0) out += " ExchangeIndex='" + std::to_string(index) + "'";
    return out + " a='1'/>";
}

// "name:index" of every preset of a folder and its sub-folders in document order, folders as
// "[Name]" ... "[/]".
std::string PresetExchangeTestListing(const NXMLItem& folder) {
    std::string out;
    for (int32_t i = 0; i < folder.SubItemCount(); ++i) {
        const NXMLItem& item = *folder.SubItem(i);
        if (NPresetManagerBase::IsPreset(item)) {
            out += NStringTestSupport::Utf8(item.GetAttributeOrDefault(NString("name"), NString("?"))) + ":" +
                   NStringTestSupport::Utf8(item.GetAttributeOrDefault(NString("ExchangeIndex"), NString("-"))) + " ";
        } else if (NPresetManagerBase::IsDirectory(item)) {
            out += "[" + NStringTestSupport::Utf8(item.GetAttributeOrDefault(NString("Name"), NString())) + "] " +
                   PresetExchangeTestListing(item) + "[/] ";
        }
    }
    return out;
}

class PresetExchange : public PresetsTestSupport::PresetFolder {
protected:
    void SetUp() override {
        PresetFolder::SetUp();
        presetExchangeTestServer = &server;
        NPresetExchange::makeConnection = &PresetExchangeTestConnect;
    }
    void TearDown() override {
        NPresetExchange::makeConnection = savedConnect;
        presetExchangeTestServer = nullptr;
        PresetFolder::TearDown();
    }
    void WriteFile(const std::string& xml) {
        std::string text = xml;
        for (char& c : text)
            if (c == '\'') c = '"';
        PresetsTestSupport::WriteBytes(path, text);
    }
    // The file as read now, kept until the next read.
    NXMLItem& ReadFile() {
        file_.DeleteSubItems();
        NPresetManagerBase::ReadPresetDocument(path, file_);
        return file_;
    }
    int32_t Exchange() {
        return manager.ExchangeOnline(NString("http://presets.test:8080/nonlinepresetexchange.php"), nullptr);
    }

    PresetExchangeTestServer server;
    NXMLItem file_;
    std::unique_ptr<NPresetExchangeConnection> (*savedConnect)() = NPresetExchange::makeConnection;
};

// The first exchange of a new user: every offered preset with an index comes in, stamped with one
// more than the highest index; a preset without an index counts as -1 and stays out. The receive
// form names the manager and the command, and goes to the address's host, path and port.
TEST_F(PresetExchange, FirstExchangeTakesEveryIndexedPreset) {
    server.replies.push_back(
        PresetExchangeTestOffer("<presets>" + PresetExchangeTestPreset("Bell", 0) + PresetExchangeTestPreset("Pad", 2) +
                                    PresetExchangeTestPreset("Loose", -1) + "<Directory Name='Drums'>" +
                                    PresetExchangeTestPreset("Kick", 1) + "</Directory></presets>",
                                true));
    EXPECT_EQ(Exchange(), 3);
    ASSERT_EQ(server.posts.size(), 1u) << "nothing of the user's own to send";
    EXPECT_EQ(NStringTestSupport::Utf8(server.posts[0].host), "presets.test");
    EXPECT_EQ(NStringTestSupport::Utf8(server.posts[0].path), "/nonlinepresetexchange.php");
    EXPECT_EQ(server.posts[0].port, 8080);
    const std::vector<std::pair<std::string, std::string>> form = {{"id", "NTestSynth"}, {"cmd", "receive"}};
    EXPECT_EQ(server.posts[0].fields, form);
    NXMLItem& file = ReadFile();
    EXPECT_EQ(PresetExchangeTestListing(file), "Bell:3 Pad:3 [Drums] Kick:3 [/] ");
    EXPECT_EQ(NStringTestSupport::Utf8(file.GetAttributeOrDefault(NString("ExchangeIndex"), NString())), "3");
    EXPECT_FALSE(file.GetAttributeOrDefault(NString("LastOnlineExchange"), NString()).IsEmpty());
}

// Offers below the stored index are dropped; the stored index becomes one more than the highest
// index offered, whatever it was. A plain (uncompressed) offer reads as well.
TEST_F(PresetExchange, StoredIndexDropsOlderOffers) {
    struct Case {
        int stored;
        std::vector<int> offered;
        int added;
        const char* listing;
        const char* index;
    } const cases[] = {
        {4, {3, 5, 4}, 2, "o5:6 o4:6 ", "6"},
        {10, {7, 2}, 0, "", "8"},
    };
    for (const Case& c : cases) {
        server.posts.clear();
        WriteFile("<NTestSynthpresets ExchangeIndex='" + std::to_string(c.stored) + "'/>");
        std::string offer = "<presets>";
        for (int i : c.offered) offer += PresetExchangeTestPreset(("o" + std::to_string(i)).c_str(), i);
        server.replies.push_back(PresetExchangeTestOffer(offer + "</presets>", false));
        EXPECT_EQ(Exchange(), c.added) << c.stored;
        NXMLItem& file = ReadFile();
        EXPECT_EQ(PresetExchangeTestListing(file), c.listing) << c.stored;
        EXPECT_EQ(NStringTestSupport::Utf8(file.GetAttributeOrDefault(NString("ExchangeIndex"), NString())), c.index);
    }
}

// Names match without regard to case: a preset the folder holds is not added again; a folder the
// user has is merged preset by preset, a new folder comes whole with every preset in it stamped
// (replacing the index it came with). Two offered presets of one new name both come in.
TEST_F(PresetExchange, MergeMatchesNamesWithoutCase) {
    NXMLItem local;
    PresetsTestSupport::Parse(local, "<presets>" + PresetExchangeTestPreset("bass", 0) + "<Directory Name='drums'>" +
                                         PresetExchangeTestPreset("Kick", 0) + "</Directory></presets>");
    NXMLItem offered;
    PresetsTestSupport::Parse(
        offered, "<presets><Directory Name='New'><Directory Name='Deep'>" + PresetExchangeTestPreset("Deep1", 2) +
                     "</Directory>" + PresetExchangeTestPreset("N1", 2) + "</Directory>" +
                     PresetExchangeTestPreset("Bass", 1) + "<Directory Name='Drums'>" +
                     PresetExchangeTestPreset("kick", 1) + PresetExchangeTestPreset("Snare", 1) + "</Directory>" +
                     PresetExchangeTestPreset("Twin", 1) + PresetExchangeTestPreset("twin", 1) + "</presets>");
    EXPECT_EQ(NPresetExchange::MergeReceivedPresets(local, offered, 9), 5);
    EXPECT_EQ(PresetExchangeTestListing(local),
              "bass:0 [drums] Kick:0 Snare:9 [/] Twin:9 twin:9 [New] [Deep] Deep1:9 [/] N1:9 [/] ");

    NXMLItem nameless;
    PresetsTestSupport::Parse(nameless, "<presets><preset a='1'/></presets>");
    EXPECT_THROW(NPresetExchange::MergeReceivedPresets(local, nameless, 1), NException);
}

// The user's own presets go out once, in one compressed upload: presets from the server, presets
// already offered and presets still named "Preset..." stay home, and so does a folder without a
// name and contents; a named empty folder goes. Every own preset is then marked "0" (those under
// default names too), so the next exchange sends nothing.
TEST_F(PresetExchange, OwnPresetsAreUploadedOnce) {
    WriteFile("<NTestSynthpresets>" + PresetExchangeTestPreset("Lead", -1) + PresetExchangeTestPreset("Preset 12", -1) +
              PresetExchangeTestPreset("presets for pads", -1) + PresetExchangeTestPreset("FromServer", 3) +
              "<Directory Name='Empty'/><Directory Name='Mine'><Directory/>" + PresetExchangeTestPreset("Arp", -1) +
              "</Directory></NTestSynthpresets>");
    const std::string offer =
        PresetExchangeTestOffer("<presets>" + PresetExchangeTestPreset("Bell", 0) + "</presets>", true);
    server.replies = {offer, "  ok \r\nrest"};
    EXPECT_EQ(Exchange(), 1);
    ASSERT_EQ(server.posts.size(), 2u);
    const auto& fields = server.posts[1].fields;
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], (std::pair<std::string, std::string>("id", "NTestSynth")));
    EXPECT_EQ(fields[1], (std::pair<std::string, std::string>("cmd", "send")));
    EXPECT_EQ(fields[2].first, "data");
    NMemoryStream hex;
    hex.Write(fields[2].second.data(), static_cast<int32_t>(fields[2].second.size()));
    hex.Seek(0, NStream::FromStart);
    NHexaStream decoder(&hex);
    NMemoryStream packed;
    NStream::CopyTo(decoder, packed);
    packed.Seek(0, NStream::FromStart);
    NXMLItem upload;
    NXMLItem::LoadCompressedOrPlain(upload, packed);
    EXPECT_EQ(PresetExchangeTestListing(upload), "Lead:- [Empty] [/] [Mine] Arp:- [/] ");

    EXPECT_EQ(PresetExchangeTestListing(ReadFile()),
              "Lead:0 Preset 12:0 presets for pads:0 FromServer:3 [Empty] [/] [Mine] [] [/] Arp:0 [/] Bell:1 ");
    server.posts.clear();
    server.replies = {offer};
    EXPECT_EQ(Exchange(), 0) << "Bell is held now";
    EXPECT_EQ(server.posts.size(), 1u) << "nothing left to send";
}

// Failures: an offer that cannot be read saves only the new time of the attempt and throws; a
// refused upload or an offered preset without a name leave the file as it was.
TEST_F(PresetExchange, FailuresKeepTheFile) {
    const std::string before =
        "<NTestSynthpresets ExchangeIndex='2'>" + PresetExchangeTestPreset("Lead", -1) + "</NTestSynthpresets>";
    const std::string goodOffer =
        PresetExchangeTestOffer("<presets>" + PresetExchangeTestPreset("Bell", 5) + "</presets>", true);
    struct Case {
        const char* what;
        std::vector<std::string> replies;
        bool throws;
        bool timeSaved;
    } const cases[] = {
        {"no server", {"!open"}, true, true},
        {"empty reply", {""}, true, true},
        {"not hexadecimal", {"<html>busy</html>"}, true, true},
        {"hexadecimal but no XML", {"0102030405"}, true, true},
        {"upload refused", {goodOffer, "ERROR"}, true, false},
        {"upload connection fails", {goodOffer, "!open"}, true, false},
        {"empty upload reply", {goodOffer, ""}, true, false},
        {"offered preset without name",
         {PresetExchangeTestOffer("<presets><Directory Name='D'><preset a='1'/></Directory></presets>", false)},
         false,
         false},
    };
    for (const Case& c : cases) {
        std::string text = before;
        for (char& ch : text)
            if (ch == '\'') ch = '"';
        PresetsTestSupport::WriteBytes(path, text);
        server.replies.assign(c.replies.begin(), c.replies.end());
        if (c.throws) {
            EXPECT_THROW(Exchange(), NException) << c.what;
        } else {
            EXPECT_EQ(Exchange(), 0) << c.what;
        }
        NXMLItem& file = ReadFile();
        EXPECT_EQ(PresetExchangeTestListing(file), "Lead:- ") << c.what;
        EXPECT_EQ(NStringTestSupport::Utf8(file.GetAttributeOrDefault(NString("ExchangeIndex"), NString())), "2")
            << c.what;
        EXPECT_EQ(file.HasAttribute(NString("LastOnlineExchange")), c.timeSaved) << c.what;
    }
    try {
        server.replies = {""};
        Exchange();
    } catch (const NException& e) {
        EXPECT_EQ(NStringTestSupport::Utf8(e.Message()), "Could not access the preset exchange server.");
    }
}

// A missing file is started from an empty document; a file that exists but cannot be read stops the
// exchange before anything is sent or written.
TEST_F(PresetExchange, UnreadableFileStopsBeforeAnything) {
    PresetsTestSupport::WriteBytes(path, "<NTestSynthpresets><preset name='x' a='1'");
    server.replies.push_back(
        PresetExchangeTestOffer("<presets>" + PresetExchangeTestPreset("Bell", 0) + "</presets>", true));
    EXPECT_THROW(Exchange(), NException);
    EXPECT_TRUE(server.posts.empty());
    EXPECT_EQ(PresetsTestSupport::ReadBytes(path), "<NTestSynthpresets><preset name='x' a='1'");
}

}  // namespace
