#pragma once
// What the textured style reads of the controls it paints beyond the control base: the bound values of
// trackers, rotators and knobs, a check box's state and pictures, a progress bar's fraction and a scroll
// bar's locator. The control classes sit above the styles and implement these views; the style reaches a
// view from the control it is handed (dynamic_cast), and a control without the view paints as one without
// values: a tracker from 0 to 0, a rotator at 0, a check box "off" without pictures of its own, an empty
// progress bar, a scroll bar without locator.
//
// Every call runs on the GUI thread under the control's window lock, as every style call does.

#include <cstdint>

class NBitmap;
struct NSystemEvent;

// Trackers, rotators and knobs: their bound values read as normalised values (0 to 1).
class NValueControlView {
public:
    virtual ~NValueControlView() = default;
    // 0, 1 or 2.
    virtual int32_t GetBoundValueCount() = 0;
    // Value index (0 or 1) mapped to 0..1.
    virtual double GetNormalizedValue(int32_t index) = 0;
};

class NCheckBoxView {
public:
    virtual ~NCheckBoxView() = default;
    // 0 off, 1 on, 2 grayed.
    virtual int32_t GetCheckState() = 0;
    // Bound as a member of a radio group: painted with the radio-button set.
    virtual bool IsRadioButton() = 0;
    // The check box's own picture for a state and, in alpha, its opacity; null when it has none. A state
    // other than 0, 1 and 2 throws "Invalid checkbox state to get image to.".
    virtual NBitmap* GetStateImage(int32_t state, uint8_t& alpha) = 0;
};

class NProgressBarView {
public:
    virtual ~NProgressBarView() = default;
    // The current value as a fraction of the range.
    virtual double GetFraction() = 0;
};

class NScrollBarView {
public:
    virtual ~NScrollBarView() = default;
    // Computes the locator's first and last pixel between the arrow zones, at least minimalLength long.
    virtual void UpdateLocator(int32_t arrowSize, int32_t minimalLength) = 0;
    virtual int32_t GetLocatorFirst() = 0;
    virtual int32_t GetLocatorLast() = 0;
    // The locator is being dragged.
    virtual bool IsDraggingLocator() = 0;
    // The bar's reaction to a mouse event with arrow zones of arrowSize; not 0 when used.
    virtual int32_t HandleMouse(int32_t arrowSize, NSystemEvent* event) = 0;
};
