#include "controls/colors/NColorButton.h"

#include "controls/colors/NColorEditor.h"
#include "core/NException.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/style/NStyle.h"
#include "streams/xml/NXMLItem.h"

// ---- Colour button -----------------------------------------------------------------------------------------

NColorButton::NColorButton(NControl* parentControl, const NString& controlId, const NSharedContent& face,
                           const NValueLink<NColor>& link)
    : NButton(parentControl, controlId, face) {
    color.Apply(link);
}

NColorButton::~NColorButton() = default;

void NColorButton::SetColor(const NValueLink<NColor>& link) {
    auto hold = LockExclusive();
    const NColor before = *color.pointer;
    color.Apply(link);
    if (!(*color.pointer == before)) Invalidate();
}

NColor NColorButton::GetColor() const {
    auto hold = LockShared();
    return *color.pointer;
}

// The button's definition keys, then the colour.
void NColorButton::LoadFromXML(NXMLItem* element) {
    NButton::LoadFromXML(element);
    if (element != nullptr && element->HasAttribute(NString("color")))
        SetColor(NValueLink<NColor>(NColor::FromHexString(element->GetAttribute())));
}

void NColorButton::GetMinimalContentSize(int32_t& w, int32_t& h) {
    NStyle* style = GetStyle();
    w = style != nullptr ? style->ScaleX(32) : 32;
    h = style != nullptr ? style->ScaleY(16) : 16;
}

void NColorButton::Paint(NDrawer& drawer) {
    auto hold = LockShared();
    repaintPending = 0;
    NRect rect = clientRect;
    if (NStyle* style = GetStyle()) style->OffsetPressedContent(this, rect, 0);
    rect = NRect{rect.left + 4, rect.top + 4, rect.right - 4, rect.bottom - 4};
    const NColor frame = drawer.GetColor(static_cast<int32_t>(NStdColor::Shape));
    drawer.Rectangle(rect, frame, NColorOp::Alphablend);
    NColor swatch = *color.pointer;
    swatch.alpha = frame.alpha;
    drawer.FillRectangle(NRect{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, swatch,
                         NColorOp::Alphablend);
}

bool NColorButton::SaveState(NXMLItem* element) {
    auto hold = LockShared();
    // The control's own state and the colour: a colour button keeps no switched state.
    NControlContent::SaveState(element);
    element->SetAttribute(NString("color"), GetColor().ToHexString());
    return true;
}

void NColorButton::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    NControlContent::LoadState(element);
    if (element == nullptr) return;
    const NString text = element->GetAttributeOrDefault(NString("color"), GetColor().ToHexString());
    SetColor(NValueLink<NColor>(NColor::FromHexString(text)));
}

// ---- Colour select button ----------------------------------------------------------------------------------

namespace {

// Keeps the button on the editor's colour while the user edits it.
struct ColorButtonFollower : NEventTarget {
    ColorButtonFollower(NColorButton& b, NColorEditor& e) : button(b), editor(e) {}
    void OnEditorChange(NOnNotifyParams*) {
        button.SetColor(NValueLink<NColor>(editor.GetColor()));
        button.PostChanged();
    }
    NColorButton& button;
    NColorEditor& editor;
};

}  // namespace

NColorSelectButton::NColorSelectButton(NControl* parentControl, const NString& controlId, const NSharedContent& face,
                                       const NValueLink<NColor>& link)
    : NColorButton(parentControl, controlId, face, link) {}

void NColorSelectButton::Click(int32_t x, int32_t y) {
    NButton::Click(x, y);
    SelectColor();
}

void NColorSelectButton::SelectColor() {
    const NColor remembered = GetColor();
    NString editorId = id;
    editorId.AppendText("Editor");
    NColorEditor editor(nullptr, editorId);
    NControl::AddOkCancelIconButtons(&editor, false);
    NWindow::InitializeWindow(&editor, this, TranslateText(NString("Select a color")), true, 0, 0, 420, 460, 0);
    editor.controlType = NControlType::Window;
    editor.SetCaptionType(NCaptionType::Normal);
    NWindow::PrepareToShow(&editor);
    editor.SetColor(NValueLink<NColor>(remembered), true);

    ColorButtonFollower follower(*this, editor);
    NEventBase::ConnectMember(&editor.changed, &follower, &ColorButtonFollower::OnEditorChange);
    const int32_t result = editor.ShowModal(topWindow);
    editor.changed.RemoveTarget(&follower);
    SetColor(NValueLink<NColor>(result == 1 ? editor.GetColor() : remembered));
    PostChanged();
}
