#pragma once
// The control definition names of the view controls: "splitter" (NSplitter without background, its grid
// and cells from its element). Scrollers and viewers are built by code and have no element of their own.

// Registers the names with the control definition loader; a second call replaces them with the same.
void RegisterViewCreators();
