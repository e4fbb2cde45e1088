#pragma once
// The control definition name of the graph family: "grapheditor" (NGraphEditor), built with an empty name and
// reading only the keys every control reads; its graphs are added in code.

// Registers the name with the control definition loader; a second call replaces it with the same.
void RegisterGraphCreators();
