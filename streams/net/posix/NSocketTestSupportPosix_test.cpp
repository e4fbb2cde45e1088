#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>

#include "streams/net/NSocketTestSupport.h"

namespace NSocketTestSupport {

bool Listen(Listener& listener) {
    const NSocketPlatform::Handle s = NSocketPlatform::OpenTCP();
    if (s == NSocketPlatform::InvalidHandle) return false;
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = LoopbackAddress();
    socklen_t length = sizeof a;
    if (bind(static_cast<int>(s), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(static_cast<int>(s), 8) != 0 ||
        getsockname(static_cast<int>(s), reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        NSocketPlatform::Close(s);
        return false;
    }
    listener.handle = s;
    listener.port = ntohs(a.sin_port);
    return true;
}

NSocketPlatform::Handle Accept(const Listener& listener, int32_t timeoutMs) {
    pollfd p{static_cast<int>(listener.handle), POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return NSocketPlatform::InvalidHandle;
    const int s = accept(static_cast<int>(listener.handle), nullptr, nullptr);
    return s < 0 ? NSocketPlatform::InvalidHandle : s;
}

}  // namespace NSocketTestSupport
