// What other programs can put on the clipboard, on any bytes: the input is offered under each format the
// library reads, in turn, and read there: the text (UTF-16 and 8-bit), an "OrvendelColor" colour pasted
// into a colour editor, an "EqBand" band pasted into the equalizer's band window, and a clipboard-manager
// file (compressed or plain) loaded into an equalizer band. Each is read or refused with NException; a
// band read is clamped into its ranges.

#include <cmath>
#include <cstring>
#include <memory>

#include "audio/equalizer/NEqualizerProcessor.h"
#include "audio/gui/NEqualizerBandWindow.h"
#include "audio/gui/NEqualizerEditor.h"
#include "controls/colors/NColorEditor.h"
#include "core/threads/NLock.h"
#include "fuzz/FuzzGuiSupport.h"
#include "fuzz/FuzzSupport.h"
#include "gui/control/NControl.h"
#include "hosts/module/NModule.h"
#include "presets/NClipboardManagerT.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/resources/NBuiltinResources.h"

namespace {

void ClipboardOffer(uint32_t format, const uint8_t* data, size_t size) {
    NDataBlockHolder block(NDataBlock::Create());
    block->Allocate(static_cast<int32_t>(size));
    if (size > 0) std::memcpy(block->data, data, size);
    NClipboard::SetData(format, std::move(block));
}

void ClipboardCheckBand(const NEqualizerBase::BandPoint& band) {
    FuzzSupport::Check(std::isfinite(band.x) && std::isfinite(band.y) && std::isfinite(band.q), "a band's values");
}

// The equalizer, its editor and a band window open over it, made once.
struct ClipboardEqualizer {
    ClipboardEqualizer() {
        NRegisterBuiltInResources(NBuiltInResourceBlock, NBuiltInResourceBlockSize);
        EnsureModuleCreated();
        equalizer.lock = &lock;
        equalizer.sampleRate = 48000.0;
        equalizer.Update();
        editor = std::make_unique<NEqualizerEditor>(equalizer);
        window = std::make_unique<NWindow>(nullptr, NString("clipboard"));
        NWindow::InitializeWindow(window.get(), nullptr, NString("clipboard"), false, 0, 0, 600, 400, 0);
        editor->CreateEditor(window.get());
        editor->OpenBandWindow(2);
        colors = new NColorEditor(window.get(), NString("colors"));
    }
    NLock lock;
    NEqualizerProcessor equalizer;
    std::unique_ptr<NEqualizerEditor> editor;
    std::unique_ptr<NWindow> window;
    NColorEditor* colors = nullptr;  // a child of window
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > FuzzSupport::MaxInput) return -1;
    FuzzGuiSupport::System();
    static ClipboardEqualizer* owner = new ClipboardEqualizer;

    ClipboardOffer(NClipboard::UnicodeTextFormat, data, size);
    ClipboardOffer(NClipboard::TextFormat, data, size);
    FuzzSupport::Refusable([] { NClipboard::GetText(); });

    ClipboardOffer(NColorEditor::ClipboardFormat(), data, size);
    owner->colors->PasteColor();

    ClipboardOffer(NEqualizerBandWindow::ClipboardFormat(), data, size);
    if (NEqualizerBandWindow* window = owner->editor->bandWindow.Get()) {
        FuzzSupport::Refusable([&] { window->PasteBand(); });
        ClipboardCheckBand(*window->band);
    }

    static const NString file = CombinePaths(FuzzSupport::ProcessFolder("clipboard"), NString("band.eqband"));
    FuzzSupport::WriteFile(file, data, size);
    NEqualizerBase::BandPoint band = owner->equalizer.bands[0];
    NClipboardManagerT<NEqualizerBase::BandPoint> manager;
    manager.Target = &band;
    manager.Name = NString("EqBand");
    if (FuzzSupport::Refusable([&] { manager.LoadFromFile(file); })) {
        band.Limit();
        ClipboardCheckBand(band);
    }
    FuzzGuiSupport::Settle();
    return 0;
}
