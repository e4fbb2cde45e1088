#pragma once
// Test servers of the socket and HTTP tests: listening sockets on 127.0.0.1
// at ports the system chooses (posix/NSocketTestSupportPosix_test.cpp,
// win32/NSocketTestSupportWin32_test.cpp), and a scripted server thread that
// records every request's raw bytes and answers with canned bytes. Every wait
// is bounded. Test code only.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/NException.h"
#include "core/containers/NDataBlock.h"
#include "core/text/NString.h"
#include "core/text/NUnicode.h"
#include "streams/net/NSocketPlatform.h"

namespace NSocketTestSupport {

// The UTF-8 bytes of a text, and a text from UTF-8 bytes.
inline std::string Text(const NString& s) {
    NDataBlockHolder utf8 = s.ToUTF8(false);
    return utf8->size > 0 ? std::string(reinterpret_cast<const char*>(utf8->data), static_cast<size_t>(utf8->size))
                          : std::string();
}
inline NString FromUTF8(const std::string& s) {
    std::u16string units(s.size(), u'\0');
    const int32_t n =
        NUnicode::DecodeUTF8(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(s.size()), units.data());
    return NString(units.data(), n);
}

// The message of the NException thrown by body ("" when none is thrown);
// its code into code when given.
template <class F>
std::string FailureOf(F&& body, int32_t* code = nullptr) {
    try {
        body();
    } catch (const NException& e) {
        if (code != nullptr) *code = e.Code();
        return Text(e.Message());
    }
    return std::string();
}

// The bound for every wait of a test server.
inline constexpr int32_t WaitMs = 5000;

// A socket listening on 127.0.0.1 at a port the system chose.
struct Listener {
    NSocketPlatform::Handle handle = NSocketPlatform::InvalidHandle;
    uint16_t port = 0;
};
// Opens a listener; false when the system refuses.
bool Listen(Listener& listener);
// The next connection, or InvalidHandle when none came within timeoutMs.
NSocketPlatform::Handle Accept(const Listener& listener, int32_t timeoutMs);

// 127.0.0.1 in network byte order.
inline uint32_t LoopbackAddress() {
    const uint8_t b[4] = {127, 0, 0, 1};
    uint32_t a;
    std::memcpy(&a, b, 4);
    return a;
}

// Reads one HTTP request: up to the empty line, then Content-Length bytes of
// body when the header names one. Stops at the end of the connection, a
// time-out or 64 KiB.
inline std::string ReadRequest(NSocketPlatform::Handle s) {
    std::string in;
    size_t headerEnd = std::string::npos;
    size_t wanted = 0;
    char buffer[1024];
    while (in.size() < 65536) {
        if (headerEnd != std::string::npos && in.size() >= headerEnd + wanted) break;
        NSocketPlatform::Outcome outcome;
        const int32_t r = NSocketPlatform::Receive(s, buffer, sizeof buffer, outcome);
        if (r <= 0) break;
        in.append(buffer, static_cast<size_t>(r));
        if (headerEnd == std::string::npos) {
            size_t lf = in.find("\n\n"), crlf = in.find("\r\n\r\n");
            if (lf != std::string::npos) headerEnd = lf + 2;
            if (crlf != std::string::npos && crlf + 4 < headerEnd) headerEnd = crlf + 4;
            if (headerEnd != std::string::npos) {
                const size_t at = in.find("Content-Length: ");
                if (at != std::string::npos && at < headerEnd) wanted = std::stoul(in.substr(at + 16));
            }
        }
    }
    return in;
}

inline void SendAll(NSocketPlatform::Handle s, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        NSocketPlatform::Outcome outcome;
        const int32_t r =
            NSocketPlatform::Send(s, bytes.data() + sent, static_cast<int32_t>(bytes.size() - sent), outcome);
        if (r <= 0) return;
        sent += static_cast<size_t>(r);
    }
}

// One server thread on 127.0.0.1: for each reply in order it accepts one
// connection, records the request and sends the reply, then closes. A reply
// marked hang is never sent: the connection stays open until the server ends.
class ScriptedServer {
public:
    struct Reply {
        std::string bytes;
        bool hang = false;
        bool readRequest = true;
    };

    explicit ScriptedServer(std::vector<Reply> replies) : replies_(std::move(replies)) {
        ok_ = Listen(listener_);
        if (ok_) thread_ = std::thread([this] { Run(); });
    }
    ~ScriptedServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        NSocketPlatform::Close(listener_.handle);
    }

    bool Ok() const { return ok_; }
    uint16_t Port() const { return listener_.port; }
    // The requests received so far, in order.
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // Waits (bounded) until count requests were recorded.
    std::vector<std::string> WaitForRequests(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(WaitMs), [&] { return requests_.size() >= count; });
        return requests_;
    }

private:
    void Run() {
        for (const Reply& reply : replies_) {
            // Accepts in short slices, so that a server nobody calls ends with the test.
            NSocketPlatform::Handle s = NSocketPlatform::InvalidHandle;
            for (int32_t waited = 0; s == NSocketPlatform::InvalidHandle && waited < WaitMs; waited += 50) {
                if (Ending()) return;
                s = Accept(listener_, 50);
            }
            if (s == NSocketPlatform::InvalidHandle) return;
            NSocketPlatform::SetTimeouts(s, WaitMs, WaitMs);
            std::string request = reply.readRequest ? ReadRequest(s) : std::string();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(std::move(request));
            }
            wake_.notify_all();
            if (reply.hang) {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait_for(lock, std::chrono::milliseconds(WaitMs), [&] { return ending_; });
            } else {
                SendAll(s, reply.bytes);
            }
            NSocketPlatform::Close(s);
        }
    }

    bool Ending() {
        std::lock_guard<std::mutex> lock(mutex_);
        return ending_;
    }

    std::vector<Reply> replies_;
    Listener listener_;
    bool ok_ = false;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> requests_;
    bool ending_ = false;
};

}  // namespace NSocketTestSupport
