#include "setup/update/NUpdateServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/values/NProgressBar.h"
#include "core/text/NStringTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "setup/update/NUpdateTestSupport.h"
#include "streams/NMemoryStream.h"
#include "streams/net/NHTTPStream.h"
#include "streams/net/NSocketTestSupport.h"
#include "streams/xml/NXMLItem.h"

namespace {

NXMLItem* UpdateServerTestParse(NXMLItem& item, const std::string& xml) {
    NMemoryStream stream;
    stream.Write(xml.data(), static_cast<int32_t>(xml.size()));
    stream.Seek(0, NStream::FromStart);
    item.Load(stream);
    return &item;
}

std::string UpdateServerTestBody(NMemoryStream& stream) {
    std::string out(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Seek(0, NStream::FromStart);
    if (!out.empty()) stream.Read(out.data(), static_cast<int32_t>(out.size()));
    return out;
}

}  // namespace

TEST(NUpdateServer, AddressComesFromTheState) {
    struct Case {
        const char* state;
        const char* host;
        const char* prefix;
    };
    const Case cases[] = {
        {"<install updateaddress='updates.example'/>", "updates.example", "/?"},
        {"<install updateaddress='updates.example/updates'/>", "updates.example", "/updates/?"},
        {"<install updateaddress='updates.example/updates/' id='ignored'/>", "updates.example", "/updates/?"},
        {"<install updateaddress='10.0.0.1/a/b.php'/>", "10.0.0.1", "/a/b.php/?"},
        {"<install id='Q1'/>", "www.orvendel.com", "/downloadupdate/?name=Q1&"},
    };
    for (const Case& c : cases) {
        NXMLItem state;
        const NUpdateServerAddress address =
            DeriveUpdateServerAddress(*UpdateServerTestParse(state, NUpdateTestSupport::Expand(c.state, "")));
        EXPECT_EQ(NStringTestSupport::Utf8(address.host), c.host) << c.state;
        EXPECT_EQ(NStringTestSupport::Utf8(address.pathPrefix), c.prefix) << c.state;
        EXPECT_EQ(address.port, 80);
    }
    NXMLItem state;
    EXPECT_EQ(NSocketTestSupport::FailureOf(
                  [&] { DeriveUpdateServerAddress(*UpdateServerTestParse(state, "<install name=\"x\"/>")); }),
              "Could not find required attribute (id).");
}

TEST(NUpdateServer, Sizes) {
    const std::pair<int64_t, const char*> sizes[] = {
        {0, "0 B"},          {10239, "10239 B"},          {10240, "10 kB"},         {10485759, "10239 kB"},
        {10485760, "10 MB"}, {10737418239LL, "10239 MB"}, {10737418240LL, "10 GB"},
    };
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(NStringTestSupport::Utf8(FormatByteSize(bytes)), text) << bytes;
}

TEST(NUpdateServer, IndexSortsNewerUpdatesAndUninstalledPackages) {
    NXMLItem state, index;
    UpdateServerTestParse(state,
                          NUpdateTestSupport::Expand("<install time='2024-03-07 09:05:00'>"
                                                     "<package name='Old name' time='2023-01-01 10:00:00'/></install>",
                                                     ""));
    UpdateServerTestParse(
        index, NUpdateTestSupport::Expand("<index><update name='same' time='2024-03-07 09:05:00'/>"
                                          "<note name='not an offer'/>"
                                          "<update name='newer' time='2024-03-07 09:05:01'/>"
                                          "<update name='older' time='2020-01-01 00:00:00'/>"
                                          "<update name='installed' package='1' time=' 2023-01-01 10:00:00'/>"
                                          "<update name='Installed again' package='1' time='2023-01-01 10:00:00'/>"
                                          "<update name='pack' package='2' time='2019-01-01 00:00:00'/>"
                                          "<update name='broken'/><update name='after' time='2030-01-01 00:00:00'/>"
                                          "</index>",
                                          ""));
    NList<NXMLItem*> updates, packages;
    EXPECT_EQ(NSocketTestSupport::FailureOf(
                  [&] { SortUpdateIndex(index, state, ReadInstallationDateTime(state), updates, packages); }),
              "Could not find required attribute (time).");
    std::string names;
    for (NXMLItem* e : updates)
        names += NStringTestSupport::Utf8(e->GetAttributeOrDefault(NString("name"), NString())) + ";";
    names += "|";
    for (NXMLItem* e : packages)
        names += NStringTestSupport::Utf8(e->GetAttributeOrDefault(NString("name"), NString())) + ";";
    // The time texts are compared as texts: a leading space makes another package.
    EXPECT_EQ(names, "newer;|installed;pack;");

    // Without a readable installation time every update is newer.
    NXMLItem bare;
    UpdateServerTestParse(bare, "<install time=\"soon\"/>");
    const NDateTime earliest = ReadInstallationDateTime(bare);
    EXPECT_EQ(NDateTime::ToSeconds(earliest), 0);
}

class NUpdateServerDownload : public ::testing::Test {
protected:
    NUpdateServerDownload() {
        NTCPClient::SetDefaultTimeoutsMilliseconds(NSocketTestSupport::WaitMs, NSocketTestSupport::WaitMs);
    }
    ~NUpdateServerDownload() override { NTCPClient::SetDefaultTimeouts(20, 30); }

    // Runs one download against server; the failure's message ("" when none).
    std::string Download(NSocketTestSupport::ScriptedServer& server, int64_t maxBytes = 1 << 20) {
        EXPECT_TRUE(server.Ok());
        NUpdateServerAddress address{NString("127.0.0.1"), NString("/updates/?"), server.Port()};
        target = std::make_unique<NMemoryStream>();
        return NSocketTestSupport::FailureOf(
            [&] { DownloadFromUpdateServer(address, NString("op=getindex"), *target, nullptr, maxBytes); });
    }

    std::unique_ptr<NMemoryStream> target = std::make_unique<NMemoryStream>();
};

TEST_F(NUpdateServerDownload, BodyIsReadUntilTheServerCloses) {
    // The content length is only the progress bar's maximum: a short one does not cut the body.
    NSocketTestSupport::ScriptedServer server({{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhello world"}});
    EXPECT_EQ(Download(server), "");
    EXPECT_EQ(UpdateServerTestBody(*target), "hello world");
    const std::vector<std::string> requests = server.WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].substr(0, requests[0].find('\n')), "GET /updates/?op=getindex HTTP/1.0");
}

TEST_F(NUpdateServerDownload, FailuresAreReported) {
    const std::string failed = "Could not download a file from the update server.";
    {
        NSocketTestSupport::ScriptedServer server({{NUpdateTestSupport::Reply("missing", "404 Not Found")}});
        EXPECT_EQ(Download(server), failed);
        EXPECT_EQ(target->GetSize(), 0);
    }
    {
        NSocketTestSupport::ScriptedServer server({{NUpdateTestSupport::Reply(std::string(3000, 'x'))}});
        EXPECT_EQ(Download(server, 2048), failed);
    }
    {
        // Five redirects are followed; the sixth 3xx reply ends the request.
        std::vector<NSocketTestSupport::ScriptedServer::Reply> replies(
            6, {"HTTP/1.0 302 Found\r\nLocation: /updates/?op=getindex\r\n\r\n"});
        NSocketTestSupport::ScriptedServer server(replies);
        EXPECT_EQ(Download(server), failed);
        EXPECT_EQ(server.WaitForRequests(6).size(), 6u);
    }
    {
        std::vector<NSocketTestSupport::ScriptedServer::Reply> replies(
            5, {"HTTP/1.0 301 Moved\r\nLocation: /updates/?op=getindex\r\n\r\n"});
        replies.push_back({NUpdateTestSupport::Reply("<index/>")});
        NSocketTestSupport::ScriptedServer server(replies);
        EXPECT_EQ(Download(server), "");
        EXPECT_EQ(UpdateServerTestBody(*target), "<index/>");
    }
}

TEST_F(NUpdateServerDownload, UnreachableAndSilentServers) {
    NSocketTestSupport::Listener closed;
    ASSERT_TRUE(NSocketTestSupport::Listen(closed));
    const uint16_t port = closed.port;
    NSocketPlatform::Close(closed.handle);  // nobody listens there any more
    NUpdateServerAddress address{NString("127.0.0.1"), NString("/?"), port};
    EXPECT_EQ(NSocketTestSupport::FailureOf(
                  [&] { DownloadFromUpdateServer(address, NString("op=getindex"), *target, nullptr, 100); }),
              "Could not connect to the update server. The computer probably does not have internet access. "
              "Please check www.orvendel.com for potential updates.");

    // A server that accepts and then says nothing ends the request at the transfer time-out.
    NTCPClient::SetDefaultTimeoutsMilliseconds(NSocketTestSupport::WaitMs, 200);
    NSocketTestSupport::ScriptedServer server({{std::string(), true}});
    int32_t code = 0;
    EXPECT_TRUE(server.Ok());
    address.port = server.Port();
    EXPECT_NE(NSocketTestSupport::FailureOf(
                  [&] { DownloadFromUpdateServer(address, NString("op=getindex"), *target, nullptr, 100); }, &code),
              "");
    EXPECT_EQ(code, 512);
}

TEST_F(NUpdateServerDownload, ProgressFollowsTheContentLength) {
    NGuiTestSupport::Session session(new NTestStyle);
    std::unique_ptr<NWindow> window = NGuiTestSupport::MakeWindow(u"progress", 0, 0, 200, 50);
    auto* bar = new NProgressBar(window.get(), u"bar");  // owned by the window
    bar->SetRange(0.0, 7.0, 3.0);
    NSocketTestSupport::ScriptedServer server({{NUpdateTestSupport::Reply(std::string(2500, 'p'))}});
    ASSERT_TRUE(server.Ok());
    const NUpdateServerAddress address{NString("127.0.0.1"), NString("/?"), server.Port()};
    EXPECT_EQ(NSocketTestSupport::FailureOf(
                  [&] { DownloadFromUpdateServer(address, NString("op=getindex"), *target, bar, 1 << 20); }),
              "");
    EXPECT_EQ(bar->GetMinimum(), 0.0);
    EXPECT_EQ(bar->GetMaximum(), 2500.0);
    EXPECT_EQ(bar->GetValue(), 2500.0);
    EXPECT_EQ(target->GetSize(), 2500);
}
