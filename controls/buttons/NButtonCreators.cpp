#include "controls/buttons/NButtonCreators.h"

#include <memory>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/content/NStatic.h"
#include "gui/control/NXmlLoader.h"

namespace {

// A button of class T made with the face every definition's button starts with.
template <class T>
class FacedButtonCreator : public NControl::NXmlLoader::Creator {
public:
    using Creator::Creator;
    NControl* Create(NControl* parent, NXMLItem* element, uint8_t addToLayout) override {
        NControl* control = new T(parent, NString(), NewDefinitionFace());  // owned by parent
        NControl::NXmlLoader::FinishControl(parent, control, element, addToLayout);
        return control;
    }
};

}  // namespace

void RegisterButtonCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<FacedButtonCreator<NButton>>(NString("button")));
    Loader::Register(std::make_unique<FacedButtonCreator<NRepeaterButton>>(NString("repeaterbutton")));
    Loader::Register(std::make_unique<FacedButtonCreator<NCheckBox>>(NString("checkbox")));
}
