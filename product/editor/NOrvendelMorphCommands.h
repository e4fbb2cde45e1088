#pragma once
// The header's Morph and random commands of the product (editor/morph), bound to its preset slots.

// Installs the commands into OrvendelEditorSeams() (onMorph, onRandom) where they are empty; at start-up
// (InstallOrvendelEditorSeams).
void InstallMorphCommands();
