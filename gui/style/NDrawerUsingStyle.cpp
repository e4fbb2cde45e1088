#include "gui/style/NDrawerUsingStyle.h"

#include "gui/control/NControl.h"
#include "gui/style/NStyle.h"

template <class Base>
NDrawerUsingStyle<Base>::NDrawerUsingStyle(NBitmap* bitmap, NStyle* style, NControl* control, uint8_t stateFlags,
                                           uint8_t textShadow, bool useSystemDrawing)
    : Base(bitmap != nullptr ? *bitmap : emptyBitmap_, useSystemDrawing),
      control(control),
      stateFlags(stateFlags),
      style(style) {
    this->textShadowStrength = textShadow;
}

template <class Base>
NDrawerUsingStyle<Base>::~NDrawerUsingStyle() = default;

template <class Base>
NBitmap& NDrawerUsingStyle<Base>::GetStyleBitmap(int32_t index) {
    if (style == nullptr) return Base::GetStyleBitmap(index);
    NBitmap* found = style->GetStdIcon(static_cast<NStdIcon>(index), control, stateFlags);
    return found != nullptr ? *found : emptyBitmap_;
}

template <class Base>
NBitmap& NDrawerUsingStyle<Base>::GetStyleExtraBitmap(int32_t index) {
    if (style == nullptr) return Base::GetStyleExtraBitmap(index);
    NBitmap* found = style->GetStdBitmap(static_cast<NStdBitmap>(index), control, stateFlags);
    return found != nullptr ? *found : emptyBitmap_;
}

template <class Base>
NFont& NDrawerUsingStyle<Base>::GetFont(int32_t index) {
    if (style == nullptr) return Base::GetFont(index);
    if (index == -1) index = control != nullptr ? control->font : 0;
    NFont* found = style->GetFont(static_cast<NStdFont>(index), control, stateFlags);
    if (found != nullptr) return *found;
    if (!emptyFont_) emptyFont_ = std::make_unique<NFont>();
    return *emptyFont_;
}

template <class Base>
NColor NDrawerUsingStyle<Base>::GetColor(int32_t index) {
    if (style == nullptr) return Base::GetColor(index);
    NColor colour;
    return style->GetColor(colour, static_cast<NStdColor>(index), control, stateFlags);
}

template <class Base>
NColor NDrawerUsingStyle<Base>::GetRawColor(int32_t index) {
    if (style == nullptr) return Base::GetRawColor(index);
    return NColor::FromWord(static_cast<uint32_t>(style->GetMetric(static_cast<NStyleMetric>(index))));
}

template <class Base>
int32_t NDrawerUsingStyle<Base>::GetMetric(int32_t index) {
    if (style == nullptr) return Base::GetMetric(index);
    return style->GetMetric(static_cast<NStyleMetric>(index));
}

template <class Base>
uint32_t NDrawerUsingStyle<Base>::GetStateAlpha() {
    if (style == nullptr) return Base::GetStateAlpha();
    const NStyleMetric metric =
        (stateFlags & NVisualState::Enabled) != 0 ? NStyleMetric::AlphaEnabled : NStyleMetric::AlphaDisabled;
    return static_cast<uint32_t>(style->GetMetric(metric));
}

template <class Base>
int32_t NDrawerUsingStyle<Base>::ScaleX(int32_t value) {
    return style != nullptr ? style->ScaleX(value) : Base::ScaleX(value);
}

template <class Base>
int32_t NDrawerUsingStyle<Base>::ScaleY(int32_t value) {
    return style != nullptr ? style->ScaleY(value) : Base::ScaleY(value);
}

template <class Base>
uint8_t NDrawerUsingStyle<Base>::GetFlags() {
    return stateFlags;
}

template <class Base>
void NDrawerUsingStyle<Base>::SetFlags(int32_t flags) {
    stateFlags = static_cast<uint8_t>(flags);
}

template class NDrawerUsingStyle<NDrawerToNBitmap>;
