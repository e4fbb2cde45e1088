#include "core/NAssert.h"

#include <cstdio>
#include <cstdlib>

void NAssertionFailed(const char* condition, const char* message, const char* file, int line) noexcept {
    std::fprintf(stderr, "%s:%d: contract broken: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}
