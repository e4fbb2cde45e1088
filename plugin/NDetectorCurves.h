#pragma once
// The user-drawn attack and release curves of a modulator's level follower: two envelopes over the
// level difference (0 .. 4 after a reset) whose value is the follower's speed factor, 1 (100 %) at
// every difference after a reset. Copies are deep: each copy owns its points.
//
// Threads: edited on the GUI thread under the owner's processing lock, read by the follower's set-up.

#include "editors/NEnvelope.h"

struct NDetectorCurves {
    NEnvelope attack{0.0, 1.0, 0.0, 1.0};
    NEnvelope release{0.0, 1.0, 0.0, 1.0};

    NDetectorCurves() { ResetCurves(); }

    // Each curve loses its points, takes the range 0 .. 4 and becomes the straight line at level 1.
    void ResetCurves();
};
