#include "setup/payload/NSizeStream.h"
