#pragma once
// One host parameter that the modulation layer asks the plug-in to create:
// the description it is bound to, its section text and user value, the
// number kept in its change callbacks and the handler its change calls. The
// plug-in object walks such a list, in order, when it builds its parameters.

#include <cstdint>

#include "core/text/NString.h"

class NParameterInfo;

struct NHostParameterPlan {
    enum Handler : int32_t {
        NoHandler,
        MultiParameterValueChanged,      // applies the multiparameter and refreshes its editor
        ActualiseMultiParameterEditors,  // refreshes every open multiparameter editor
        RefreshMIDISettingsWindow,       // refreshes an open MIDI settings window
    };

    NParameterInfo* description = nullptr;  // bound by pointer, not owned
    NString prefix;                         // the section text shown before the name
    int32_t userValue = 0;
    int32_t callbackNumber = -1;  // the plain number in the change callbacks; -1 none
    Handler handler = NoHandler;
};
