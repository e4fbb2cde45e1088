#include "controls/views/NViewCreators.h"

#include <memory>

#include "controls/views/NSplitter.h"
#include "gui/control/NXmlLoader.h"

void RegisterViewCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NSplitter>>(NString("splitter")));
}
