#include "streams/resources/NBuiltinResources.h"

#include "streams/resources/tools/NBuiltinResources.inc"
