#pragma once
// NControlContent: the base of the controls that show a content (static texts, buttons, check boxes,
// knobs, trackers, rotators, switchers, value buttons, gradient panels). The control holds one reference to
// a shared NContentData and measures and draws it through the window's style.
//
// The reference is guarded by the control's content lock, always taken after the window lock when both are
// held. Several controls may hold the same content: a change made in place first gives the control a
// private copy (NSharedContent::Edit), so that the others keep showing the old one.

#include <cstdint>

#include "core/threads/NLock.h"
#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"

class NControlContent : public NControl {
public:
    // A control showing content (a new empty content when none is given); the content-changed hook is not
    // called here, as a subclass's override is not in place yet.
    NControlContent(NControl* parent, const NString& id, const NSharedContent& initial = NSharedContent());
    ~NControlContent() override;

    // The common control keys, then the content keys ("stml", "text", "icon", "bitmap", "font",
    // "alignment", "borderx", "bordery", "spacebetweentextandbitmap") read into a private copy of the
    // content.
    void LoadFromXML(NXMLItem* element) override;
    // Under the window's shared lock and the content lock, through the style's measuring drawer: the content's natural size, or for a
    // plastic control its minimal width and natural height. The content is the one GetContent returns.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    // Under the window's shared lock and the content lock: axis 1 the content width for a height, axis 0
    // the content height for a width.
    int32_t ComputePlasticSize(int32_t axis, int32_t extent) override;
    // While the control paints a part of itself inverted (the invert-background flag), the whole control
    // is filled with the inverted shape colour at the state's alpha; otherwise as NControl: a top-level
    // window's shape bitmap, else the style's background.
    void PaintBackground(NDrawer& drawer) override;
    // Under the window's shared lock and the content lock: the content drawn into the client rectangle as
    // the style adjusts it for the control's state (a pressed button's offset).
    void Paint(NDrawer& drawer) override;

    // ---- Operations the content controls add, in this order ------------------------------------------
    // Called with the control's content reference after a new content was assigned and before a change
    // is made in place, under the content lock. Base: nothing (buttons make the content private and
    // centre it).
    virtual void OnContentChanged(NSharedContent& content);
    // A new reference to the content the control shows (taken under the window's shared lock and the
    // content lock). Buttons answer their switched content while switched.
    virtual NSharedContent GetContent();
    // The control's own reference; read and change it only under the content lock.
    virtual NSharedContent* GetContentSlot();

    // ---- Setters ---------------------------------------------------------------------------------------
    // Under the window's exclusive lock and the content lock: the control takes a reference to the given
    // content (an empty holder gives a new empty content), calls OnContentChanged, then it is invalidated.
    void SetSharedContent(const NSharedContent& shared);
    // The same for callers that hold the window lock already: only the content lock is taken and the
    // control is not invalidated.
    void SetSharedContentLocked(const NSharedContent& shared);
    // Changes the content in place under the window's exclusive lock and the content lock: OnContentChanged,
    // then change(NContentData&) on a private copy when the content is shared; then the control is
    // invalidated.
    template <class Change>
    void ChangeContent(Change&& change) {
        {
            NSynchronizationObjectHolder window = LockExclusive();
            NSynchronizerHolder held(&contentLock);
            OnContentChanged(content);
            change(content.Edit());
        }
        Invalidate();
    }
    // Sets the content's text (ChangeContent).
    void SetText(const NString& text);
    // Sets the content's alignment, an NAlignment byte (ChangeContent).
    void SetContentAlignment(uint8_t value);
    // Turns the control into a white swatch (ChangeContent): its own copy of the content, drawn in opaque
    // white (colour index -1) with borders of 5 x 5.
    void MakeWhiteSwatch();

    NSharedContent content;  // never empty
    NLock contentLock;
};

// The style's measuring drawer for a control, given back when the scope ends (also when an exception
// leaves it), or earlier through EndStyleServiceScope. Without a style or renderer there is no drawer.
class NMeasuringScope {
public:
    explicit NMeasuringScope(NControl& control);
    ~NMeasuringScope();
    NMeasuringScope(const NMeasuringScope&) = delete;
    NMeasuringScope& operator=(const NMeasuringScope&) = delete;

    // Null when the control has no style with a renderer, and once the scope has ended.
    NDrawer* Drawer() const noexcept { return drawer_; }

private:
    friend void EndStyleServiceScope(NMeasuringScope& scope) noexcept;

    class NRenderer* renderer_ = nullptr;
    NDrawer* drawer_ = nullptr;
};

// Ends the scope: its drawer goes back to the renderer that made it. A scope ends once; ending it again, or
// letting it go out of scope after, does nothing more.
void EndStyleServiceScope(NMeasuringScope& scope) noexcept;
