#include "presets/gui/NPresetExchangeWindow.h"

#include "core/NException.h"
#include "dialogs/NProgressWindow.h"
#include "gui/content/NContentData.h"
#include "presets/NPresetManagerBase.h"

namespace {

class NPresetExchangeWindowProgress final : public NPresetExchangeProgress {
public:
    explicit NPresetExchangeWindowProgress(NControl* parent)
        : window_(NContentData::CreateSharedFromString(NString(), 0), parent, 0, 5, 0, false, 1, NString()) {
        // Seen before the exchange blocks the GUI thread in its first request.
        NWindow::ShowNow(&window_);
    }
    // The window is drawn at once with each new line.
    void SetMessage(const NString& message) override {
        window_.SetInfo(NContentData::CreateSharedFromString(message, 0), 0);
    }
    void Advance() override { window_.AddProgress(1, 0); }

private:
    NProgressWindow window_;
};

}  // namespace

std::unique_ptr<NPresetExchangeProgress> NPresetExchangeWindow::MakeProgress(NControl* parent) {
    return std::make_unique<NPresetExchangeWindowProgress>(parent);
}

int32_t NPresetExchangeWindow::Run(NPresetManagerBase& manager, const NString& address, NControl* parent) {
    return manager.ExchangeOnline(address, parent);
}
