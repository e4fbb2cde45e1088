#pragma once
// NDrawerUsingStyle<Base>: a drawer bound to a style, a control and the control's visual state as they were
// when the drawer was made. It draws as Base does and answers the drawer's style queries through the style:
//
//   GetStyleBitmap(i)       the style's standard icon i (NStyle::GetStdIcon) for the control and state
//   GetStyleExtraBitmap(i)  the style's standard bitmap i (NStyle::GetStdBitmap)
//   GetFont(n)              the style's font n; -1 is the control's own font (0 without a control)
//   GetColor(i)             the style's colour of role i for the control and state
//   GetRawColor(i)          style metric i as a 32-bit value (NStyle::GetMetric)
//   GetMetric(i)            style metric i (NStyle::GetMetric)
//   GetStateAlpha           metric "alphaenabled" when the state has the enabled bit, else "alphadisabled"
//   ScaleX, ScaleY          the style's scaling
//   GetFlags, SetFlags      the bound visual state
//
// An index the style has no bitmap for gives an empty bitmap. A drawer without a style answers the queries
// as a bare drawer does (they throw). Base is NDrawerToNBitmap, the only instance the program uses.

#include <cstdint>
#include <memory>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "graphics/text/NFont.h"

class NControl;
class NStyle;

// What a style drawer hands out when it has nothing better: the empty bitmap it draws into when made
// without a bitmap (so that it draws nothing) and answers for a missing picture, and an unloaded font
// for a style without one. A base of the drawer so that it exists before the drawer's base is built.
class NStyleDrawerFallbacks {
protected:
    NBitmap emptyBitmap_;
    std::unique_ptr<NFont> emptyFont_;
};

template <class Base>
class NDrawerUsingStyle : private NStyleDrawerFallbacks, public Base {
public:
    // A drawer of bitmap (null: an empty bitmap of its own, for measuring and style queries) bound to a
    // style (may be null), a control (may be null) and a visual state; textShadow is the strength of the
    // shadow under text, useSystemDrawing the bitmap drawer's byte.
    NDrawerUsingStyle(NBitmap* bitmap, NStyle* style, NControl* control, uint8_t stateFlags, uint8_t textShadow,
                      bool useSystemDrawing);
    ~NDrawerUsingStyle() override;

    NBitmap& GetStyleBitmap(int32_t index) override;
    NBitmap& GetStyleExtraBitmap(int32_t index) override;
    NFont& GetFont(int32_t index) override;
    NColor GetColor(int32_t index) override;
    NColor GetRawColor(int32_t index) override;
    int32_t GetMetric(int32_t index) override;
    uint32_t GetStateAlpha() override;
    int32_t ScaleX(int32_t value) override;
    int32_t ScaleY(int32_t value) override;
    uint8_t GetFlags() override;
    void SetFlags(int32_t flags) override;

    NControl* control;
    uint8_t stateFlags;
    NStyle* style;
};

extern template class NDrawerUsingStyle<NDrawerToNBitmap>;
