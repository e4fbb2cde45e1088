#include "shapes/gui/envelopes/NEnvelopePresets.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/threads/NLock.h"
#include "shapes/NEnvelope.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/style/NDrawerUsingStyle.h"
#include "gui/control/NControl.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindows.h"
#include "shapes/gui/envelopes/NEnvelopeGraphDrawing.h"
#include "streams/NStorage.h"

namespace {

const char* const EnvelopePresetsRangeKeys[4] = {"minx", "maxx", "miny", "maxy"};

void EnvelopePresetsRange(const NEnvelope& envelope, double (&range)[4]) {
    range[0] = envelope.MinX;
    range[1] = envelope.MaxX;
    range[2] = envelope.MinY;
    range[3] = envelope.MaxY;
}

}  // namespace

bool NEnvelopePresetStore(NEnvelopePresetBase& owner, NXMLItem& preset) {
    auto hold = NSynchronizerHolder::AcquireIfAny(owner.GetLock(), -1);
    NEnvelope& envelope = *owner.GetEnvelope();
    double range[4];
    EnvelopePresetsRange(envelope, range);
    for (int32_t i = 0; i < 4; ++i)
        preset.SetAttribute(NString(EnvelopePresetsRangeKeys[i]), NString::FormatDouble(range[i], 12));
    NEnvelopeGraphBase::LoadFromXML(envelope, NStorage{true, &preset});
    return true;
}

bool NEnvelopePresetLoad(NEnvelopePresetBase& owner, NXMLItem& preset) {
    {
        auto hold = NSynchronizerHolder::AcquireIfAny(owner.GetLock(), -1);
        NEnvelopeGraphBase::LoadFromXML(*owner.GetEnvelope(), NStorage{false, &preset});
    }
    owner.EnvelopeChanged();
    return true;
}

bool NEnvelopePresetPicture(NEnvelopePresetBase& owner, const NXMLItem& preset, NSharedContent& content,
                            NControl* control) {
    auto hold = NSynchronizerHolder::AcquireIfAny(owner.GetLock(), -1);
    const NEnvelope& current = *owner.GetEnvelope();
    double range[4];
    EnvelopePresetsRange(current, range);
    for (int32_t i = 0; i < 4; ++i) {
        const NString text =
            preset.GetAttributeOrDefault(NString(EnvelopePresetsRangeKeys[i]), NString::FormatDouble(range[i], 6));
        if (!(std::fabs(ReadFiniteDouble(text) - range[i]) < 1e-50)) return false;
    }
    NEnvelope envelope(range[0], range[1], range[2], range[3]);
    NXMLItem copy;
    copy.CopyFrom(preset);
    NEnvelopeGraphBase::LoadFromXML(envelope, NStorage{false, &copy});

    NStyle* style = control != nullptr ? control->GetStyle() : nullptr;
    if (style == nullptr && NWindows::Root() != nullptr) style = NWindows::Root()->DefaultStyle();
    int32_t width = 48, height = 48;
    if (style != nullptr) {
        width = style->ScaleX(width);
        height = style->ScaleY(height);
    }
    // A hostile style scale must not give a picture without pixels or a huge one.
    width = std::clamp(width, 3, 4096);
    height = std::clamp(height, 3, 4096);
    // In the control's visual state: state 0 would give every picture the faded look of a disabled control.
    const uint8_t state = control != nullptr ? control->GetVisualState() : uint8_t(NVisualState::Enabled);
    NColor background = NColor::FromRGBA(0, 0, 255, 255);
    if (style != nullptr) style->GetColor(background, NStdColor::Blue, control, state);
    NColor frame = background;
    frame.alpha = static_cast<uint8_t>((background.alpha + 1) >> 3);
    background.alpha = 0;

    auto picture = std::make_unique<NBitmap>(NVector2DT<int>{width, height}, true);
    {
        NDrawerUsingStyle<NDrawerToNBitmap> drawer(picture.get(), style, control, state, 0, false);
        drawer.FillRectangle({0, 0, width - 1, height - 1}, background, NColorOp::Copy);
        drawer.Rectangle({0, 0, width - 1, height - 1}, frame, NColorOp::Copy);
        // With no style at all the drawer's colour query throws: the preset would get no picture, not
        // even its frame.
        if (style != nullptr) DrawEnvelopeCurve(envelope, drawer, NColorOp::Overlay);
    }
    if (!content) content = NSharedContent::Create();
    content.Edit().SetOwnedBitmap(std::move(picture));
    return true;
}
