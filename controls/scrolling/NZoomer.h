#pragma once
// NZoomer: moves and zooms a window (position, page size) over a continuous range [minimum, maximum], for
// example the visible part of a graph. The window shows on a child scroll bar "ScrollBar" working on the
// fixed integer scale 0..Scale; up to three icon buttons zoom in ("ZoomIn"), out ("ZoomOut") and to the
// whole range ("ZoomDefault"). Changes post the zoomer's change event and, when set, are written into the
// owner's two doubles (the window's start and end).
//
// The zoomer paints nothing itself. Every operation runs on the GUI thread under the window lock
// (exclusive; SaveState shared). The bar's change event and the buttons' clicks arrive through the GUI
// queue, after the operation that caused them has left the lock; Apply sets the bar's fields directly,
// so it never makes the bar report a change back.

#include <cstdint>

#include "gui/control/NControl.h"

class NButton;
class NScrollBar;

class NZoomer : public NControl {
public:
    // The scroll bar's range is 0..Scale.
    static constexpr int32_t Scale = 1073741823;
    // Bits of the full constructor's buttons argument.
    static constexpr uint8_t ZoomInButton = 1;
    static constexpr uint8_t ZoomOutButton = 2;
    static constexpr uint8_t ZoomDefaultButton = 4;
    // The standard icons of the buttons.
    static constexpr int32_t ZoomInIcon = 41;
    static constexpr int32_t ZoomOutIcon = 42;
    static constexpr int32_t ZoomDefaultIcon = 43;

    // The definition loader's form: range 0..1, position 0, page 1, minimum page 0.1, no outputs; the
    // scroll bar and the buttons come with LoadFromXML. Not a tab stop, type "empty", the style's default
    // size with no minimal size.
    NZoomer(NControl* parent, const NString& id);
    // The full form, fully zoomed out: orientation 1 horizontal, 2 vertical; buttons a set of the bits
    // above. Makes the scroll bar (filling what the buttons leave) and the buttons asked for.
    NZoomer(NControl* parent, const NString& id, int32_t orientation, double minimum, double maximum, uint8_t buttons,
            double minimumPageSize);

    // A button child named name showing a standard icon, whose click calls handler on the zoomer; placed
    // in a new side layout (right of a horizontal bar, below a vertical one), so that the first button
    // made sits outermost. Owned by the zoomer.
    NButton* AddButton(const NString& name, int32_t icon, void (NZoomer::*handler)(NOnClickParams*));

    // Restores the invariant (page size within [minimum page size, range], the minimum page size winning;
    // position within [minimum, maximum - page size], the minimum winning), maps the window onto the
    // bar, enables the buttons, writes the outputs and, with notify, posts the change event.
    // Also known as NZoomer::Update.
    void Apply(bool notify);
    void SetRange(double minimum, double maximum, double position, double pageSize, bool notify);
    // Apply only when the value differs from the stored one.
    void SetPosition(double position, bool notify);
    void SetPageSize(double pageSize, bool notify);
    // Zooms by the zoom factor around the window's centre.
    void ZoomIn(bool notify);
    void ZoomOut(bool notify);
    // Zooms by the zoom factor keeping the value x at its place in the window.
    void ZoomInAt(double x, bool notify);
    void ZoomOutAt(double x, bool notify);
    // The page becomes fraction of the range, around the window's centre.
    void SetZoom(double fraction, bool notify);
    // Moves the bar by its step (a share of the page): with notify the zoomer follows through the bar's
    // change event.
    void StepBackward(bool notify);
    void StepForward(bool notify);

    // Read under the shared lock.
    double GetPosition() const;
    double GetPageSize() const;
    double GetMinimum() const;
    double GetMaximum() const;

    // ---- Handlers ----------------------------------------------------------------------------------------
    void OnZoomInClicked(NOnClickParams* params);
    void OnZoomOutClicked(NOnClickParams* params);
    // The whole range.
    void OnZoomDefaultClicked(NOnClickParams* params);
    // The window follows the bar's position.
    void OnScrollBarChanged(NOnNotifyParams* params);

    // ---- Overrides -------------------------------------------------------------------------------------------

    // The control keys, then "vertical" (absent or not 0: vertical), "mmin", "mmax", "minpagesize",
    // "pagesize" and "position" (absent: unchanged); then the scroll bar and all three buttons.
    void LoadFromXML(NXMLItem* element) override;
    // "controlname" "Zoomer", "control" and one "controlitem" per button.
    void GetHelpInfo(NXMLItem& info) override;
    // The control state, then "mmin", "mmax", "pos" and "pagesize" with 12 significant digits.
    bool SaveState(NXMLItem* element) override;
    // The control state, then the same four attributes (current values as defaults) through SetRange
    // without notification.
    void LoadState(NXMLItem* element) override;

    // ---- Fields ------------------------------------------------------------------------------------------

    NScrollBar* scrollBar = nullptr;  // owned as a child; null until built
    NButton* zoomInButton = nullptr;  // each owned as a child, or null
    NButton* zoomOutButton = nullptr;
    NButton* zoomDefaultButton = nullptr;
    double minimum = 0;
    double maximum = 1;
    double minimumPageSize = 0.1;
    double position = 0;
    double pageSize = 1;
    double* positionOutput = nullptr;  // receives the position after every Apply when set
    double* endOutput = nullptr;       // receives position + page size after every Apply when set
    double zoomFactor = 0.5;           // page multiplier of one zoom-in step
    double stepFraction = 0.15;        // the bar's step as a share of the page

private:
    // The bar (with its change handler) and the buttons of the bit set.
    void BuildChildren(int32_t orientation, uint8_t buttons);
};
