#include "controls/content/NStatic.h"

#include <algorithm>
#include <memory>

#include "gui/style/NStyle.h"
#include "gui/control/NXmlLoader.h"
#include "gui/layout/NLayoutGrid.h"

namespace {

// A definition's static keeps its natural width unless its attributes say otherwise.
class NarrowStaticCreator : public NControl::NXmlLoader::Creator {
public:
    using Creator::Creator;
    NControl* Create(NControl* parent, NXMLItem* element, uint8_t addToLayout) override {
        NControl* control = new NStatic(parent, NString(), NewDefinitionFace(), false);  // owned by parent
        NControl::NXmlLoader::FinishControl(parent, control, element, addToLayout);
        return control;
    }
};

// The label and the control in the parent's last layout (a new two-column grid when it has none).
NStatic* NStaticAddLabelToLayout(NControl* parent, const NSharedContent& face, NControl* control) {
    auto hold = parent->LockExclusive();
    NLayout* layout = NLayoutGrid::CurrentLayoutOrNewGrid(parent);
    NString labelId = control->id;
    labelId.AppendText("Label");
    auto* label = new NStatic(parent, labelId, face);  // owned by parent
    label->layoutRatioX = 0;
    label->layoutRatioY = 0;
    layout->AddControl(label);
    control->layoutRatioX = 100;
    control->chainedControl = label;
    layout->AddControl(control);
    return label;
}

}  // namespace

NStatic::NStatic(NControl* parent, const NString& id, const NSharedContent& initial, bool stretch)
    : NControlContent(parent, id, initial) {
    SetFlag(NControlFlag::TabStop, false);
    SetFlag(NControlFlag::Passive);
    controlType = NControlType::Static;
    ApplyStyleDefaultSize();
    if (!stretch) layoutRatioX = 0;
}

NStaticMultiLine::NStaticMultiLine(NControl* parent, const NString& id, const NSharedContent& initial)
    : NStatic(parent, id, initial) {
    SetFlag(NControlFlag::Plastic);
    layoutRatioX = 100;
    layoutRatioY = 100;
}

NStaticMultiLine::NStaticMultiLine(NControl* parent, const NString& id, const NString& text, uint8_t textFlags)
    : NStaticMultiLine(parent, id,
                       NContentData::CreateSharedFromString(
                           text, static_cast<uint8_t>(textFlags & ~NContentData::SingleLineTextFlag))) {}

NStatic* NControl::AddLabel(NControl* parent, const NSharedContent& face, NControl* control) {
    auto hold = parent->LockExclusive();
    NStatic* label = NStaticAddLabelToLayout(parent, face, control);
    // A layout keeps the width of a control that does not stretch, and showing would put the style's
    // default size back: the label keeps the size that shows its whole text instead.
    int32_t contentWidth = 0;
    int32_t contentHeight = 0;
    label->GetMinimalContentSize(contentWidth, contentHeight);
    if (contentWidth <= 0) return label;  // nothing to show yet: the style's default size stays
    const int32_t defaultWidth = label->width;
    const int32_t defaultHeight = label->height;
    label->SetFlag(NControlFlag::UseStyleDefaultSize, false);
    label->UpdateContentSize();
    label->width = std::max(label->width, defaultWidth);
    label->height = std::max(label->height, defaultHeight);
    label->minimalWidth = label->width;
    label->minimalHeight = label->height;
    return label;
}

NSharedContent NewDefinitionFace() {
    NSharedContent face = NSharedContent::Create();
    face.Edit().textFlags = 24;
    return face;
}

void RegisterContentControlCreators() {
    NControl::NXmlLoader::Initialize();
    NControl::NXmlLoader::Register(std::make_unique<NarrowStaticCreator>("static"));
    NControl::NXmlLoader::Register(
        std::make_unique<NControl::NXmlLoader::Control<NStaticMultiLine>>("multilinestatic"));
}
