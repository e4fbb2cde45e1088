#include "controls/values/NValueControlCreators.h"

#include <memory>

#include "controls/values/NKnob.h"
#include "controls/values/NProgressBar.h"
#include "controls/values/NSwitcher.h"
#include "controls/values/NTracker.h"
#include "gui/control/NXmlLoader.h"

void RegisterValueControlCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NTracker>>(NString("tracker")));
    Loader::Register(std::make_unique<Loader::Control<NRotator>>(NString("rotator")));
    Loader::Register(std::make_unique<Loader::Control<NKnob>>(NString("knob")));
    Loader::Register(std::make_unique<Loader::Control<NSwitcher>>(NString("switcher")));
    Loader::Register(std::make_unique<Loader::Control<NProgressBar>>(NString("progressbar")));
}
