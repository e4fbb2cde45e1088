#include "gui/windows/NDefaultWindowSystem.h"

#include "gui/win32/NWindowSystemMSWindows.h"

NWindowSystem* NCreateDefaultWindowSystem() { return new NWindowSystemMSWindows; }
