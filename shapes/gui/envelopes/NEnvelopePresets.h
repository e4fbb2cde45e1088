#pragma once
// The envelope presets, kind "nenvelope": a preset holds the range of the graph it was made on ("minx",
// "maxx", "miny", "maxy") and the envelope's XML form; rows show a picture of the envelope only when that
// range is the edited graph's, since an envelope drawn for another range would mislead.

#include <cstdint>

#include "shapes/gui/envelopes/NEnvelopeGraph.h"
#include "gui/content/NContentData.h"
#include "presets/NPresetManagerT.h"
#include "streams/xml/NXMLItem.h"

class NControl;

// The range and the envelope of owner into preset, under owner's lock. True.
// Also known as NPresetManagerT<NEnvelopeGraph>::StorePreset and NEnvelopePresetBase::SavePreset.
bool NEnvelopePresetStore(NEnvelopePresetBase& owner, NXMLItem& preset);
// Reads preset into owner's envelope under its lock (points normalised into the range), then announces the
// change. True.
bool NEnvelopePresetLoad(NEnvelopePresetBase& owner, NXMLItem& preset);
// A picture of the preset's envelope (48 x 48 scaled by control's style) as content's owned picture; false,
// content untouched, when the preset's range is not owner's.
// Also known as NPresetManagerT<NEnvelopeGraph>::MakePresetPicture.
bool NEnvelopePresetPicture(NEnvelopePresetBase& owner, const NXMLItem& preset, NSharedContent& content,
                            NControl* control);

template <>
struct NPresetHooks<NEnvelopeGraph> {
    static bool Save(NEnvelopeGraph& graph, NXMLItem& preset, int32_t, void*, bool) {
        return NEnvelopePresetStore(graph, preset);
    }
    static bool Load(NEnvelopeGraph& graph, NXMLItem& preset, void*) { return NEnvelopePresetLoad(graph, preset); }
};

// The preset manager the two envelope editors embed.
using NEnvelopeGraphPresetManager = NPresetManagerT<NEnvelopeGraph>;

// A preset made on other ranges than the envelope's is refused: it gets no row.
template <class X>
struct NPresetRowContent;
template <>
struct NPresetRowContent<NEnvelopeGraph> {
    static bool Make(NPresetManagerT<NEnvelopeGraph>& manager, const NXMLItem& preset, NSharedContent& content,
                     NControl* owner) {
        return NEnvelopePresetPicture(*manager.Target, preset, content, owner);
    }
};
