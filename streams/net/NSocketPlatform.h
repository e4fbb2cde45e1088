#pragma once
// The operating system's IPv4 TCP sockets behind one small interface, so
// that the socket and HTTP streams hold no system types. One implementation
// per system (posix/, win32/), chosen by the build.
//
// Every call is safe from any thread; a handle is used by one thread at a
// time. Nothing here throws: failures are results.

#include <cstdint>
#include <string>

namespace NSocketPlatform {

using Handle = int64_t;
inline constexpr Handle InvalidHandle = -1;

// How a send or receive that moved no byte ended.
enum class Outcome : int32_t {
    Done,        // bytes moved (or the peer closed, for a receive of 0)
    WouldBlock,  // the system says the call would block
    TimedOut,    // the socket's time-out passed first
    Failed,      // any other error: the connection is gone
};

// Also known as StartSocketLibrary (version 2.2 on Windows).
// Starts the system's socket library unless it runs; true while it runs,
// false when it cannot be started (the next call tries again).
bool Startup() noexcept;
// Stops the socket library if Startup started it; the next Startup starts
// it again. For the module's end, when no socket of ours is left open.
void Cleanup() noexcept;

// The machine's own host name; false when the system gives none.
bool HostName(std::string& name) noexcept;
// Forward look-up of an IPv4 host: its first address (network byte order)
// and its official name (the name itself when the system gives none). Both
// look-ups go through getaddrinfo and getnameinfo, which give each caller
// its own records: gethostbyname and gethostbyaddr return one record per
// process on some systems, overwritten by a look-up on another thread while
// it is read (a corrupted result).
bool Resolve(const std::string& name, uint32_t& address, std::string& officialName) noexcept;
// Reverse look-up of an IPv4 address (network byte order); false when no
// name is found.
bool ReverseResolve(uint32_t address, std::string& name) noexcept;

// The protocol number of "tcp" in the system's protocol database; false
// when the database has no such entry.
bool TCPProtocolNumber(int32_t& number) noexcept;
// A new blocking IPv4 stream socket of the protocol (TCP's number, 6, by
// default), or InvalidHandle.
Handle OpenTCP(int32_t protocol = 6) noexcept;
// Closes the socket (InvalidHandle is ignored).
void Close(Handle socket) noexcept;
// Connects to address (network order) and port (host order). A timeoutMs
// above 0 bounds the wait; the socket is blocking again afterwards. True
// when connected.
bool Connect(Handle socket, uint32_t address, uint16_t port, int32_t timeoutMs) noexcept;
// Bounds every later receive and send by the time-outs in milliseconds
// (0: wait as long as the system lets it). False when the system refuses.
bool SetTimeouts(Handle socket, int32_t receiveMs, int32_t sendMs) noexcept;
// One send: the count sent (above 0), or 0 / -1 with outcome saying why.
int32_t Send(Handle socket, const void* data, int32_t length, Outcome& outcome) noexcept;
// One receive: the count received, 0 when the peer closed (outcome Done),
// or -1 with outcome saying why.
int32_t Receive(Handle socket, void* buffer, int32_t length, Outcome& outcome) noexcept;

}  // namespace NSocketPlatform
