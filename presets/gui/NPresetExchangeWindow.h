#pragma once
// The online preset exchange as the user sees it: a progress window of five steps over the window
// that started it, and the exchange a preset window runs when it is due.

#include <memory>

#include "presets/NPresetExchange.h"

class NControl;
class NPresetManagerBase;

struct NPresetExchangeWindow {
    // A progress window over parent for NPresetExchange::makeProgress (installed at GUI start-up).
    static std::unique_ptr<NPresetExchangeProgress> MakeProgress(NControl* parent);
    // The manager's exchange with the script at address, shown over parent: the preset window's
    // automatic exchange. Also known as NPresetManagerT::ExchangePresetsOnline.
    static int32_t Run(NPresetManagerBase& manager, const NString& address, NControl* parent);
};
