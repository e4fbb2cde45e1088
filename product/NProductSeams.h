#pragma once
// The product's start-up of its seams. The lower libraries leave process-wide hooks open where they may not
// name the library that answers them (the editor frame cannot name the preset bar, the modulator editor cannot
// name the product's menus, the GUI root cannot name the controls); the product, which links them all, fills
// them. Every such hook the plug-in needs is filled from here, so that one list shows who answers whom
// (the table of seams in the docs).

class NWindows;
class NString;

// Fills the plug-in's process-wide hooks: the module class, the style configuration saver, the ring
// modulator's editor builder, the editor frame's seams, the modulator editor's and modulator buttons' hooks,
// the controller editor's parameter chooser and preset bar, the adapter's editor notices and the product
// editor's header and menu commands. A hook a test already filled keeps its function. Called once, when the
// plug-in's library loads (before any host entry runs); tests may call it again after replacing hooks.
void InstallProductSeams();

// The GUI start-up's hooks, filled before the GUI root is made: the module source reader of the styles, the
// caption bars' buttons, the style configuration window, the creators of the controls a definition names, the
// value controls' entry dialog, the colour editors' presets, the preset name prompt and the online exchange's
// progress window. Called by InitializeNWindows each time it makes a root; every step is idempotent.
void InstallGuiSeams();

// The hooks that answer through the GUI root once it exists: F1 help on the control under the pointer (with
// the help files of dataFolder), the closing question of windows, and the documentation generator.
void InstallGuiRootSeams(NWindows& root, const NString& dataFolder);
