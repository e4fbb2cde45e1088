#pragma once
// The control definition names of the edits: "edit" (NEdit), "multilineedit" (NMultiLineEdit, multi-line and
// stretching vertically) and "comboedit" (NComboEdit, whose "items" element gives its choices), each built
// empty and then reading its element.

// Registers the names with the control definition loader; a second call replaces them with the same.
void RegisterEditCreators();
