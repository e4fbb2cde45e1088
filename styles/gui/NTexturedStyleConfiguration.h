#pragma once
// NTexturedStyleConfiguration: the textured style's configuration window: the list of the style files in
// the style's folder, the two size factors on trackers and the four main colours. A change of any of them
// is applied at once (OnSettingChanged); the style file is read again only when one is selected.

#include "controls/lists/NListBoxT.h"
#include "styles/gui/NBaseStyleConfiguration.h"

struct NStringListBoxItem;
class NTexturedStyle;
class NTracker;
class NValueStepPercents;

class NTexturedStyleConfiguration : public NBaseStyleConfiguration {
public:
    // The window for the style, without parent (the owner is given when it is shown). Throws without a
    // style library.
    NTexturedStyleConfiguration(NControl* parent, NTexturedStyle* style);
    ~NTexturedStyleConfiguration() override;

    // A new style choice or size: the current configuration with the selected style (none: the current
    // file stays) and the two sizes applied to the style.
    void OnSettingChanged(NOnNotifyParams* params);

    NListBoxT<NStringListBoxItem>* stylesList = nullptr;  // "styles"
    NTracker* resizeXTracker = nullptr;                   // "resizex"
    NTracker* resizeYTracker = nullptr;                   // "resizey"
    // Whether the list's current item is a chosen style: the style's own at opening, or one the user picked.
    bool styleChosen = false;
    NString stylesFolder;
    // The size values, each owned by its tracker; they start at the style's factors, not clamped.
    NValueStepPercents* resizeX = nullptr;
    NValueStepPercents* resizeY = nullptr;
};
