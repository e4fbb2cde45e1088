#pragma once
// NADSR: the delay-attack-hold-decay-sustain-release envelope, kept as times,
// a sustain level and three curvatures (or, in custom shape mode, as two drawn
// envelopes) and turned into an ordinary envelope and its segments.
//
// Threads: the owner's lock (when set) is taken around every rebuild; the
// audio thread evaluates the computer only while nobody rebuilds it.

#include "editors/NEnvelope.h"
#include "editors/NEnvelopeComputer.h"

class NSynchronizer;

class NADSR {
public:
    // Settings (times in seconds, levels 0 to 1).
    double delay = 0.0;
    double attack = 0.01;
    double hold = 0.0;
    double decay = 0.01;
    double release = 0.05;
    double sustain = 0.5;
    double smoothing = 0.0;
    double attackShape = 0.0;
    double decayShape = 0.0;
    double releaseShape = 0.0;
    // Envelope positions per second; set by the owner, never stored.
    double timeScale = 44100.0;
    // Stage ends derived by RebuildEnvelope: delay, attack, hold, decay, sustain step, release.
    double stagePositions[6] = {0, 0, 0, 0, 0, 0};
    NEnvelope envelope;
    NEnvelopeComputer computer;
    bool customShape = false;
    NEnvelope attackEnvelope;
    NEnvelope releaseEnvelope;
    // The owner's lock, taken around every rebuild; may be null.
    NSynchronizer* lock = nullptr;

    // Default settings and the default drawn envelopes; the envelope is empty until the first rebuild.
    NADSR();

    // Recomputes the stage positions, the envelope and its segments from the
    // settings. A lock that cannot be taken throws "Could not acquire mutex."
    // and leaves everything as it was.
    void RebuildEnvelope();
    // Saves or loads the settings on the storage's item; rebuilds after loading.
    void Store(const NStorage& storage);
};
