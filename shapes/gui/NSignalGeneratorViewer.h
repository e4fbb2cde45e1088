#pragma once
// NSignalGeneratorViewer: the picture of one cycle of a signal generator's wave table (a curve over a
// translucent area reaching from the centre line) and a handle on the generator's phase: a horizontal drag
// rotates the wave, a double click puts the phase back to 0, the wheel nudges it. Every phase change fires
// the control's change notification; the owner recomputes the table.
//
// Threads: GUI thread. Painting holds the generator's lock while it reads the table, so it never shows a
// half-built one; the phase is written without it.

#include <cstdint>

#include "shapes/NSignalGeneratorHolder.h"
#include "gui/control/NControl.h"

class NSignalGeneratorViewer : public NControl {
public:
    // Shows the holder's generator (a holder by reference: the viewer never edits a copy). phase: the
    // generator's phase (-1..1), or null for a viewer that ignores the mouse.
    NSignalGeneratorViewer(NControl* parent, const NString& id, const NSignalGeneratorHolder& generator, double* phase);

    // Width 1, height 92 scaled by the style.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    int32_t GetGrowDirections() override { return 3; }
    void Paint(NDrawer& drawer) override;
    int32_t OnEvent(NSystemEvent* event) override;
    // "hollow" while dragging, "arrowlr" with a phase, else the base choice.
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;

    // The viewer's own generator lives in the holder (its own value, destroyed with the viewer). The signal-shape
    // editor hands a holder by reference, so the preview draws the edited generator: drawing a copy of its own
    // would show a stale shape after every edit.
    NSignalGeneratorHolder generator;
    int32_t dragX = 0;  // control coordinates the next drag step is measured from
    int32_t dragY = 0;
    double* phase = nullptr;
    bool dragging = false;

private:
    // Adds delta to the phase, clamped to -1..1, and fires the change notification.
    void MovePhase(double delta);
};
