// Listening sockets of the tests, from the documented forms of the three
// Windows Sockets calls they need beyond the library's own.
#include <cstdint>
#include <cstring>

#include "streams/net/NSocketTestSupport.h"

namespace {
struct SocketAddressV4 {
    uint16_t family;
    uint16_t port;
    uint32_t address;
    uint8_t zero[8];
};
struct SocketSet {
    unsigned int count;
    uintptr_t sockets[64];
};
struct TimeValue {
    long seconds;
    long microseconds;
};
}  // namespace

extern "C" {
int __stdcall bind(uintptr_t s, const void* address, int length);
int __stdcall listen(uintptr_t s, int backlog);
int __stdcall getsockname(uintptr_t s, void* address, int* length);
uintptr_t __stdcall accept(uintptr_t s, void* address, int* length);
int __stdcall select(int ignored, SocketSet* read, SocketSet* write, SocketSet* except, const TimeValue* timeout);
}

namespace NSocketTestSupport {

bool Listen(Listener& listener) {
    const NSocketPlatform::Handle s = NSocketPlatform::OpenTCP();
    if (s == NSocketPlatform::InvalidHandle) return false;
    SocketAddressV4 a;
    std::memset(&a, 0, sizeof a);
    a.family = 2;
    a.address = LoopbackAddress();
    int length = sizeof a;
    const uintptr_t h = static_cast<uintptr_t>(s);
    if (bind(h, &a, sizeof a) != 0 || listen(h, 8) != 0 || getsockname(h, &a, &length) != 0) {
        NSocketPlatform::Close(s);
        return false;
    }
    listener.handle = s;
    listener.port = static_cast<uint16_t>((a.port >> 8) | (a.port << 8));
    return true;
}

NSocketPlatform::Handle Accept(const Listener& listener, int32_t timeoutMs) {
    const uintptr_t h = static_cast<uintptr_t>(listener.handle);
    SocketSet readable{1, {h}};
    const TimeValue t{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (select(0, &readable, nullptr, nullptr, &t) != 1) return NSocketPlatform::InvalidHandle;
    const uintptr_t s = accept(h, nullptr, nullptr);
    return s == ~static_cast<uintptr_t>(0) ? NSocketPlatform::InvalidHandle : static_cast<NSocketPlatform::Handle>(s);
}

}  // namespace NSocketTestSupport
