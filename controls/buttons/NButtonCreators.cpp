#include "controls/buttons/NButtonCreators.h"

#include <memory>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "gui/control/NXmlLoader.h"

void RegisterButtonCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NButton>>(NString("button")));
    Loader::Register(std::make_unique<Loader::Control<NRepeaterButton>>(NString("repeaterbutton")));
    Loader::Register(std::make_unique<Loader::Control<NCheckBox>>(NString("checkbox")));
}
