#include "controls/graphs/NGraphCreators.h"

#include <memory>

#include "controls/graphs/NGraphEditor.h"
#include "gui/control/NXmlLoader.h"

void RegisterGraphCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NGraphEditor>>(NString("grapheditor")));
}
