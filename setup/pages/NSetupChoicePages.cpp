#include "setup/pages/NSetupChoicePages.h"

#include "setup/pages/NComponentSetupPage.h"
#include "setup/pages/NConfigurationSetupPage.h"
#include "setup/pages/NDirectorySetupPage.h"
#include "setup/wizard/NSetupWindow.h"

void InstallSetupChoicePages(NSetupWindowParts& parts) {
    parts.configuration = &MakeConfigurationSetupPage;
    parts.components = &MakeComponentSetupPage;
    parts.directories = &MakeDirectorySetupPage;
}
