#pragma once
// Sockets of the stream hierarchy, IPv4 TCP only.
//
// NNetEntity names one host: name, address, port. NSocketStream is a byte
// stream over a socket it owns; NTCPClient makes a TCP socket and connects
// it to a server. Every failure throws NException with code 512
// (NException::SocketFailure); the end of a connection is a result of Read,
// never a failure.
//
// Every wait is bounded: a connect by the client's connect time-out, every
// receive and send by its transfer time-out. Both start from the process-wide
// setting in seconds (SetDefaultTimeouts); a client may set its own in
// milliseconds. A stream is used by one thread at a time.

#include <cstdint>

#include "streams/NStream.h"
#include "streams/net/NSocketPlatform.h"

class NNetEntity {
public:
    int32_t resolved = 0;  // 1 once an address is stored or a name resolved
    NString name;          // official name of the last look-up, or the machine's own name
    uint32_t address = 0;  // IPv4, network byte order
    uint16_t port = 0;     // host byte order (used by a client's server entity)

    // Forward look-up: stores the first address and the official name.
    // Throws "Could not resolve network name \"{0}\"." with the name given;
    // an empty name, or one holding characters below 33 or 127, is refused
    // that way without asking the system.
    void ResolveName(const NString& hostName);
    // Stores the address; the name comes from a reverse look-up (empty when
    // none is found). Never throws for the look-up.
    void SetAddress(uint32_t networkAddress);
    // The machine's own name, looked up. Only informational: nothing is
    // thrown (a connection never depends on it); when the system gives no
    // name the entity is left as it was, and when the name does not resolve
    // the entity holds that name and keeps its address and resolved flag.
    void ResolveLocalHost();
    // The address in dotted decimal, first octet first ("127.0.0.1").
    NString AddressText() const;

    // The address of a numeric text: one to four parts joined by ".", each
    // decimal, octal (leading 0) or hexadecimal ("0x"), the last filling the
    // bytes left; false for anything else (then the text is a host name),
    // the all-ones address 255.255.255.255 included.
    static bool ParseDottedAddress(const NString& text, uint32_t& networkAddress);
};

class NSocketStream : public NStream, public NNetEntity {
public:
    NSocketStream() = default;
    // Closes the socket. Also known as DestroySocketClient.
    ~NSocketStream() override;

    // Closes the socket if there is one; the stream has none afterwards.
    void Close() noexcept;
    // Throws "The network socket stream has not been initialized." without a socket.
    void CheckInitialized() const;
    bool HasSocket() const noexcept { return socket_ != NSocketPlatform::InvalidHandle; }

    // Sends all bytes or throws: "Could not write to socket stream." without
    // a socket, "All data were not sent before target disconnected." when the
    // peer went before any byte left, "Not all data have been sent." when
    // only part did (a send time-out counts as the peer gone).
    void Write(const void* data, int32_t length) override;
    // Receives until length bytes arrived or the connection ended: fewer
    // bytes only at the end of the connection; -1 when the connection ended
    // before any byte; 0 for a length of 0. Throws "The network socket stream
    // has not been initialized." without a socket and "Timed out waiting for
    // data from the network." when the transfer time-out passes (so a cut-off
    // reply is never taken for a complete one).
    int32_t Read(void* buffer, int32_t length) override;
    // Always true.
    bool IsOpen() override { return true; }

protected:
    // Takes the socket, closing the one held before at once.
    void ReplaceSocket(NSocketPlatform::Handle socket) noexcept;
    NSocketPlatform::Handle Socket() const noexcept { return socket_; }

private:
    NSocketPlatform::Handle socket_ = NSocketPlatform::InvalidHandle;
};

class NTCPClient : public NSocketStream {
public:
    NNetEntity server;

    NTCPClient();

    // The process-wide time-outs new clients take, in seconds (values below
    // 1 become 1). Defaults: 20 s to connect, 30 s for each transfer.
    static void SetDefaultTimeouts(int32_t connectSeconds, int32_t transferSeconds) noexcept;
    // The same in milliseconds (values below 1 become 1), for callers that
    // need shorter bounds than a second (tests).
    static void SetDefaultTimeoutsMilliseconds(int32_t connectMs, int32_t transferMs) noexcept;
    // This client's own time-outs in milliseconds (values below 1 become 1);
    // they apply from the next socket on (CreateSocket).
    void SetTimeoutsMilliseconds(int32_t connectMs, int32_t transferMs) noexcept;
    int32_t ConnectTimeoutMilliseconds() const noexcept { return connectMs_; }
    int32_t TransferTimeoutMilliseconds() const noexcept { return transferMs_; }

    // A new TCP socket (the previous one is closed at once), bounded by the
    // transfer time-out; then the local machine is looked up (informational).
    // Throws "Could not retrieve TCP protocol info." when the protocol
    // database has no "tcp", "Could not create TCP socket." when the socket
    // cannot be made.
    void CreateSocket();
    // Connects the socket to the server entity's address and port (a port
    // of 0 keeps the stored one) within the connect time-out. Throws "Could
    // not connect to a TCP server (host {0}, port {1}, code {2})." with the
    // dotted address, the port and -1.
    void ConnectSocket(uint16_t port);
    // CreateSocket, then the host (a dotted address is stored as it is, a
    // name is resolved) into the server entity, then ConnectSocket(port).
    void Connect(const NString& host, uint16_t port);

private:
    int32_t connectMs_;
    int32_t transferMs_;
};

// Throws NException with code 512 and the translated message, {0} filled
// with argument when given.
[[noreturn]] void NThrowSocketFailure(const char* message, const NString* argument = nullptr);
