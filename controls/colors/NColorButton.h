#pragma once
// NColorButton: a button whose face is a colour swatch (the colour editor's palette is made of them), and
// NColorSelectButton, a colour button that opens a modal "Select a color" window with a colour editor and
// takes over the colour chosen there.
//
// The colour lives in the button or, through SetColor with a link to an outside variable, in that variable.
// Every operation runs on the GUI thread under the window lock.

#include <cstdint>

#include "controls/buttons/NButton.h"
#include "graphics/NColor.h"
#include "values/NValueLink.h"

class NColorButton : public NButton {
public:
    // A button showing face (empty: no caption) with the colour of link (an outside variable binds the
    // button to it; an assigned own value is the initial colour; else transparent black).
    NColorButton(NControl* parent, const NString& id, const NSharedContent& face = NSharedContent(),
                 const NValueLink<NColor>& link = NValueLink<NColor>());
    ~NColorButton() override;

    // An outside variable binds the button to it; an assigned own value is written into the variable in
    // use; an empty link binds the button back to its own colour. Redraws when the shown colour changed;
    // fires no notification.
    void SetColor(const NValueLink<NColor>& link);
    // The colour in use (shared lock).
    NColor GetColor() const;

    // The button's keys, then "color" (hexadecimal RRGGBBAA or RRGGBB).
    void LoadFromXML(NXMLItem* element) override;
    // 32 x 16, scaled by the style.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    // A frame in the state's shape colour 4 pixels inside the (pressed-offset) client rectangle, and inside
    // it the colour with the alpha of that state colour: the swatch shows the colour, not its transparency.
    void Paint(NDrawer& drawer) override;
    // The control's state, then "color" as RRGGBBAA.
    bool SaveState(NXMLItem* element) override;
    // The control's state, then "color", the current colour when absent.
    void LoadState(NXMLItem* element) override;

    NValueLink<NColor> color;  // own storage, or the outside colour in use
};

class NColorSelectButton : public NColorButton {
public:
    NColorSelectButton(NControl* parent, const NString& id, const NSharedContent& face = NSharedContent(),
                       const NValueLink<NColor>& link = NValueLink<NColor>());

    // The button's click, then the selection window (SelectColor).
    void Click(int32_t x, int32_t y) override;
    // Opens the modal "Select a color" window on the button's colour. The button follows every change made
    // there (firing its change notification each time); OK keeps the chosen colour, any other ending puts
    // the colour from before back. Either way the button fires its change notification once more.
    void SelectColor();
};
