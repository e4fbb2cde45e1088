#pragma once
// A copy of an envelope that another thread may change, made around the lock that guards it (one the audio
// thread waits on): what needs memory is done before the lock, under it only point values are copied, and
// what goes is freed after it.

#include <cstdint>

#include "shapes/NEnvelope.h"

// Reads an envelope into a copy:
//     NEnvelopeReader reader;
//     for (;;) { reader.Prepare(); lock; if (!reader.Read(envelope)) continue; ...; break; }
//     reader.MoveTo(shown);
class NEnvelopeReader {
public:
    // Outside the lock: room for as many points as the last Read met (none at first).
    void Prepare();
    // Under the lock: copies the envelope into the room and answers true when the room fits it; otherwise
    // notes its size, copies nothing and answers false: release the lock, Prepare and read again.
    bool Read(const NEnvelope& envelope) noexcept;
    // After the lock: the copy becomes shown (whose previous points are freed here); the room is empty after.
    void MoveTo(NEnvelope& shown) noexcept;

private:
    NEnvelope room_;
    int32_t count_ = 0;
};
