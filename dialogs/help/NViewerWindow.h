#pragma once
// NViewerWindow: a small dialog that shows a prepared content (plain text or rich text) in a scrolling
// viewer above an OK row. The help windows are built on it: ShowHelpWindow adds "View in web browser",
// ShowText shows a text alone. Both run modally with the GUI root's override cursor cleared meanwhile.
// GUI thread only.

#include <cstdint>

#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"

class NViewer;

class NViewerWindow : public NWindow {
public:
    // A top-level window for owner (none for null) whose id is kind, titled title (empty: "Information"),
    // windowFlag passed to the window set-up; the viewer "viewer" shows content (one reference taken) and
    // is the window's client control, so that the window's size follows the text; an OK row below it.
    NViewerWindow(NControl* owner, const NString& kind, const NSharedContent& content, const NString& title,
                  uint8_t windowFlag);
    ~NViewerWindow() override;

    // The help window (kind "help", at least 400 wide, no saved state) with "View in web browser" before
    // OK; true when the window was closed with that button.
    static bool ShowHelpWindow(const NSharedContent& content, NControl* owner, const NString& title);
    // The same window without the browser button.
    static void ShowText(const NSharedContent& content, NControl* owner, const NString& title);

    NOkCancelButtons buttonRow;
    NViewer* viewer = nullptr;
};
