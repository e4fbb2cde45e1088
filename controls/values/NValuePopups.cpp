#include "controls/values/NValuePopups.h"

namespace {

// Set while a menu and dialog layer is running; read on the GUI thread only.
NValuePopupMaker* installedValuePopupMaker = nullptr;

}  // namespace

void SetValuePopupMaker(NValuePopupMaker* maker) noexcept { installedValuePopupMaker = maker; }

NValuePopupMaker* GetValuePopupMaker() noexcept { return installedValuePopupMaker; }
