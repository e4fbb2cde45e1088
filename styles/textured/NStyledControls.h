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

#include "core/threads/NEvent.h"
#include "gui/content/NContentData.h"

class NBitmap;
class NControl;
class NString;
struct NOnClickParams;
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

// The buttons of a textured caption bar. The button class sits above the styles, so the controls layer
// installs its maker (NTexturedStyle::SetCaptionBarButtons); without one a caption bar holds no buttons.
// The style calls it on the GUI thread under the captioned control's window lock.
class NCaptionBarButtons {
public:
    virtual ~NCaptionBarButtons() = default;
    // A new button named name in bar showing content: control type caption button, minimal client size
    // width x height (0: the style's), no share of the bar's width. Its click event and its right-click
    // event (NControl::rightClick) call their handlers with the button as sender.
    virtual NControl* Create(NControl* bar, const NString& name, NSharedContent content, int32_t width,
                             int32_t height) = 0;
    // The event a click of the button fires.
    virtual NEvent<NOnClickParams>& ClickEvent(NControl* button) = 0;
    virtual void SetContent(NControl* button, NSharedContent content) = 0;
    // A toggle switches its state on each click; deselect lets a second press switch it off; a switched
    // face (empty: none) is shown while it is switched.
    virtual void SetToggle(NControl* button, bool toggle, bool deselect, NSharedContent switchedFace) = 0;
    // Binds the switched state to variable (the button keeps reading and writing it there).
    virtual void BindSwitched(NControl* button, bool* variable) = 0;
    virtual void SetSwitched(NControl* button, bool on) = 0;
    // Read under the window's shared lock.
    virtual bool IsSwitched(NControl* button) = 0;
};
