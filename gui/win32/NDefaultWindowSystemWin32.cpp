#include "gui/NDefaultWindowSystem.h"

#include "gui/offscreen/NWindowSystemOffscreen.h"

// Until the native window system is built, Windows runs the off-screen one as well.
NWindowSystem* NCreateDefaultWindowSystem() { return new NWindowSystemOffscreen; }
