#include "setup/system/NRegistryTestSupport.h"

// The real registry: the tests keep to their own key below HKEY_CURRENT_USER\Software.
void NRegistryTestSupport::UseStoreFolder(const NString&) {}
