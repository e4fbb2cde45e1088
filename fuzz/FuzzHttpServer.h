#pragma once
// An HTTP server on 127.0.0.1 for the harnesses of replies: each connection's request is read (up to the
// empty line, then the body its Content-Length names), answered with the bytes the current answer gives
// for the request's path, and closed, each connection on a thread of its own (a client may open one
// before it has finished with another); the answer may be changed between inputs. POSIX sockets: the
// harnesses run on Linux only.
//
// A harness calls Finish before each input returns: every connection its client made is then taken,
// answered and its thread joined, so that nothing of the server runs on into the next input, and what an
// input allocated is freed before the leak check looks (a thread still answering would be counted as
// the input's leak, and would take the next input's answer).
//
// The destructor stops accepting and waits for the connections under way (each ends within its socket
// time-outs), so a harness that keeps its server in a static object has no thread of the server left
// when the process ends, and a leak reported then is the product's. Keep it in a function's static
// object, not behind a pointer that is never deleted.

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "fuzz/FuzzSupport.h"

class FuzzHttpServer {
public:
    using Answer = std::function<std::string(const std::string& path)>;

    FuzzHttpServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        // Not blocking: the serving thread and Finish both take what is waiting, and neither may block
        // on a connection the other took first.
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0 ||
            fcntl(listener_, F_SETFL, fcntl(listener_, F_GETFL) | O_NONBLOCK) != 0)
            FuzzSupport::Fail("no listening socket");
        port = ntohs(a.sin_port);
        server_ = std::thread([this] { Serve(); });
    }
    ~FuzzHttpServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        // Wakes the serving thread's wait, which then sees the stop.
        shutdown(listener_, SHUT_RDWR);
        if (server_.joinable()) server_.join();
        close(listener_);
        for (Responder& r : responders_) r.thread.join();
    }
    FuzzHttpServer(const FuzzHttpServer&) = delete;
    FuzzHttpServer& operator=(const FuzzHttpServer&) = delete;

    void SetAnswer(Answer answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = std::move(answer);
    }

    // Takes every connection waiting at the listener, waits until each connection taken has been answered
    // and joins its thread. Called by the harness's thread once its client is done: every connection the
    // client made is then at the listener or taken already.
    void Finish() {
        std::list<Responder> ended;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            for (;;) {
                AcceptWaiting();
                answered_.wait(lock, [this] { return answering_ == 0; });
                pollfd waiting{listener_, POLLIN, 0};
                if (poll(&waiting, 1, 0) <= 0 || (waiting.revents & POLLIN) == 0) break;
            }
            ended.splice(ended.end(), responders_);
        }
        for (Responder& r : ended) r.thread.join();
    }

    uint16_t port = 0;

private:
    // A connection's thread and whether it has answered; under the lock.
    struct Responder {
        std::thread thread;
        bool done = false;
    };

    void Serve() {
        for (;;) {
            pollfd waiting{listener_, POLLIN, 0};
            poll(&waiting, 1, -1);
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
            for (auto r = responders_.begin(); r != responders_.end();) {
                if (!r->done) {
                    ++r;
                    continue;
                }
                r->thread.join();
                r = responders_.erase(r);
            }
            AcceptWaiting();
        }
    }

    // Under the lock: a thread for each connection waiting at the listener.
    void AcceptWaiting() {
        for (;;) {
            const int s = accept(listener_, nullptr, nullptr);
            if (s < 0) return;
            ++answering_;
            responders_.emplace_back();
            Responder* responder = &responders_.back();
            responder->thread = std::thread([this, s, responder] {
                Respond(s);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    responder->done = true;
                    --answering_;
                }
                answered_.notify_all();
            });
        }
    }

    void Respond(int s) {
        timeval wait{2, 0};
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        const std::string request = ReadRequest(s);
        const size_t start = request.find(' ') + 1;
        const size_t end = request.find(' ', start);
        const std::string path = start > 0 && end != std::string::npos ? request.substr(start, end - start) : "";
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (answer_) reply = answer_(path);
        }
        for (size_t done = 0; done < reply.size();) {
            const ssize_t n = send(s, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(s);
    }

    // Up to the empty line (after LF LF or CR LF CR LF), then the body its Content-Length names.
    static std::string ReadRequest(int s) {
        std::string in;
        size_t headerEnd = std::string::npos, wanted = 0;
        char buffer[4096];
        while (in.size() < 65536) {
            if (headerEnd != std::string::npos && in.size() >= headerEnd + wanted) break;
            const ssize_t n = recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            in.append(buffer, static_cast<size_t>(n));
            if (headerEnd != std::string::npos) continue;
            const size_t lf = in.find("\n\n"), crlf = in.find("\r\n\r\n");
            if (lf != std::string::npos) headerEnd = lf + 2;
            if (crlf != std::string::npos && crlf + 4 < headerEnd) headerEnd = crlf + 4;
            const size_t field = in.find("Content-Length: ");
            if (headerEnd != std::string::npos && field != std::string::npos && field < headerEnd)
                wanted = std::strtoul(in.c_str() + field + 16, nullptr, 10);
        }
        return in;
    }

    int listener_ = -1;
    std::thread server_;
    std::list<Responder> responders_;
    std::mutex mutex_;
    std::condition_variable answered_;
    int32_t answering_ = 0;
    bool stopping_ = false;
    Answer answer_;
};
