#include "plugin/processing/NDetectorCurves.h"

#include "streams/xml/NXMLItem.h"

void NDetectorCurves::ResetCurves() {
    for (NEnvelope* curve : {&attack, &release}) {
        curve->points.Clear();
        curve->MinX = 0.0;
        curve->MaxX = 4.0;
        curve->AddRampPoints(1.0, 1.0);
    }
}

void NDetectorCurves::ReadCurve(int32_t stage, NXMLItem& item, NEnvelope& result) const {
    const NEnvelope& curve = stage == ReleaseShape ? release : attack;
    result.points.Clear();
    result.MinX = curve.MinX;
    result.MaxX = curve.MaxX;
    result.MinY = curve.MinY;
    result.MaxY = curve.MaxY;
    NEnvelopeGraphBase::LoadFromXML(result, NStorage{false, &item});
    // Normalising may have reordered the points: the first ones along X stay.
    while (result.points.Count() > MaxPoints) result.points.RemoveAndFreeAt(result.points.Count() - 1);
}

void NDetectorCurves::WriteCurve(int32_t stage, NXMLItem& item) {
    NEnvelopeGraphBase::LoadFromXML(Curve(stage), NStorage{true, &item});
}

void NDetectorCurves::BuildShape(int32_t stage) {
    (stage == ReleaseShape ? releaseShapeComputer : attackShapeComputer).BuildSegments(Curve(stage));
}

double NDetectorCurves::ShapeAt(int32_t stage, double d) noexcept {
    NEnvelopeComputer& computer = stage == ReleaseShape ? releaseShapeComputer : attackShapeComputer;
    computer.SeekBackTo(d);
    return computer.ComputeAt(d);
}
