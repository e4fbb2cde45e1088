// Windows Sockets 2.2 (ws2_32). The few calls used are declared here from
// their documented forms, so that no socket header of the system is needed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "streams/net/NSocketPlatform.h"

namespace {
using SocketWin = uintptr_t;  // SOCKET
constexpr SocketWin InvalidSocketWin = ~static_cast<uintptr_t>(0);
constexpr int SocketError = -1;
constexpr int AddressFamilyInet = 2;
constexpr int StreamType = 1;
constexpr int SocketLevel = 0xFFFF;
constexpr int OptionSendTimeout = 0x1005;
constexpr int OptionReceiveTimeout = 0x1006;
constexpr int OptionError = 0x1007;
constexpr long ControlNonBlocking = static_cast<long>(0x8004667EUL);  // FIONBIO
constexpr int FlagCanonicalName = 0x02;                               // AI_CANONNAME
constexpr int FlagNameRequired = 0x04;                                // NI_NAMEREQD
constexpr int ErrorWouldBlock = 10035;
constexpr int ErrorTimedOut = 10060;

struct SocketAddressV4 {
    uint16_t family;
    uint16_t port;  // network order
    uint32_t address;
    uint8_t zero[8];
};

struct AddressInfo {
    int flags;
    int family;
    int socketType;
    int protocol;
    size_t addressLength;
    char* canonicalName;
    void* address;
    AddressInfo* next;
};

struct ProtocolEntry {
    char* name;
    char** aliases;
    short number;
};

struct SocketSet {
    unsigned int count;
    SocketWin sockets[64];
};

struct TimeValue {
    long seconds;
    long microseconds;
};
}  // namespace

extern "C" {
int __stdcall WSAStartup(uint16_t version, void* data);
int __stdcall WSACleanup(void);
int __stdcall WSAGetLastError(void);
int __stdcall gethostname(char* name, int length);
int __stdcall getaddrinfo(const char* node, const char* service, const AddressInfo* hints, AddressInfo** result);
void __stdcall freeaddrinfo(AddressInfo* info);
int __stdcall getnameinfo(const void* address, int addressLength, char* host, unsigned long hostLength, char* service,
                          unsigned long serviceLength, int flags);
ProtocolEntry* __stdcall getprotobyname(const char* name);
SocketWin __stdcall socket(int family, int type, int protocol);
int __stdcall closesocket(SocketWin s);
int __stdcall connect(SocketWin s, const void* address, int length);
int __stdcall ioctlsocket(SocketWin s, long command, unsigned long* argument);
int __stdcall select(int ignored, SocketSet* read, SocketSet* write, SocketSet* except, const TimeValue* timeout);
int __stdcall getsockopt(SocketWin s, int level, int name, char* value, int* length);
int __stdcall setsockopt(SocketWin s, int level, int name, const char* value, int length);
int __stdcall send(SocketWin s, const char* data, int length, int flags);
int __stdcall recv(SocketWin s, char* buffer, int length, int flags);
}

namespace NSocketPlatform {

namespace {
SocketWin ToSocket(Handle h) noexcept { return static_cast<SocketWin>(h); }

SocketAddressV4 MakeAddress(uint32_t address, uint16_t port) noexcept {
    SocketAddressV4 a;
    std::memset(&a, 0, sizeof a);
    a.family = AddressFamilyInet;
    a.port = static_cast<uint16_t>((port >> 8) | (port << 8));
    a.address = address;
    return a;
}

Outcome OutcomeOfLastError() noexcept {
    const int e = WSAGetLastError();
    if (e == ErrorWouldBlock) return Outcome::WouldBlock;
    if (e == ErrorTimedOut) return Outcome::TimedOut;
    return Outcome::Failed;
}

bool SetBlocking(SocketWin s, bool blocking) noexcept {
    unsigned long nonBlocking = blocking ? 0 : 1;
    return ioctlsocket(s, ControlNonBlocking, &nonBlocking) == 0;
}
}  // namespace

namespace {
std::mutex startMutex;
bool started = false;  // under startMutex
}  // namespace

// Started on first use rather than at load: at load the start-up would run under the loader lock, where
// it may load further libraries and deadlock.
bool Startup() noexcept {
    std::lock_guard<std::mutex> hold(startMutex);
    if (!started) {
        // WSADATA: 400 bytes on 32-bit Windows, 408 on 64-bit.
        alignas(8) unsigned char data[512];
        started = WSAStartup(0x0202, data) == 0;
    }
    return started;
}

// Each start holds one reference of the process's socket library: without the clean-up every module
// made and destroyed in one host process would leave one more behind.
void Cleanup() noexcept {
    std::lock_guard<std::mutex> hold(startMutex);
    if (!started) return;
    WSACleanup();
    started = false;
}

bool HostName(std::string& name) noexcept {
    char buffer[256];
    if (gethostname(buffer, sizeof buffer) != 0) return false;
    buffer[sizeof buffer - 1] = 0;
    name = buffer;
    return true;
}

bool Resolve(const std::string& name, uint32_t& address, std::string& officialName) noexcept {
    AddressInfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.family = AddressFamilyInet;
    hints.socketType = StreamType;
    hints.flags = FlagCanonicalName;
    AddressInfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    bool ok = false;
    for (AddressInfo* a = found; a != nullptr; a = a->next) {
        if (a->family == AddressFamilyInet && a->address != nullptr && a->addressLength >= sizeof(SocketAddressV4)) {
            SocketAddressV4 in;
            std::memcpy(&in, a->address, sizeof in);
            address = in.address;
            officialName = found->canonicalName != nullptr ? found->canonicalName : name;
            ok = true;
            break;
        }
    }
    freeaddrinfo(found);
    return ok;
}

bool ReverseResolve(uint32_t address, std::string& name) noexcept {
    const SocketAddressV4 a = MakeAddress(address, 0);
    char host[1025];
    if (getnameinfo(&a, sizeof a, host, sizeof host, nullptr, 0, FlagNameRequired) != 0) return false;
    host[sizeof host - 1] = 0;
    name = host;
    return true;
}

bool TCPProtocolNumber(int32_t& number) noexcept {
    if (!Startup()) return false;
    // The record belongs to the calling thread until its next look-up.
    const ProtocolEntry* entry = getprotobyname("tcp");
    if (entry == nullptr) return false;
    number = entry->number;
    return true;
}

Handle OpenTCP(int32_t protocol) noexcept {
    if (!Startup()) return InvalidHandle;
    const SocketWin s = socket(AddressFamilyInet, StreamType, protocol);
    return s == InvalidSocketWin ? InvalidHandle : static_cast<Handle>(s);
}

void Close(Handle socket) noexcept {
    if (socket != InvalidHandle) closesocket(ToSocket(socket));
}

bool Connect(Handle socket, uint32_t address, uint16_t port, int32_t timeoutMs) noexcept {
    const SocketWin s = ToSocket(socket);
    const SocketAddressV4 a = MakeAddress(address, port);
    if (timeoutMs <= 0) return connect(s, &a, sizeof a) == 0;
    if (!SetBlocking(s, false)) return false;
    bool connected = connect(s, &a, sizeof a) == 0;
    if (!connected && WSAGetLastError() == ErrorWouldBlock) {
        SocketSet writable{1, {s}}, failed{1, {s}};
        const TimeValue t{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        // A refused connect shows in the exception set, a made one in the write set.
        const int r = select(0, nullptr, &writable, &failed, &t);
        int error = 0;
        int length = sizeof error;
        connected = r > 0 && writable.count == 1 && failed.count == 0 &&
                    getsockopt(s, SocketLevel, OptionError, reinterpret_cast<char*>(&error), &length) == 0 &&
                    error == 0;
    }
    return SetBlocking(s, true) && connected;
}

bool SetTimeouts(Handle socket, int32_t receiveMs, int32_t sendMs) noexcept {
    const SocketWin s = ToSocket(socket);
    const unsigned long r = receiveMs > 0 ? static_cast<unsigned long>(receiveMs) : 0;
    const unsigned long w = sendMs > 0 ? static_cast<unsigned long>(sendMs) : 0;
    return setsockopt(s, SocketLevel, OptionReceiveTimeout, reinterpret_cast<const char*>(&r), sizeof r) == 0 &&
           setsockopt(s, SocketLevel, OptionSendTimeout, reinterpret_cast<const char*>(&w), sizeof w) == 0;
}

int32_t Send(Handle socket, const void* data, int32_t length, Outcome& outcome) noexcept {
    const int r = send(ToSocket(socket), static_cast<const char*>(data), length, 0);
    outcome = r > 0 ? Outcome::Done : r == 0 ? Outcome::Failed : OutcomeOfLastError();
    return r > 0 ? r : r == 0 ? 0 : -1;
}

int32_t Receive(Handle socket, void* buffer, int32_t length, Outcome& outcome) noexcept {
    const int r = recv(ToSocket(socket), static_cast<char*>(buffer), length, 0);
    outcome = r >= 0 ? Outcome::Done : OutcomeOfLastError();
    return r >= 0 ? r : SocketError;
}

}  // namespace NSocketPlatform
