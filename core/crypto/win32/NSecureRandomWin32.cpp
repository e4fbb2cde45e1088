#include "core/NException.h"
#include "core/crypto/NSecureRandom.h"

// The system-preferred generator of the CNG library (bcrypt.dll).
extern "C" __declspec(dllimport) long __stdcall BCryptGenRandom(void* algorithm, unsigned char* buffer,
                                                                unsigned long length, unsigned long flags);

namespace {
constexpr unsigned long UseSystemPreferredGenerator = 0x00000002;
}

void NSecureRandomFill(void* buffer, int32_t length) {
    if (length <= 0) return;
    if (BCryptGenRandom(nullptr, static_cast<unsigned char*>(buffer), static_cast<unsigned long>(length),
                        UseSystemPreferredGenerator) < 0)
        NThrowGeneral(TranslateText("Could not obtain random data from the system."));
}
