#include "streams/net/NSocketStream.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/containers/NDataBlock.h"
#include "core/text/format/NFormatter.h"
#include "core/text/NUnicode.h"

namespace {
std::atomic<int32_t> defaultConnectMs{20000};
std::atomic<int32_t> defaultTransferMs{30000};

std::string ToUTF8String(const NString& text) {
    NDataBlockHolder bytes = text.ToUTF8(false);
    return bytes.Get() != nullptr && bytes->size > 0
               ? std::string(reinterpret_cast<const char*>(bytes->data), static_cast<size_t>(bytes->size))
               : std::string();
}

NString FromUTF8String(const std::string& text) {
    std::vector<char16_t> units(text.size() + 1);
    const int32_t n = NUnicode::DecodeUTF8(reinterpret_cast<const uint8_t*>(text.data()),
                                           static_cast<int32_t>(text.size()), units.data());
    return NString(units.data(), n);
}

// A host name never holds spaces or control characters; such a text is not
// handed to the system's resolver.
bool IsPlausibleHostName(const NString& name) {
    if (name.IsEmpty()) return false;
    for (int32_t i = 0; i < name.Length(); ++i)
        if (name[i] <= 32 || name[i] == 127) return false;
    return true;
}
}  // namespace

void NThrowSocketFailure(const char* message, const NString* argument) {
    NString text = TranslateText(message);
    if (argument != nullptr) text = NStream::FillMessage(text, *argument);
    NThrowFailure(NException::SocketFailure, text);
}

// ---- NNetEntity ----------------------------------------------------------

// The official name comes back decoded as UTF-8, the form the name was
// asked in: its bytes taken one by one as characters (sign-extended, as
// 8-bit texts widen) would turn each non-ASCII letter into units from U+FF80
// up, a wrong name.
void NNetEntity::ResolveName(const NString& hostName) {
    uint32_t found = 0;
    std::string official;
    if (!IsPlausibleHostName(hostName) || !NSocketPlatform::Startup() ||
        !NSocketPlatform::Resolve(ToUTF8String(hostName), found, official))
        NThrowSocketFailure("Could not resolve network name \"{0}\".", &hostName);
    address = found;
    name = FromUTF8String(official);
    resolved = 1;
}

void NNetEntity::SetAddress(uint32_t networkAddress) {
    address = networkAddress;
    resolved = 1;
    std::string found;
    name = NSocketPlatform::Startup() && NSocketPlatform::ReverseResolve(networkAddress, found) ? FromUTF8String(found)
                                                                                                : NString();
}

// Failures here are not raised: a machine whose own name does not resolve
// (common without a name server for it) would otherwise fail every
// connection, HTTP requests included, although no connection uses the
// local entity.
void NNetEntity::ResolveLocalHost() {
    std::string own;
    if (!NSocketPlatform::Startup() || !NSocketPlatform::HostName(own)) return;
    const NString ownName = FromUTF8String(own);
    name = ownName;
    try {
        ResolveName(ownName);
    } catch (const NException&) {
        // The entity keeps the machine's own name and what it held before.
    }
}

NString NNetEntity::AddressText() const {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&address);
    return NFormatter("{0}.{1}.{2}.{3}")
        .AddUnsigned(b[0])
        .AddUnsigned(b[1])
        .AddUnsigned(b[2])
        .AddUnsigned(b[3])
        .GetResult();
}

// Read from the text itself, not from its 8-bit form: cutting each unit to
// its low 8 bits would read U+2031 (per ten thousand sign) as the digit 1, so
// "\u203127.0.0.1" would connect to 127.0.0.1, a host nobody named.
bool NNetEntity::ParseDottedAddress(const NString& text, uint32_t& networkAddress) {
    // The numeric forms the system's classic address parser takes: one to four parts joined by ".",
    // each decimal, octal after a leading 0 or hexadecimal after "0x"; the last part fills the bytes
    // left ("127.1" is 127.0.0.1, "0x7f000001" the same).
    uint32_t parts[4] = {};
    int32_t count = 0, i = 0;
    const int32_t n = text.Length();
    for (;;) {
        uint32_t base = 10;
        if (i < n && text[i] == u'0') {
            base = 8;
            if (i + 1 < n && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
                base = 16;
                i += 2;
            }
        }
        uint64_t value = 0;
        int32_t digits = 0;
        for (; i < n; ++i, ++digits) {
            const char16_t c = text[i];
            uint32_t digit;
            if (c >= u'0' && c <= u'9')
                digit = static_cast<uint32_t>(c - u'0');
            else if (base == 16 && c >= u'a' && c <= u'f')
                digit = static_cast<uint32_t>(c - u'a' + 10);
            else if (base == 16 && c >= u'A' && c <= u'F')
                digit = static_cast<uint32_t>(c - u'A' + 10);
            else
                break;
            if (digit >= base) return false;
            value = value * base + digit;
            if (value > 0xFFFFFFFFu) return false;
        }
        if (digits == 0) return false;
        parts[count++] = static_cast<uint32_t>(value);
        if (i == n) break;
        if (text[i] != u'.' || count == 4) return false;
        ++i;
    }
    // Every part but the last is one byte; the last holds the remaining 4 - (count - 1) bytes.
    const int32_t lastBytes = 5 - count;
    if (lastBytes < 4 && parts[count - 1] >> (8 * lastBytes) != 0) return false;
    uint32_t host = parts[count - 1];
    for (int32_t k = 0; k + 1 < count; ++k) {
        if (parts[k] > 255) return false;
        host |= parts[k] << (8 * (3 - k));
    }
    // All 32 bits set is the classic parser's failure value as well: such a
    // text is looked up by name, like any text that is no address.
    if (host == 0xFFFFFFFFu) return false;
    const uint8_t octets[4] = {static_cast<uint8_t>(host >> 24), static_cast<uint8_t>(host >> 16),
                               static_cast<uint8_t>(host >> 8), static_cast<uint8_t>(host)};
    std::memcpy(&networkAddress, octets, 4);
    return true;
}

// ---- NSocketStream -------------------------------------------------------

NSocketStream::~NSocketStream() { Close(); }

void NSocketStream::Close() noexcept { ReplaceSocket(NSocketPlatform::InvalidHandle); }

void NSocketStream::ReplaceSocket(NSocketPlatform::Handle socket) noexcept {
    if (socket_ != NSocketPlatform::InvalidHandle) NSocketPlatform::Close(socket_);
    socket_ = socket;
}

void NSocketStream::CheckInitialized() const {
    if (!HasSocket()) NThrowSocketFailure("The network socket stream has not been initialized.");
}

void NSocketStream::Write(const void* data, int32_t length) {
    if (!HasSocket()) NThrowSocketFailure("Could not write to socket stream.");
    if (length <= 0) return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    int32_t sent = 0;
    while (sent < length) {
        NSocketPlatform::Outcome outcome;
        const int32_t r = NSocketPlatform::Send(socket_, p + sent, length - sent, outcome);
        if (r > 0) {
            sent += r;
            continue;
        }
        if (outcome == NSocketPlatform::Outcome::WouldBlock) break;
        if (sent == 0) NThrowSocketFailure("All data were not sent before target disconnected.");
        break;
    }
    if (sent < length) NThrowSocketFailure("Not all data have been sent.");
}

int32_t NSocketStream::Read(void* buffer, int32_t length) {
    CheckInitialized();
    if (length <= 0) return 0;
    uint8_t* p = static_cast<uint8_t*>(buffer);
    int32_t total = 0;
    while (total < length) {
        NSocketPlatform::Outcome outcome;
        const int32_t r = NSocketPlatform::Receive(socket_, p + total, length - total, outcome);
        if (r > 0) {
            total += r;
            continue;
        }
        if (r < 0 && outcome == NSocketPlatform::Outcome::WouldBlock) return total;
        if (r < 0 && outcome == NSocketPlatform::Outcome::TimedOut)
            NThrowSocketFailure("Timed out waiting for data from the network.");
        break;  // the peer closed, or the connection failed
    }
    return total > 0 ? total : -1;
}

// ---- NTCPClient ----------------------------------------------------------

NTCPClient::NTCPClient() : connectMs_(defaultConnectMs.load()), transferMs_(defaultTransferMs.load()) {}

void NTCPClient::SetDefaultTimeouts(int32_t connectSeconds, int32_t transferSeconds) noexcept {
    // Capped at a day, so that the milliseconds stay inside 32 bits.
    auto ms = [](int32_t s) { return (s < 1 ? 1 : s > 86400 ? 86400 : s) * 1000; };
    SetDefaultTimeoutsMilliseconds(ms(connectSeconds), ms(transferSeconds));
}

void NTCPClient::SetDefaultTimeoutsMilliseconds(int32_t connectMs, int32_t transferMs) noexcept {
    defaultConnectMs = connectMs < 1 ? 1 : connectMs;
    defaultTransferMs = transferMs < 1 ? 1 : transferMs;
}

void NTCPClient::SetTimeoutsMilliseconds(int32_t connectMs, int32_t transferMs) noexcept {
    connectMs_ = connectMs < 1 ? 1 : connectMs;
    transferMs_ = transferMs < 1 ? 1 : transferMs;
}

void NTCPClient::CreateSocket() {
    // The replaced socket is never used again: close it now, not at the end.
    Close();
    if (!NSocketPlatform::Startup()) NThrowSocketFailure("WinSock could not be initializated.");
    int32_t protocol = 0;
    if (!NSocketPlatform::TCPProtocolNumber(protocol)) NThrowSocketFailure("Could not retrieve TCP protocol info.");
    const NSocketPlatform::Handle s = NSocketPlatform::OpenTCP(protocol);
    if (s == NSocketPlatform::InvalidHandle) NThrowSocketFailure("Could not create TCP socket.");
    ReplaceSocket(s);
    if (!NSocketPlatform::SetTimeouts(s, transferMs_, transferMs_)) {
        Close();
        NThrowSocketFailure("Could not create TCP socket.");
    }
    ResolveLocalHost();
}

void NTCPClient::ConnectSocket(uint16_t port) {
    if (port != 0) server.port = port;
    if (!HasSocket() || !NSocketPlatform::Connect(Socket(), server.address, server.port, connectMs_)) {
        NString text = TranslateText("Could not connect to a TCP server (host {0}, port {1}, code {2}).");
        text = NFormatter(text).AddString(server.AddressText()).AddUnsigned(server.port).AddInteger(-1).GetResult();
        NThrowFailure(NException::SocketFailure, text);
    }
}

void NTCPClient::Connect(const NString& host, uint16_t port) {
    CreateSocket();
    uint32_t dotted = 0;
    if (ParseDottedAddress(host, dotted))
        server.SetAddress(dotted);
    else
        server.ResolveName(host);
    ConnectSocket(port);
}
