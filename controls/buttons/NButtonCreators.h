#pragma once
// The control definition names of the button family: "button" (NButton), "repeaterbutton"
// (NRepeaterButton) and "checkbox" (NCheckBox), each built with an empty single-line face and then reading its element.

// Registers the names with the control definition loader; a second call replaces them with the same.
void RegisterButtonCreators();
