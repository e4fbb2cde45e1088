#include "controls/content/NStatic.h"

#include <memory>

#include "gui/NXmlLoader.h"

NStatic::NStatic(NControl* parent, const NString& id, const NSharedContent& initial)
    : NControlContent(parent, id, initial) {
    controlType = NControlType::Static;
}

NStaticMultiLine::NStaticMultiLine(NControl* parent, const NString& id, const NSharedContent& initial)
    : NStatic(parent, id, initial) {
    SetFlag(NControlFlag::Plastic);
}

void RegisterContentControlCreators() {
    NControl::NXmlLoader::Initialize();
    NControl::NXmlLoader::Register(std::make_unique<NControl::NXmlLoader::Control<NStatic>>("static"));
    NControl::NXmlLoader::Register(
        std::make_unique<NControl::NXmlLoader::Control<NStaticMultiLine>>("multilinestatic"));
}
