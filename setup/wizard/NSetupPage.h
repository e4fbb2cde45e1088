#pragma once
// NSetupPage: the base of every page of the install wizard, and the wizard's navigation: the chain of
// pages, the skipping of pages with nothing to show, the state of the window's "< Previous", "Next >" and
// "Exit" buttons, the exit confirmation and the two ways the wizard ends (window closed with result 1
// when the chain runs out, 2 by Exit on a final page).
//
// A page is a child control of its NSetupWindow, which owns it; the chain links only point. Concrete pages
// override the seven page operations below. Everything runs on the window's thread.

#include <cstdint>

#include "gui/control/NControl.h"

class NSetupWindow;

class NSetupPage : public NPanel {
public:
    // Directions of travel.
    static constexpr int32_t Forward = 0;
    static constexpr int32_t Backward = 1;

    // An unframed panel with the id inside window, outside any chain, not final, hidden.
    NSetupPage(NSetupWindow* window, const NString& id);

    // ---- Page operations --------------------------------------------------------------------------------
    // Whether the page has nothing to show when entered from direction. Base: false.
    virtual bool IsSkipped(int32_t direction);
    // Whether Next, Previous and Exit may be used. Base: true.
    virtual bool CanGoNext();
    virtual bool CanGoBack();
    virtual bool CanExit();
    // Leaving by Next (also called on a page that is skipped): true lets the wizard leave the page, false
    // keeps it (the page handled the press itself). Base: true.
    virtual bool OnNext();
    // Leaving by Previous: true lets the wizard leave the page. Base: true.
    virtual bool OnPrevious();
    // The wizard is left by Exit from this page. Base: nothing.
    virtual void OnExit();

    // ---- Navigation -------------------------------------------------------------------------------------
    // The first entry of the window's page list (false for an empty list).
    bool IsFirst() const;
    // The last entry of the window's page list, that is the error page (true for an empty list).
    bool IsLast() const;
    // Sets the window's buttons for this page: Next and Previous shown unless final, Next enabled when the
    // page is not the last of the list and may go on, Previous enabled when it is not the first and may go
    // back, Exit shown when the page may be exited. Pages call it whenever one of these changes.
    void UpdateButtons();
    // Enters the page coming from direction: a skipped page runs its OnNext, hides and passes on in the same
    // direction (closing the window with 1 when there is nowhere to go); otherwise the page becomes the
    // window's current page and shows. A failure leads to the error page and an error box.
    void Activate(int32_t direction);
    // The window's Next, Previous and Exit buttons.
    void GoNext();
    void GoPrevious();
    void Exit();

    // The wizard window the page belongs to.
    NSetupWindow* GetSetupWindow() const noexcept;

    // ---- Fields ------------------------------------------------------------------------------------------
    NSetupPage* nextPage = nullptr;      // not owned; null for the chain's last page and outside the chain
    NSetupPage* previousPage = nullptr;  // not owned; null for the chain's first page and outside the chain
    int32_t finalPage = 0;               // non-zero on the pages that end the wizard

private:
    // Activate without its failure handling.
    void Enter(int32_t direction);
};
