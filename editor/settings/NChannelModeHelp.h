#pragma once
// The channel modes as the settings window and the header's channel-mode menu show them.

#include <cstdint>

#include "core/text/NString.h"

// The menu name of channel mode 0..7 ("Left + Right", "Left", "Right", "Mid", "Side", "Mid + Side",
// "Left + Right (neg)", "Surround"); the empty text outside.
NString GetChannelModeMenuName(int32_t mode);

// Rich-text help of channel mode 0..7: "<p><b>" menu name "</b><p>" and the mode's description
// through TranslateText; the empty text outside.
// Also known as GetChannelModeDescription.
NString GetChannelModeHelpText(int32_t mode);

// The short name of channel mode 0..7 on the header's channel-mode button ("L+R", "L", "R", "M", "S",
// "M+S", "L+R-", "7.1"); the empty text outside.
NString GetChannelModeShortName(int32_t mode);
