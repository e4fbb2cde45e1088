#include "streams/NBuiltinResources.h"

#include "streams/tools/NBuiltinResources.inc"
