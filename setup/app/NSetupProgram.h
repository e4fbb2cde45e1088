#pragma once
// The setup program from its split command line to its exit code; the program's entry (setup/entry/)
// splits the command line and calls it.

#include <cstdint>

#include "core/text/NStringList.h"

// Records the processor's features and chooses the vector library's code path, installs the wizard's choice pages,
// creates the program's module object (an NSetupApplication), hands it the arguments (without the program's name; a
// program started without arguments passes its own path as the one argument), initialises and runs it, then destroys
// it. A failure that leaves Initialize or Run is shown in the system's message box (NException: its message; anything
// else: "Fatal exception occured. Please contact the developer.") and gives -1.
int32_t RunSetupProgram(const NStringList& arguments);
