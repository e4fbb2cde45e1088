#include "gui/offscreen/NOffscreenMemory.h"

#include <fcntl.h>
#include <unistd.h>

// The kernel reads the bytes for a write into a pipe of our own: an address it cannot read fails the write
// with EFAULT instead of faulting the process.
bool NOffscreenCopyIfReadable(const void* address, void* out, size_t size) noexcept {
    if (address == nullptr || out == nullptr || size == 0 || size > 4096) return false;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    const ssize_t written = write(ends[1], address, size);
    const bool copied = written == static_cast<ssize_t>(size) && read(ends[0], out, size) == static_cast<ssize_t>(size);
    close(ends[0]);
    close(ends[1]);
    return copied;
}
