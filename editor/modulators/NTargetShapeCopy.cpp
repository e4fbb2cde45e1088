#include "editor/modulators/NTargetShapeCopy.h"

#include <utility>

#include "plugin/modulation/NParameterToEdit.h"

void NTargetShapeReader::Prepare() {
    if (room_.points.Count() == count_) return;
    room_.points.Clear();
    for (int32_t i = 0; i < count_; ++i) room_.points.Add(NEnvelopePoint());
}

bool NTargetShapeReader::Read(const NEnvelope& shape) noexcept {
    count_ = shape.points.Count();
    return room_.AssignInPlace(shape);
}

void NTargetShapeReader::MoveTo(NEnvelope& shown) noexcept {
    shown = std::move(room_);
    room_ = NEnvelope();
}

NTargetShapeWriter::NTargetShapeWriter(const NEnvelope& shape) : shape_(shape) { computer_.BuildSegments(shape_); }

void NTargetShapeWriter::Install(NParameterToEdit& target) noexcept {
    std::swap(target.shape, shape_);
    std::swap(target.shapeComputer, computer_);
}
