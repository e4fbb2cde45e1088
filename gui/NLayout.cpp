#include "gui/NLayout.h"

void NLayout::ReleaseControl(NControl*) {}

int32_t NLayout::GetGrowDirections() { return 0; }
