#include "controls/edit/NEditCreators.h"

#include <memory>

#include "controls/edit/NComboEdit.h"
#include "controls/edit/NEdit.h"
#include "gui/control/NXmlLoader.h"

namespace {

// An edit of class T from a definition: automatic id, empty text and the on-screen keyboard button.
// Also known as NControl::NXmlLoader::Control<...> for the edits (their constructors take the button too).
template <class T>
class EditCreatorsWithKeyboard : public NControl::NXmlLoader::Creator {
public:
    using Creator::Creator;
    NControl* Create(NControl* parent, NXMLItem* element, uint8_t addToLayout) override {
        NControl* control = new T(parent, NString(), NString(), true);  // owned by parent from here on
        NControl::NXmlLoader::FinishControl(parent, control, element, addToLayout);
        return control;
    }
};

}  // namespace

void RegisterEditCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<EditCreatorsWithKeyboard<NEdit>>(NString("edit")));
    Loader::Register(std::make_unique<EditCreatorsWithKeyboard<NMultiLineEdit>>(NString("multilineedit")));
    Loader::Register(std::make_unique<EditCreatorsWithKeyboard<NComboEdit>>(NString("comboedit")));
}
