// BSD sockets of POSIX systems.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "streams/net/NSocketPlatform.h"

namespace NSocketPlatform {

namespace {
sockaddr_in MakeAddress(uint32_t address, uint16_t port) noexcept {
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = address;
    return a;
}

timeval MakeTime(int32_t ms) noexcept {
    timeval t;
    t.tv_sec = ms > 0 ? ms / 1000 : 0;
    t.tv_usec = ms > 0 ? (ms % 1000) * 1000 : 0;
    return t;
}

Outcome OutcomeOfErrno() noexcept {
    // The sockets are blocking: a "would block" can only be a time-out.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Outcome::TimedOut;
    return Outcome::Failed;
}
}  // namespace

bool Startup() noexcept { return true; }

void Cleanup() noexcept {}

bool HostName(std::string& name) noexcept {
    char buffer[256];
    if (gethostname(buffer, sizeof buffer) != 0) return false;
    buffer[sizeof buffer - 1] = 0;
    name = buffer;
    return true;
}

bool Resolve(const std::string& name, uint32_t& address, std::string& officialName) noexcept {
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    bool ok = false;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr != nullptr && a->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in in;
            std::memcpy(&in, a->ai_addr, sizeof in);
            address = in.sin_addr.s_addr;
            officialName = found->ai_canonname != nullptr ? found->ai_canonname : name;
            ok = true;
            break;
        }
    }
    freeaddrinfo(found);
    return ok;
}

bool ReverseResolve(uint32_t address, std::string& name) noexcept {
    sockaddr_in a = MakeAddress(address, 0);
    char host[1025];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&a), sizeof a, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
        return false;
    name = host;
    return true;
}

bool TCPProtocolNumber(int32_t& number) noexcept {
    // The reentrant form: the plain one fills one record shared by all threads.
    protoent entry;
    protoent* found = nullptr;
    char buffer[1024];
    if (getprotobyname_r("tcp", &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) return false;
    number = found->p_proto;
    return true;
}

Handle OpenTCP(int32_t protocol) noexcept {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, protocol);
    return s < 0 ? InvalidHandle : static_cast<Handle>(s);
}

void Close(Handle socket) noexcept {
    if (socket != InvalidHandle) close(static_cast<int>(socket));
}

bool Connect(Handle socket, uint32_t address, uint16_t port, int32_t timeoutMs) noexcept {
    const int s = static_cast<int>(socket);
    const sockaddr_in a = MakeAddress(address, port);
    if (timeoutMs <= 0) return connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    const int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    bool connected = connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd p{s, POLLOUT, 0};
        int r;
        do {
            r = poll(&p, 1, timeoutMs);
        } while (r < 0 && errno == EINTR);
        int error = 0;
        socklen_t length = sizeof error;
        connected = r == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    return fcntl(s, F_SETFL, flags) == 0 && connected;
}

bool SetTimeouts(Handle socket, int32_t receiveMs, int32_t sendMs) noexcept {
    const int s = static_cast<int>(socket);
    const timeval r = MakeTime(receiveMs), w = MakeTime(sendMs);
    return setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &r, sizeof r) == 0 &&
           setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &w, sizeof w) == 0;
}

int32_t Send(Handle socket, const void* data, int32_t length, Outcome& outcome) noexcept {
    ssize_t r;
    do {
        // No SIGPIPE when the peer has gone: the caller sees the failure.
        r = send(static_cast<int>(socket), data, static_cast<size_t>(length), MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    outcome = r > 0 ? Outcome::Done : r == 0 ? Outcome::Failed : OutcomeOfErrno();
    return r > 0 ? static_cast<int32_t>(r) : r == 0 ? 0 : -1;
}

int32_t Receive(Handle socket, void* buffer, int32_t length, Outcome& outcome) noexcept {
    ssize_t r;
    do {
        r = recv(static_cast<int>(socket), buffer, static_cast<size_t>(length), 0);
    } while (r < 0 && errno == EINTR);
    outcome = r >= 0 ? Outcome::Done : OutcomeOfErrno();
    return r >= 0 ? static_cast<int32_t>(r) : -1;
}

}  // namespace NSocketPlatform
