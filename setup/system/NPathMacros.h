#pragma once
// The path macros of the setup window: folder names in braces ("{programfiles}",
// "{userdata}", one per chosen directory ...) that destinations of the setup definition are
// written with, and their expansion. The window holds one table and forwards to it.

#include <cstdint>

#include "core/text/NStringList.h"

class NPathMacros {
public:
    // The folder of a system path kind (NFile::GetSystemPath); throws when it has none.
    using SystemFolderSource = NString (*)(int32_t kind);

    // Rebuilds the table: the sixteen system folders in kind order under their names
    // (NFile::SystemPathNames), then ".exe" for ".exe". With x64 (a 64-bit configuration)
    // every " (x86)" is removed from the folders. A kind without a folder gets no macro;
    // its failure goes to the debug log ("SYSTEM EXCEPTION! Creating path macros").
    void CreatePathMacros(bool x64, SystemFolderSource source = nullptr);
    // Appends the macro "{" + name + "}" with the value.
    void AddPathMacro(const NString& name, const NString& value);
    // The text with every macro replaced (names found without regard to ASCII case), in
    // passes over the whole table until one pass replaces nothing. Text in braces that
    // is no macro stays. A value holding a macro name is expanded in the next pass; the
    // passes end after one more than there are macros, so a value that holds its own
    // name (a folder the user chose may hold braces) cannot make them endless.
    NString ExpandPathMacros(const NString& text) const;

    // The macro names ("{name}") and their values, in the order they were added.
    const NStringList& Names() const noexcept { return names_; }
    const NStringList& Values() const noexcept { return values_; }

private:
    NStringList names_;
    NStringList values_;
};
