#pragma once
// The user-drawn attack and release curves of a modulator's level follower: two envelopes over the
// level difference (0 .. 4 after a reset) whose value is the follower's speed factor, 1 (100 %) at
// every difference after a reset. The follower reads them in its custom modes through the computers
// built here. Copies are deep: each copy owns its points.
//
// Threads: the points are edited on the GUI thread under the owner's processing lock, and the
// computers are rebuilt under it (the follower's set-up); the audio thread evaluates the computers.

#include <cstdint>

#include "audio/dynamics/NDynamicsProcessorFollower.h"
#include "shapes/NEnvelope.h"
#include "shapes/NEnvelopeComputer.h"

class NXMLItem;

class NDetectorCurves final : public NDynamicsCustomShapes {
public:
    // A curve read from outside keeps at most this many points: every point is a segment the audio
    // thread may walk past when the level difference jumps.
    static constexpr int32_t MaxPoints = 1024;

    NEnvelope attack{0.0, 1.0, 0.0, 1.0};
    NEnvelope release{0.0, 1.0, 0.0, 1.0};

    NDetectorCurves() { ResetCurves(); }
    NDetectorCurves(const NDetectorCurves&) = default;
    NDetectorCurves& operator=(const NDetectorCurves&) = default;
    ~NDetectorCurves() = default;

    // Each curve loses its points, takes the range 0 .. 4 and becomes the straight line at level 1.
    void ResetCurves();

    // The curve of a stage (NDynamicsCustomShapes::AttackShape or ReleaseShape).
    NEnvelope& Curve(int32_t stage) noexcept { return stage == ReleaseShape ? release : attack; }

    // Reads one curve from item (the envelope's own form) into result, which takes the curve's ranges:
    // values are limited to the ranges as every envelope's are, and a curve with more than MaxPoints
    // points keeps its first MaxPoints. The curves themselves are left alone, so that the caller can
    // put the result in place under its lock.
    void ReadCurve(int32_t stage, NXMLItem& item, NEnvelope& result) const;
    // Writes one curve into item (the envelope's own form).
    void WriteCurve(int32_t stage, NXMLItem& item);

    void BuildShape(int32_t stage) override;
    double ShapeAt(int32_t stage, double d) noexcept override;
    void ResetShapes() override { ResetCurves(); }

    // The curves as functions of the difference, rebuilt by BuildShape (the follower's set-up).
    NEnvelopeComputer attackShapeComputer, releaseShapeComputer;
};
