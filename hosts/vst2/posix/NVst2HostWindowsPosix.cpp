#include "hosts/vst2/NVst2HostWindows.h"

// Editors are not embedded into host windows here.
bool ResizeHostWindows(void*, int32_t, int32_t) { return false; }
