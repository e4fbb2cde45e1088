#include "setup/system/NRegistryTestSupport.h"
#include "setup/system/posix/NRegistryStore.h"

void NRegistryTestSupport::UseStoreFolder(const NString& folder) { NRegistryStore::SetFolder(folder); }
