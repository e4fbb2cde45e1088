#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "core/NException.h"
#include "core/crypto/NSecureRandom.h"

namespace {

// The device, for kernels without the getrandom call.
bool FillFromDevice(unsigned char* bytes, size_t length) {
    int file = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    while (length > 0) {
        ssize_t n = read(file, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    close(file);
    return length == 0;
}

}  // namespace

void NSecureRandomFill(void* buffer, int32_t length) {
    if (length <= 0) return;
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    size_t left = static_cast<size_t>(length);
    while (left > 0) {
        ssize_t n = getrandom(bytes, left, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (errno == ENOSYS && FillFromDevice(bytes, left)) return;
            NThrowGeneral(TranslateText("Could not obtain random data from the system."));
        }
        bytes += n;
        left -= static_cast<size_t>(n);
    }
}
