// Envelopes and ADSR settings from any XML: what loads is normalised (points in range and in
// order), and the envelope computer built from it gives finite values everywhere.

#include <cmath>

#include "shapes/NADSR.h"
#include "shapes/NEnvelope.h"
#include "shapes/NEnvelopeComputer.h"
#include "fuzz/FuzzSupport.h"

namespace {

void CheckEnvelope(const NEnvelope& envelope) {
    const NEnvelopePointList& points = envelope.points;
    for (int32_t i = 0; i < points.Count(); ++i) {
        FuzzSupport::Check(std::isfinite(points[i].x) && std::isfinite(points[i].y), "a point is not finite");
        if (i > 0) FuzzSupport::Check(points[i - 1].x <= points[i].x, "points out of order");
    }
    NEnvelopeComputer computer;
    computer.BuildSegments(envelope);
    for (int32_t k = 0; k <= 64; ++k) {
        const double x = envelope.MinX + (envelope.MaxX - envelope.MinX) * k / 64.0;
        FuzzSupport::Check(std::isfinite(computer.ComputeAt(x)), "the envelope gives no finite value");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return -1;
    NXMLItem item;
    if (!FuzzSupport::LoadDocument(item, data, size)) return 0;
    const NStorage loading{false, &item};

    NEnvelope envelope;
    if (FuzzSupport::Refusable([&] { NEnvelopeGraphBase::LoadFromXML(envelope, loading); })) CheckEnvelope(envelope);

    NADSR adsr;
    if (FuzzSupport::Refusable([&] { adsr.Store(loading); })) {
        CheckEnvelope(adsr.envelope);
        for (double p : adsr.stagePositions) FuzzSupport::Check(std::isfinite(p), "an ADSR stage is not finite");
    }
    return 0;
}
