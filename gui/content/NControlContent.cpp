#include "gui/content/NControlContent.h"

#include "graphics/drawing/NDrawer.h"
#include "gui/style/NRenderer.h"
#include "gui/style/NStyle.h"

NMeasuringScope::NMeasuringScope(NControl& control) {
    NStyle* style = control.GetStyle();
    renderer_ = style != nullptr ? style->GetRenderer() : nullptr;
    if (renderer_ != nullptr) drawer_ = renderer_->CreateDrawer(&control);
}

NMeasuringScope::~NMeasuringScope() { EndStyleServiceScope(*this); }

void EndStyleServiceScope(NMeasuringScope& scope) noexcept {
    NDrawer* drawer = scope.drawer_;
    scope.drawer_ = nullptr;
    if (drawer != nullptr) scope.renderer_->DestroyDrawer(drawer);
}

NControlContent::NControlContent(NControl* parent, const NString& id, const NSharedContent& initial)
    : NControl(parent, id), content(initial ? initial : NSharedContent::Create()) {}

NControlContent::~NControlContent() = default;

void NControlContent::LoadFromXML(NXMLItem* element) {
    NControl::LoadFromXML(element);
    if (element == nullptr) return;
    NSynchronizerHolder held(&contentLock);
    content.Edit().LoadFromXML(*element);
}

void NControlContent::GetMinimalContentSize(int32_t& w, int32_t& h) {
    w = 0;
    h = 0;
    // The window lock first, as everywhere: GetContent takes it, and taking it while holding the content
    // lock could deadlock with a setter that holds the window and waits for the content lock.
    NSynchronizationObjectHolder window = LockShared();
    NSynchronizerHolder held(&contentLock);
    NMeasuringScope scope(*this);
    if (scope.Drawer() == nullptr) return;
    const NSharedContent shown = GetContent();
    if (GetFlag(NControlFlag::Plastic)) {
        w = shown->ComputeMinimalWidth(*scope.Drawer());
        h = shown->GetHeight(*scope.Drawer());
    } else {
        shown->ComputeSize(*scope.Drawer(), w, h);
    }
}

int32_t NControlContent::ComputePlasticSize(int32_t axis, int32_t extent) {
    NSynchronizationObjectHolder window = LockShared();
    NSynchronizerHolder held(&contentLock);
    NMeasuringScope scope(*this);
    if (scope.Drawer() == nullptr) return 0;
    const NSharedContent shown = GetContent();
    return axis == 1 ? shown->ComputeWidth(*scope.Drawer(), extent) : shown->ComputeHeight(*scope.Drawer(), extent);
}

void NControlContent::PaintBackground(NDrawer& drawer) {
    if (!GetFlag(NControlFlag::InvertBackground)) {
        NControl::PaintBackground(drawer);
        return;
    }
    const NColor shape = drawer.GetColor(static_cast<int32_t>(NStdColor::Shape));
    const uint32_t stateAlpha = drawer.GetStateAlpha() & 0xFFu;
    const NColor inverted{uint8_t(255 - shape.blue), uint8_t(255 - shape.green), uint8_t(255 - shape.red),
                          uint8_t(((shape.alpha + 1u) * stateAlpha) >> 8)};
    drawer.FillRectangle(NRect{0, 0, ShownWidth() - 1, ShownHeight() - 1}, inverted, NColorOp::Alphablend);
}

void NControlContent::Paint(NDrawer& drawer) {
    NSynchronizationObjectHolder window = LockShared();
    NSynchronizerHolder held(&contentLock);
    const NSharedContent shown = GetContent();
    NRect rect = clientRect;
    if (NStyle* style = GetStyle()) style->OffsetPressedContent(this, rect, 0);
    shown->Draw(drawer, rect);
}

void NControlContent::OnContentChanged(NSharedContent&) {}

NSharedContent NControlContent::GetContent() {
    NSynchronizationObjectHolder window = LockShared();
    NSynchronizerHolder held(&contentLock);
    return content;
}

NSharedContent* NControlContent::GetContentSlot() { return &content; }

void NControlContent::SetSharedContent(const NSharedContent& shared) {
    {
        NSynchronizationObjectHolder window = LockExclusive();
        SetSharedContentLocked(shared);
    }
    Invalidate();
}

void NControlContent::SetSharedContentLocked(const NSharedContent& shared) {
    NSynchronizerHolder held(&contentLock);
    content = shared ? shared : NSharedContent::Create();
    OnContentChanged(content);
}

void NControlContent::SetText(const NString& text) {
    ChangeContent([&](NContentData& data) { data.SetText(text); });
}

void NControlContent::SetContentAlignment(uint8_t value) {
    ChangeContent([&](NContentData& data) { data.alignment = value; });
}

void NControlContent::MakeWhiteSwatch() {
    ChangeContent([](NContentData& data) {
        data.colorIndex = -1;
        data.explicitColor = NColor::FromRGBA(255, 255, 255, 255);
        data.borderX = 5;
        data.borderY = 5;
        data.flags |= NContentData::ExplicitBorders;
    });
}
