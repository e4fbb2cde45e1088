#include "setup/system/NPathMacros.h"

#include "core/NException.h"
#include "core/files/NFile.h"

void NPathMacros::CreatePathMacros(bool x64, SystemFolderSource source) {
    if (source == nullptr) source = NFile::GetSystemPath;
    names_.Clear();
    values_.Clear();
    for (int32_t kind = 0; kind < NFile::SystemPathKindCount; ++kind) {
        try {
            NString folder = source(kind);
            if (x64) folder.ReplaceNoCase(NString(" (x86)"), NString());
            AddPathMacro(NString(NFile::SystemPathNames[kind]), folder);
        } catch (const NException&) {
            // The destinations that use this macro keep its name in braces.
            NReportSystemException("Creating path macros");
        }
    }
    AddPathMacro(NString(".exe"), NString(".exe"));
}

void NPathMacros::AddPathMacro(const NString& name, const NString& value) {
    NString macro(u"{");
    macro.Append(name);
    macro.Append(u'}');
    names_.Add(macro);
    values_.Add(value);
}

NString NPathMacros::ExpandPathMacros(const NString& text) const {
    NString result = text;
    const int32_t count = names_.Count();
    for (int32_t pass = 0; pass <= count; ++pass) {
        int32_t replaced = 0;
        for (int32_t i = 0; i < count; ++i) replaced += result.ReplaceNoCase(names_[i], values_[i]);
        if (replaced == 0) break;
    }
    return result;
}
