#include "editor/modulators/NTargetShapeCopy.h"

#include <utility>

#include "plugin/modulation/NParameterToEdit.h"

NTargetShapeWriter::NTargetShapeWriter(const NEnvelope& shape) : shape_(shape) { computer_.BuildSegments(shape_); }

void NTargetShapeWriter::Install(NParameterToEdit& target) noexcept {
    std::swap(target.shape, shape_);
    std::swap(target.shapeComputer, computer_);
}
