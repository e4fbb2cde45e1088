#include "streams/net/NSocketStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/NException.h"
#include "streams/net/NSocketTestSupport.h"

using namespace NSocketTestSupport;

TEST(NSocketStream, NumericAddressesAreReadInEveryClassicForm) {
    struct Case {
        const char* text;
        bool ok;
        uint8_t octets[4];
    } cases[] = {
        {"127.0.0.1", true, {127, 0, 0, 1}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"127.1", true, {127, 0, 0, 1}},    // the last part fills three bytes
        {"127.0.1", true, {127, 0, 0, 1}},  // two bytes
        {"10.0.65535", true, {10, 0, 255, 255}},
        {"2130706433", true, {127, 0, 0, 1}},  // one part: all four bytes
        {"0x7f.0.0.1", true, {127, 0, 0, 1}},  // hexadecimal
        {"0X7F000001", true, {127, 0, 0, 1}},
        {"0177.0.0.01", true, {127, 0, 0, 1}},  // octal
        {"0001.2.3.4", true, {1, 2, 3, 4}},
        {"0", true, {0, 0, 0, 0}},
        {"256.0.0.1", false, {}},
        {"1.2.256", true, {1, 2, 1, 0}},
        {"1.2.65536", false, {}},
        {"1.16777216", false, {}},
        {"4294967296", false, {}},
        {"08.0.0.1", false, {}},  // 8 is no octal digit
        {"0x.1", false, {}},
        {"0xg", false, {}},
        {"1.2.3.4.5", false, {}},
        {"127.0.0.1.", false, {}},
        {"1.2.3.4x", false, {}},
        {"srv", false, {}},
        {"", false, {}},
        {"1..2.3", false, {}},
        {".1", false, {}},
        {"1.2.3.4 ", false, {}},
        {"255.255.255.255", false, {}},  // all ones: the failure value, looked up by name
        {"0xffffffff", false, {}},
        {"255.255.255.254", true, {255, 255, 255, 254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t address = 0;
        ASSERT_EQ(NNetEntity::ParseDottedAddress(NString(c.text), address), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(std::memcmp(&address, c.octets, 4), 0);
    }
    // The text of a parsed address is its dotted decimal form.
    uint32_t address = 0;
    ASSERT_TRUE(NNetEntity::ParseDottedAddress(NString("0x7f.1"), address));
    NNetEntity e;
    e.address = address;
    EXPECT_EQ(Text(e.AddressText()), "127.0.0.1");
}

// Names that cannot be host names never reach the system's resolver.
TEST(NSocketStream, ImplausibleNamesAreRefusedWithoutLookUp) {
    for (const char* name : {"", "bad name", "line\nbreak"}) {
        NNetEntity e;
        int32_t code = 0;
        EXPECT_EQ(FailureOf([&] { e.ResolveName(NString(name)); }, &code),
                  std::string("Could not resolve network name \"") + name + "\".");
        EXPECT_EQ(code, NException::SocketFailure);
        EXPECT_EQ(e.resolved, 0);
    }
}

TEST(NSocketStream, WithoutSocketReadAndWriteFail) {
    NSocketStream s;
    char b[4];
    EXPECT_EQ(FailureOf([&] { s.Read(b, 4); }), "The network socket stream has not been initialized.");
    EXPECT_EQ(FailureOf([&] { s.Write(b, 4); }), "Could not write to socket stream.");
    // A socket stream has no position, size, end or flush.
    for (auto op : {+[](NSocketStream& t) { t.GetSize(); }, +[](NSocketStream& t) { t.GetPosition(); },
                    +[](NSocketStream& t) { t.Flush(); }, +[](NSocketStream& t) { t.IsEnd(); },
                    +[](NSocketStream& t) { t.Truncate(); }}) {
        int32_t code = 0;
        EXPECT_NE(FailureOf([&] { op(s); }, &code).find("is not implemented"), std::string::npos);
        EXPECT_EQ(code, NException::NotImplemented);
    }
}

// A port the test bound and closed: nothing listens there.
TEST(NSocketStream, ConnectToAClosedPortNamesAddressPortAndCode) {
    Listener l;
    ASSERT_TRUE(Listen(l));
    const uint16_t port = l.port;
    NSocketPlatform::Close(l.handle);
    NTCPClient client;
    client.SetTimeoutsMilliseconds(WaitMs, WaitMs);
    int32_t code = 0;
    EXPECT_EQ(FailureOf([&] { client.Connect(NString("127.0.0.1"), port); }, &code),
              "Could not connect to a TCP server (host 127.0.0.1, port " + std::to_string(port) + ", code -1).");
    EXPECT_EQ(code, NException::SocketFailure);
    // The dotted address was stored as it is, not looked up by name.
    EXPECT_EQ(client.server.resolved, 1);
    EXPECT_EQ(client.server.port, port);
}

TEST(NSocketStream, ReadReturnsWhatArrivedBeforeTheEndThenMinusOne) {
    ScriptedServer server({{std::string(40, 'x'), false, false}});
    ASSERT_TRUE(server.Ok());
    NTCPClient client;
    client.SetTimeoutsMilliseconds(WaitMs, WaitMs);
    client.Connect(NString("127.0.0.1"), server.Port());
    char buffer[100];
    EXPECT_EQ(client.Read(buffer, 0), 0);
    EXPECT_EQ(client.Read(buffer, 100), 40);
    EXPECT_EQ(std::string(buffer, 40), std::string(40, 'x'));
    EXPECT_EQ(client.Read(buffer, 100), -1);
}

TEST(NSocketStream, WrittenBytesReachThePeerAndPortZeroKeepsTheStoredPort) {
    ScriptedServer server({{"ok", false, true}});
    ASSERT_TRUE(server.Ok());
    NTCPClient client;
    client.SetTimeoutsMilliseconds(WaitMs, WaitMs);
    client.CreateSocket();
    uint32_t loopback = 0;
    ASSERT_TRUE(NNetEntity::ParseDottedAddress(NString("127.0.0.1"), loopback));
    client.server.SetAddress(loopback);
    client.server.port = server.Port();
    client.ConnectSocket(0);
    const std::string request = "GET / HTTP/1.0\n\n";
    client.Write(request.data(), 0);
    client.Write(request.data(), static_cast<int32_t>(request.size()));
    char buffer[8];
    EXPECT_EQ(client.Read(buffer, 8), 2);
    const auto requests = server.WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], request);
}

// A server that accepts and never answers: the read fails within the
// transfer time-out instead of waiting for ever.
TEST(NSocketStream, SilentPeerTimesOut) {
    Listener l;  // listening, never accepting: the system completes the connect
    ASSERT_TRUE(Listen(l));
    NTCPClient client;
    client.SetTimeoutsMilliseconds(WaitMs, 200);
    client.Connect(NString("127.0.0.1"), l.port);
    char buffer[4];
    int32_t code = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf([&] { client.Read(buffer, 4); }, &code), "Timed out waiting for data from the network.");
    EXPECT_EQ(code, NException::SocketFailure);
    // A bound, not a speed check: far below the server's own wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(WaitMs));
    NSocketPlatform::Close(l.handle);
}

// A second CreateSocket closes the first socket at once: its peer sees the end.
TEST(NSocketStream, ReplacedSocketIsClosedAtOnce) {
    Listener l;
    ASSERT_TRUE(Listen(l));
    NTCPClient client;
    client.SetTimeoutsMilliseconds(WaitMs, WaitMs);
    client.Connect(NString("127.0.0.1"), l.port);
    const NSocketPlatform::Handle accepted = Accept(l, WaitMs);
    ASSERT_NE(accepted, NSocketPlatform::InvalidHandle);
    client.CreateSocket();
    NSocketPlatform::SetTimeouts(accepted, WaitMs, WaitMs);
    char b;
    NSocketPlatform::Outcome outcome;
    EXPECT_EQ(NSocketPlatform::Receive(accepted, &b, 1, outcome), 0);
    EXPECT_EQ(outcome, NSocketPlatform::Outcome::Done);
    NSocketPlatform::Close(accepted);
    NSocketPlatform::Close(l.handle);
}

// The module stops the socket library at its end; the next module's first connection starts it again.
TEST(NSocketStream, TheSocketLibraryStartsAgainAfterItsCleanUp) {
    ASSERT_TRUE(NSocketPlatform::Startup());
    NSocketPlatform::Cleanup();
    NSocketPlatform::Cleanup();               // a second one without a start does nothing
    ASSERT_TRUE(NSocketPlatform::Startup());  // the next module's first use
    Listener l;
    ASSERT_TRUE(Listen(l));
    NTCPClient client;
    client.SetTimeoutsMilliseconds(WaitMs, WaitMs);
    client.Connect(NString("127.0.0.1"), l.port);
    const NSocketPlatform::Handle accepted = Accept(l, WaitMs);
    EXPECT_NE(accepted, NSocketPlatform::InvalidHandle);
    NSocketPlatform::Close(accepted);
    NSocketPlatform::Close(l.handle);
}
