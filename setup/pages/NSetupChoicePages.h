#pragma once
// The wizard's choice pages (configuration, components, directories) handed to the wizard window.

struct NSetupWindowParts;

// Sets the makers of the configuration, component and directory pages in parts.
void InstallSetupChoicePages(NSetupWindowParts& parts);
