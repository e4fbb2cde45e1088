#include "controls/edit/NEditCreators.h"

#include <memory>

#include "controls/edit/NComboEdit.h"
#include "controls/edit/NEdit.h"
#include "gui/NXmlLoader.h"

void RegisterEditCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NEdit>>(NString("edit")));
    Loader::Register(std::make_unique<Loader::Control<NMultiLineEdit>>(NString("multilineedit")));
    Loader::Register(std::make_unique<Loader::Control<NComboEdit>>(NString("comboedit")));
}
