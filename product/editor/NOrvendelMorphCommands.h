#pragma once
// The header's Morph and random commands of the product (editor/morph), bound to its preset slots.

// Installs the commands into OrvendelEditorSeams() (onMorph, onRandom); GUI thread, before the first
// editor opens.
void InstallMorphCommands();
