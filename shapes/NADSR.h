#pragma once
// NADSR: the delay-attack-hold-decay-sustain-release envelope, kept as times,
// a sustain level and three curvatures (or, in custom shape mode, as two drawn
// envelopes) and turned into an ordinary envelope and its segments.
//
// Threads: the owner's lock (when set) is taken around every rebuild; the
// audio thread evaluates the computer only while nobody rebuilds it.

#include "shapes/NEnvelope.h"
#include "shapes/NEnvelopeComputer.h"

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
    // Takes over the eleven settings (the times, sustain, smoothing, the three shapes and the time scale) of
    // another ADSR; the envelope is stale until the next rebuild.
    void CopySettingsFrom(const NADSR& other) noexcept;
    // Exchanges everything a load sets (the settings, the drawn envelopes, the built envelope and its
    // segments) with other, an ADSR loaded aside with this one's time scale; under the lock, allocation-free.
    // The time scale and the lock stay; built with another time scale, the envelope is built again.
    void TakeLoaded(NADSR& other);

    // Stepping a running envelope over the stage positions (samples). The
    // state is a position and a hold count; the owner keeps it (1e50 and
    // 1e50 for an envelope that has ended). Run while nobody rebuilds.
    //
    // The level at the position; then the position moves: inside the
    // sustain section it stays while the hold count lasts (one unit per
    // call) and jumps to the release start once the count is below 1;
    // elsewhere it advances by step.
    double Advance(double& position, double& holdCount, double step) noexcept;
    // A new note. Before the end of the hold section the envelope only holds
    // again; inside decay, sustain or release it continues from the attack
    // position of the same level; after the release it restarts at restart.
    // The hold count becomes 1e50 (held until released).
    void Retrigger(double& position, double& holdCount, double restart) noexcept;
    // The note ends: the hold count becomes 0, and a position held in the
    // sustain section moves to the release start at once.
    void Release(double& position, double& holdCount) noexcept;
    // The envelope's value at a position (positions run forward cheaply).
    double LevelAt(double position) noexcept;
};

// The ADSR an editor is handed: its own value or another ADSR it edits in place. A holder whose pointer
// refers to its own value gives the editor its settings (those of value when set is on); otherwise the
// pointed-to ADSR is edited and must outlive the editor.
struct NADSRHolder {
    NADSR value;  // destroyed with the holder; a pointed-to ADSR stays its owner's
    NADSR* pointer;
    bool set = false;

    // The holder's own default ADSR, not set.
    NADSRHolder() : pointer(&value) {}
    // Refers to edited (null: the own value).
    explicit NADSRHolder(NADSR* edited) : pointer(edited != nullptr ? edited : &value) {}
    NADSRHolder(const NADSRHolder&) = delete;
    NADSRHolder& operator=(const NADSRHolder&) = delete;

    bool RefersToSelf() const noexcept { return pointer == &value; }
};
