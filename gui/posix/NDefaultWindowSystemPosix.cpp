#include "gui/windows/NDefaultWindowSystem.h"

#include "gui/offscreen/NWindowSystemOffscreen.h"

NWindowSystem* NCreateDefaultWindowSystem() { return new NWindowSystemOffscreen; }
