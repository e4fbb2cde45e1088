#pragma once
// The control definition names of the scrolling controls: "scrollbar" (NScrollBar, vertical over 0..100
// with page 10 and step 1 until its element says otherwise) and "zoomer" (NZoomer, whose element builds
// its bar and buttons).

// Registers the names with the control definition loader; a second call replaces them with the same.
void RegisterScrollingCreators();
