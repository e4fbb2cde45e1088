#pragma once
// The editors' copies of a modulation target's shape, made around the lock the audio path takes every block
// (the modulators' or the multiparameters'): what needs memory is done before the lock, under it only
// point values are copied (NEnvelopeReader) or whole storages exchanged, and what goes is freed after it.

#include <cstdint>

#include "shapes/NEnvelope.h"
#include "shapes/NEnvelopeReader.h"
#include "shapes/NEnvelopeComputer.h"

class NParameterToEdit;

// Writes an editor's copy into a target: the new shape and its evaluator are built when the writer is made,
// and the target takes them by exchange.
class NTargetShapeWriter {
public:
    // Outside the lock: a copy of shape and its evaluator (throws for a point type the evaluator does not
    // know; nothing is changed then).
    explicit NTargetShapeWriter(const NEnvelope& shape);
    // Under the lock: the target's shape and evaluator become the new ones; the old ones stay in the writer and
    // are freed with it, after the lock.
    void Install(NParameterToEdit& target) noexcept;

private:
    NEnvelope shape_;
    NEnvelopeComputer computer_;
};
