#pragma once
// Where the system has no registry, NRegistryKey keeps the same tree in files: one folder
// per key (names with A-Z folded to a-z, other characters than a-z, 0-9, '-', '_' and ' '
// written as %XX of their UTF-8 bytes), its values in the file "values.bin" of that
// folder (checked on every read; replaced whole, through a temporary file, on every write).

#include "core/text/NString.h"

namespace NRegistryStore {

// The folder the roots lie in; empty: "Registry" in the per-user data folder (system path
// kind 1). Keys opened before keep their place.
void SetFolder(const NString& folder);
NString GetFolder();

}  // namespace NRegistryStore
