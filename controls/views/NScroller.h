#pragma once
// NScroller: shows a content container that may be larger than the scroller and moves it under a
// horizontal and a vertical scroll bar. The bars sit in a corner layout; the container ("container", its
// children are the scrolled contents) fills what the layouts leave and, in a direction whose bar is shown,
// takes at least its minimal size there and is shifted by minus the bar's position. A bar's change event
// refreshes the scroller, whose next layout shifts the content; the wheel scrolls vertically.
//
// NViewer: a scroller with a vertical bar that shows one content (rich or plain text) in a wrapping static,
// optionally sized to the screen.
//
// GUI thread only; operations take the window lock as the control base does.

#include <cstdint>
#include <memory>

#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"

class NLayout;
class NLayoutCorner;
class NScrollBar;
class NStatic;

class NScroller : public NControl {
public:
    // Bits of the bars argument.
    static constexpr int32_t HorizontalBar = 1;
    static constexpr int32_t VerticalBar = 2;

    // Bars "hscrollbar" and "vscrollbar" (step 16), shown by the bars bits, in a corner layout whose gap
    // beside them is the style's "scrollerlayoutspace"; the container "container"; the style's default size.
    NScroller(NControl* parent, const NString& id, int32_t bars = HorizontalBar | VerticalBar,
              NControlType type = NControlType::Control);
    ~NScroller() override;

    // The control keys, then "hscrollbar" and "vscrollbar" (not 0: shown, 0: hidden; absent: unchanged).
    void LoadFromXML(NXMLItem* element) override;
    // A direction without a shown bar takes the content's minimal size; one with a bar keeps the value it
    // was given, so the scroller may be smaller than its content there.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    // The base layout; then, unless both bars are hidden, per direction: a shown bar gets the range 0..CW
    // with page W when the content (CW = max(content minimal, W)) is longer than the view W, else it is
    // reset and disabled; the content gets CW and the offset minus the bar's position. A hidden bar's
    // direction gives the content the view's length.
    void UpdateLayout() override;
    // The wheel goes to the vertical bar (also when only the horizontal one shows); the rest to the base.
    int32_t OnEvent(NSystemEvent* event) override;

    // The content's minimal size brought up to date, then the scroller refreshed. Not virtual: the control
    // base has no Actualise to override.
    void Actualise();
    // Refreshes the scroller: a bar moved.
    void OnBarChanged(NOnNotifyParams* params);

    NScrollBar* horizontalBar = nullptr;  // children, owned by the scroller
    NScrollBar* verticalBar = nullptr;
    NControl* container = nullptr;
    NLayoutCorner* cornerLayout = nullptr;  // owned by the scroller's layouts

protected:
    // Takes a layout made without an owner into the scroller's layouts (which own it from here on) just
    // before the container's place, so that it frames the container as the layouts made before it do.
    void InsertLayoutBeforeContent(std::unique_ptr<NLayout> layout);

private:
    class ContentLayout;
    class Container;
    friend class ContentLayout;

    ContentLayout* contentLayout_ = nullptr;  // owned by the scroller's layouts; null once deleted
};

// A scroller, not a multi-line static: the text sits in a static inside the scroller's container, and the
// scroller's bar is what lets a text taller than its share of the screen scroll.
class NViewer : public NScroller {
public:
    // A viewer of content (shared, one more reference) with a vertical bar only and a 10-pixel margin,
    // control type panel. The content shows in the wrapping static "static" inside the container, at least
    // 200 pixels wide. With fit the text is measured to take about half the monitor's work area, never
    // more: a taller text scrolls.
    NViewer(NControl* parent, const NString& id, const NSharedContent& content = NSharedContent(), bool fit = false);

    NStatic* text = nullptr;  // a child of the container

private:
    // The fitting: the minimal client size of the text and of the viewer.
    void FitToWorkArea();
};
