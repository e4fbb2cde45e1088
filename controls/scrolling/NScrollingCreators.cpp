#include "controls/scrolling/NScrollingCreators.h"

#include <memory>

#include "controls/scrolling/NScrollBar.h"
#include "controls/scrolling/NZoomer.h"
#include "gui/control/NXmlLoader.h"

void RegisterScrollingCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NScrollBar>>(NString("scrollbar")));
    Loader::Register(std::make_unique<Loader::Control<NZoomer>>(NString("zoomer")));
}
