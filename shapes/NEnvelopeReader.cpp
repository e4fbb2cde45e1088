#include "shapes/NEnvelopeReader.h"

#include <utility>

void NEnvelopeReader::Prepare() {
    if (room_.points.Count() == count_) return;
    room_.points.Clear();
    for (int32_t i = 0; i < count_; ++i) room_.points.Add(NEnvelopePoint());
}

bool NEnvelopeReader::Read(const NEnvelope& envelope) noexcept {
    count_ = envelope.points.Count();
    return room_.AssignInPlace(envelope);
}

void NEnvelopeReader::MoveTo(NEnvelope& shown) noexcept {
    shown = std::move(room_);
    room_ = NEnvelope();
}
