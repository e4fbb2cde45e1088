#include "controls/trees/NDirectoryTreeShell.h"

bool NDirectoryTreeShell::LoadSmallIcon(const NString&, NBitmap&) { return false; }
