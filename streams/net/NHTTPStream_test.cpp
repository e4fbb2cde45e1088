#include "streams/net/NHTTPStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/text/NUnicode.h"
#include "streams/net/NSocketTestSupport.h"

using namespace NSocketTestSupport;
using Reply = ScriptedServer::Reply;

namespace {

const NString Loopback("127.0.0.1");

NList<NAttribute> Pairs(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    NList<NAttribute> list;
    for (const auto& p : pairs) list.Add(NAttribute(FromUTF8(p.first), FromUTF8(p.second)));
    return list;
}

std::string ReadBody(NHTTPStream& http) {
    std::string body;
    char buffer[256];
    for (int32_t n; (n = http.Read(buffer, sizeof buffer)) > 0;) body.append(buffer, static_cast<size_t>(n));
    return body;
}

std::string HostLine(uint16_t port) { return "Host: 127.0.0.1:" + std::to_string(port) + "\n"; }

void Bound(NHTTPStream& http) { http.SetTimeoutsMilliseconds(WaitMs, WaitMs); }

}  // namespace

TEST(NHTTPStream, SplitURLTable) {
    struct Case {
        const char* address;
        const char* host;
        const char* path;
        uint16_t port;
    } cases[] = {
        {"", "", "/", 80},
        {"srv:0/x", "srv", "/x", 80},
        {"http://srv:8080/a/b.php?x=1", "srv", "/a/b.php?x=1", 8080},
        {"srv/c.php", "srv", "/c.php", 80},
        {"HTTP://srv", "srv", "/", 80},
        {"ftp://srv:21/f", "srv", "/f", 21},
        {"srv:x/y", "srv", "/y", 80},
    };
    for (const Case& c : cases) {
        NString host, path;
        uint16_t port = 0;
        SplitURL(NString(c.address), host, path, port);
        EXPECT_EQ(Text(host), c.host) << c.address;
        EXPECT_EQ(Text(path), c.path) << c.address;
        EXPECT_EQ(port, c.port) << c.address;
    }
}

TEST(NHTTPStream, EncodingTables) {
    const std::pair<const char*, const char*> values[] = {
        {"A b", "A%20b"},
        {"azAZ09-._~", "azAZ09%2D%2E%5F%7E"},
        {"a&b=c+d%", "a%26b%3Dc%2Bd%25"},
        {"\xC3\xA9", "%C3%A9"},                // U+00E9: its UTF-8 bytes
        {"\xE4\xB8\xAD", "%E4%B8%AD"},         // U+4E2D: no bit dropped
        {"\xF0\x9F\x8E\xB5", "%F0%9F%8E%B5"},  // a pair of surrogates
        {"\r\n", "%0D%0A"},
    };
    for (const auto& v : values) EXPECT_EQ(Text(EncodeURLValue(FromUTF8(v.first))), v.second) << v.first;
    EXPECT_EQ(Text(EscapeURLPath(NString("/a b/c?x=%#"))), "/a%20b/c?x=%#");
}

// The exact bytes of a GET and a POST, and the reply parsed around a body.
TEST(NHTTPStream, GetAndPostSendExactBytes) {
    ScriptedServer server(
        {{"HTTP/1.0 200\nX: 1\n\nbody bytes", false, true}, {"HTTP/1.0 201 Created\n\n", false, true}});
    ASSERT_TRUE(server.Ok());
    const uint16_t port = server.Port();
    {
        NHTTPStream http;
        Bound(http);
        const NList<NAttribute> parameters = Pairs({{"cmd", "check"}, {"product", "A b"}});
        http.OpenGet(Loopback, NString("/u.php"), &parameters, port);
        EXPECT_TRUE(http.SendRequest(1));
        EXPECT_EQ(http.Status(), 200);
        EXPECT_EQ(Text(http.StatusText()), "");
        EXPECT_EQ(ReadBody(http), "body bytes");
    }
    {
        NHTTPStream http;
        Bound(http);
        const NList<NAttribute> fields = Pairs({{"a", "1"}, {"b", "x y"}});
        http.OpenPost(Loopback, NString("/a b/c?q%"), &fields, port);
        EXPECT_TRUE(http.SendRequest(1));
        EXPECT_EQ(http.Status(), 201);
        EXPECT_EQ(Text(http.StatusText()), "Created");
    }
    const auto requests = server.WaitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "GET /u.php?cmd=check&product=A%20b HTTP/1.0\n" + HostLine(port) + "Connection: Close\n\n");
    EXPECT_EQ(requests[1],
              "POST /a%20b/c?q% HTTP/1.0\nContent-Type: application/x-www-form-urlencoded\nContent-Length: 11\n" +
                  HostLine(port) + "Connection: Close\n\na=1&b=x%20y");
}

TEST(NHTTPStream, ConnectURLSplitsPathAndQuery) {
    ScriptedServer server({{"HTTP/1.0 200 OK\n\n", false, true}});
    ASSERT_TRUE(server.Ok());
    NHTTPStream http;
    Bound(http);
    http.ConnectURL(NString("http://127.0.0.1:") + NString::FormatInteger(server.Port(), 10) +
                    NString("/updates/?op=getupdate&updatename=a"));
    EXPECT_EQ(http.Port(), server.Port());
    EXPECT_TRUE(http.SendRequest(5));
    const auto requests = server.WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0],
              "GET /updates/?op=getupdate&updatename=a HTTP/1.0\n" + HostLine(server.Port()) + "Connection: Close\n\n");
}

// Each reply against what the stream makes of it.
TEST(NHTTPStream, ReplyTable) {
    std::string manyHeaders = "HTTP/1.0 200 OK\n";
    for (int i = 0; i <= NHTTPStream::MaxHeaderLines; ++i) {
        manyHeaders += "H";
        manyHeaders += std::to_string(i);
        manyHeaders += ": v\n";
    }
    struct Case {
        const char* name;
        std::string reply;
        std::string failure;  // empty: no failure
        int32_t code = 0;
        bool result = false;
        int32_t status = 0;
        int64_t length = 0;
    } cases[] = {
        {"nothing", "", "Invalid HTTP reply header.", 513},
        {"no space", "HTTP/1.0200\n\n", "Invalid HTTP reply header line.", 513},
        {"empty status line", "\n\n", "Invalid HTTP reply header line.", 513},
        {"no colon", "HTTP/1.0 200 OK\nNoColon\n\n", "NHTTPStream invalid HTTP reply header line.", 513},
        {"closed in header", "HTTP/1.0 200 OK\n", "NHTTPStream reading HTTP reply header.", 513},
        {"endless line", "HTTP/1.0 200 OK\nX: " + std::string(3 * NHTTPStream::MaxLineLength, 'a'),
         "Invalid HTTP reply header line.", 513},
        {"endless status line", std::string(3 * NHTTPStream::MaxLineLength, ' '), "Invalid HTTP reply header line.",
         513},
        {"too many lines", manyHeaders + "\n", "Invalid HTTP reply header.", 513},
        {"length with spaces", "HTTP/1.0 200 OK\r\nContent-LENGTH:   42  \r\n\r\n", "", 0, true, 200, 42},
        {"negative length", "HTTP/1.0 200 OK\nContent-length: -5\n\n", "", 0, true, 200, 0},
        {"not found", "HTTP/1.0 404 Not Found\n\n", "", 0, false, 404, 0},
        {"redirect not allowed", "HTTP/1.0 302 Found\nLocation: /x\n\n", "", 0, false, 302, 0},
    };
    for (const Case& c : cases) {
        ScriptedServer server({{c.reply, false, true}});
        ASSERT_TRUE(server.Ok());
        NHTTPStream http;
        Bound(http);
        http.OpenGet(Loopback, NString("/"), nullptr, server.Port());
        bool result = false;
        int32_t code = 0;
        EXPECT_EQ(FailureOf([&] { result = http.SendRequest(0); }, &code), c.failure) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        if (!c.failure.empty()) continue;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(http.Status(), c.status) << c.name;
        EXPECT_EQ(http.GetSize(), c.length) << c.name;
    }
}

TEST(NHTTPStream, RedirectsMoveToTheLocation) {
    ScriptedServer second({{"HTTP/1.0 200 OK\n\nthere", false, true}});
    ASSERT_TRUE(second.Ok());
    const std::string other = "http://127.0.0.1:" + std::to_string(second.Port()) + "/x";
    ScriptedServer first({{"HTTP/1.0 302 Found\nLocation: next.php\n\n", false, true},
                          {"HTTP/1.0 301 Moved\nLocation: /abs.php\n\n", false, true},
                          {"HTTP/1.0 302 Found\nLocation: " + other + "\n\n", false, true}});
    ASSERT_TRUE(first.Ok());
    NHTTPStream http;
    Bound(http);
    http.OpenGet(Loopback, NString("/dir/page.php"), nullptr, first.Port());
    EXPECT_TRUE(http.SendRequest(3));
    EXPECT_EQ(ReadBody(http), "there");
    const auto a = first.WaitForRequests(3);
    const auto b = second.WaitForRequests(1);
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 1u);
    const std::string tail = HostLine(first.Port()) + "Connection: Close\n\n";
    EXPECT_EQ(a[0], "GET /dir/page.php HTTP/1.0\n" + tail);
    EXPECT_EQ(a[1], "GET /dir/next.php HTTP/1.0\n" + tail);
    // A location starting with "/" replaces the whole path.
    EXPECT_EQ(a[2], "GET /abs.php HTTP/1.0\n" + tail);
    EXPECT_EQ(b[0], "GET /x HTTP/1.0\n" + HostLine(second.Port()) + "Connection: Close\n\n");
}

TEST(NHTTPStream, RedirectFailures) {
    struct Case {
        const char* name;
        int32_t method;
        std::string location;
        const char* failure;
    } cases[] = {
        {"https", NHTTPStream::Get, "https://127.0.0.1/x",
         "Cannot follow an HTTP redirect to an address other than plain http."},
        {"scheme-relative", NHTTPStream::Get, "//127.0.0.1/x",
         "Cannot follow an HTTP redirect to an address other than plain http."},
        {"form to https", NHTTPStream::Post, "https://127.0.0.1/x",
         "Cannot follow an HTTP redirect to an address other than plain http."},
    };
    for (const Case& c : cases) {
        ScriptedServer server({{"HTTP/1.0 302 Found\nLocation: " + c.location + "\n\n", false, true}});
        ASSERT_TRUE(server.Ok());
        NHTTPStream http;
        Bound(http);
        const NList<NAttribute> fields = Pairs({{"secret", "1"}});
        if (c.method == NHTTPStream::Post)
            http.OpenPost(Loopback, NString("/f"), &fields, server.Port());
        else
            http.OpenGet(Loopback, NString("/f"), nullptr, server.Port());
        int32_t code = 0;
        EXPECT_EQ(FailureOf([&] { http.SendRequest(1); }, &code), c.failure) << c.name;
        EXPECT_EQ(code, NException::HTTPReplyFailure) << c.name;
    }
}

// A form that its server sends on to another port or host goes there again with the same body.
TEST(NHTTPStream, ARedirectedFormGoesAgainWithItsBody) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
        ScriptedServer second({{"HTTP/1.0 200 OK\n\nthere", false, true}});
        ASSERT_TRUE(second.Ok());
        const std::string target = std::string(host) + ":" + std::to_string(second.Port());
        ScriptedServer first({{"HTTP/1.0 307 Again\nLocation: http://" + target + "/x\n\n", false, true}});
        ASSERT_TRUE(first.Ok());
        NHTTPStream http;
        Bound(http);
        const NList<NAttribute> fields = Pairs({{"secret", "1"}});
        http.OpenPost(Loopback, NString("/f"), &fields, first.Port());
        EXPECT_TRUE(http.SendRequest(1)) << host;
        EXPECT_EQ(ReadBody(http), "there") << host;
        const auto sent = second.WaitForRequests(1);
        ASSERT_EQ(sent.size(), 1u) << host;
        EXPECT_EQ(sent[0],
                  "POST /x HTTP/1.0\nContent-Type: application/x-www-form-urlencoded\nContent-Length: 8\nHost: " +
                      target + "\nConnection: Close\n\nsecret=1")
            << host;
    }
}

// The header list holds the last reply only: a 3xx without its own
// "Location" never follows an earlier one. A form redirected on its own
// server goes again with its body.
TEST(NHTTPStream, EachReplyHasItsOwnHeaders) {
    ScriptedServer server(
        {{"HTTP/1.0 307 Again\nLocation: /b\n\n", false, true}, {"HTTP/1.0 302 Found\nX: y\n\n", false, true}});
    ASSERT_TRUE(server.Ok());
    NHTTPStream http;
    Bound(http);
    const NList<NAttribute> fields = Pairs({{"k", "v"}});
    http.OpenPost(Loopback, NString("/a"), &fields, server.Port());
    EXPECT_EQ(FailureOf([&] { http.SendRequest(5); }), "Requested HTTP header not found.");
    const auto requests = server.WaitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], "POST /b HTTP/1.0\nContent-Type: application/x-www-form-urlencoded\nContent-Length: 3\n" +
                               HostLine(server.Port()) + "Connection: Close\n\nk=v");
    EXPECT_EQ(http.ReplyHeaders().Count(), 1);
}

TEST(NHTTPStream, ControlCharactersInRequestsAreRefused) {
    ScriptedServer server({{"HTTP/1.0 200 OK\n\n", false, true}});
    ASSERT_TRUE(server.Ok());
    const uint16_t port = server.Port();
    for (const char* host : {"127.0.0.1\r\nX: 1", "", "a b"}) {
        NHTTPStream http;
        int32_t code = 0;
        EXPECT_EQ(FailureOf([&] { http.OpenGet(FromUTF8(host), NString("/"), nullptr, port); }, &code),
                  "Invalid character in HTTP request (host).");
        EXPECT_EQ(code, NException::InvalidArgument);
    }
    for (const char* path : {"/a\r\nX: 1", "/a\x01", "/\x7F"}) {
        NHTTPStream http;
        EXPECT_EQ(FailureOf([&] { http.OpenGet(Loopback, FromUTF8(path), nullptr, port); }),
                  "Invalid character in HTTP request (path).");
    }
    NHTTPStream http;
    Bound(http);
    http.OpenGet(Loopback, NString("/"), nullptr, port);
    for (auto header : {std::pair<const char*, const char*>{"X", "1\r\nEvil: 2"}, {"X:Y", "1"}, {"", "1"}}) {
        http.requestHeaders.Clear();
        http.requestHeaders.Add(NAttribute(FromUTF8(header.first), FromUTF8(header.second)));
        EXPECT_EQ(FailureOf([&] { http.SendRequest(0); }), "Invalid character in HTTP request (header).");
    }
    http.Close();
    // The connection was made, but no byte of a request went out.
    const auto requests = server.WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "");
}

// A server that accepts and never answers fails the request within the
// transfer time-out.
TEST(NHTTPStream, SilentServerFailsWithinTheTimeOut) {
    ScriptedServer server({{"", true, true}});
    ASSERT_TRUE(server.Ok());
    NHTTPStream http;
    http.SetTimeoutsMilliseconds(WaitMs, 200);
    http.OpenGet(Loopback, NString("/"), nullptr, server.Port());
    const auto start = std::chrono::steady_clock::now();
    int32_t code = 0;
    EXPECT_EQ(FailureOf([&] { http.SendRequest(1); }, &code), "Timed out waiting for data from the network.");
    EXPECT_EQ(code, NException::SocketFailure);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(WaitMs));
}
