#pragma once
// NABCDEditor: the small modal window in which the user blends the preset slots A to D by dragging one
// point in a square (A top left, B top right, C bottom left, D bottom right). Every move of the point
// writes the blend into the plug-in at once (NABCDMorph); the window only reports OK (modal result 1)
// or not, and whoever showed it keeps or undoes the result.
//
// GUI thread only.

#include <cstdint>
#include <memory>

#include "editor/morph/NABCDMorph.h"
#include "gui/control/NControl.h"

class NAudioEffectPluginToAudioPluginAdapter;

// Also known as NOrvendelAudioEffectPlugin::ABCDEditor.
class NABCDEditor : public NWindow {
public:
    // The square: paints the corners and the point and lets the mouse place and drag it. It is a child that
    // fills the window above the OK/Cancel row rather than the window itself: the row lies inside the
    // window's client area, so a square drawn over all of it would put the corners C and D and the bottom
    // of the drag area under the buttons, where they can be neither seen nor reached.
    class Square : public NControl {
    public:
        Square(NControl* parent, NABCDEditor& editor);
        void Paint(NDrawer& drawer) override;
        int32_t OnEvent(NSystemEvent* event) override;
        int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;

        // The point's centre in control coordinates.
        int32_t PointX() const noexcept;
        int32_t PointY() const noexcept;

    private:
        int32_t DragWidth() const noexcept { return clientRect.right - clientRect.left - 15; }
        int32_t DragHeight() const noexcept { return clientRect.bottom - clientRect.top - 15; }
        bool InPointBox(int32_t x, int32_t y) const noexcept;
        // Moves the point's centre to (x, y), clamped to the square, and applies the blend.
        void MovePointTo(int32_t x, int32_t y);

        NABCDEditor& editor_;
    };

    // A window owned by the plug-in's editor window; reads the four corners' settings (see NABCDMorph,
    // whose NException it passes on) and starts at the corner of the current slot (0..3), or in the
    // centre for any other slot.
    NABCDEditor(NControl* owner, NAudioEffectPluginToAudioPluginAdapter& plugin,
                const NXMLItem* const (&corners)[NABCDMorph::Corners], int32_t currentSlot);

    // Moves and releases that the square did not see while the point is dragged.
    int32_t OnEvent(NSystemEvent* event) override;

    // Writes the blend at the current position into the plug-in.
    void ApplyMorph() { morph_.Apply(x, y); }
    NABCDMorph& Morph() noexcept { return morph_; }

    // The position: x from A/C (0) to B/D (1), y from A/B (0) to C/D (1).
    double x = 0.5;
    double y = 0.5;
    bool dragging = false;
    // The pointer's offset from the point's centre when the drag began.
    int32_t grabX = 0;
    int32_t grabY = 0;
    Square* square = nullptr;  // owned by the window
    NOkCancelButtons buttons;

private:
    NABCDMorph morph_;
};
