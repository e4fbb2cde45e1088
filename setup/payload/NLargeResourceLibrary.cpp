#include "setup/payload/NLargeResourceLibrary.h"
