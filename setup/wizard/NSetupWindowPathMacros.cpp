#include "core/NException.h"
#include "core/files/NFile.h"
#include "setup/wizard/NSetupWindow.h"

namespace {

// A chosen folder may itself hold a macro name in braces; whole passes stop here rather than run forever.
constexpr int32_t setupWindowMacroMaxPasses = 16;

}  // namespace

void NSetupWindow::CreatePathMacros() {
    macroNames.Clear();
    macroValues.Clear();
    for (int32_t kind = 0; kind < NFile::SystemPathKindCount; ++kind) {
        try {
            NString folder = NFile::GetSystemPath(kind);
            if (x64 != 0) folder.ReplaceNoCase(NString(" (x86)"), NString());
            AddPathMacro(NString(NFile::SystemPathNames[kind]), folder);
        } catch (const NException&) {
            // A folder the system does not give has no macro; destinations naming it keep the braces.
            NReportSystemException("Creating path macros");
        }
    }
    AddPathMacro(NString(".exe"), NString(".exe"));
}

void NSetupWindow::AddPathMacro(const NString& name, const NString& value) {
    macroNames.Add(NString("{") + name + NString("}"));
    macroValues.Add(value);
}

NString NSetupWindow::ExpandPathMacros(const NString& text) const {
    NString result = text;
    for (int32_t pass = 0; pass < setupWindowMacroMaxPasses; ++pass) {
        int32_t replaced = 0;
        for (int32_t i = 0; i < macroNames.Count() && i < macroValues.Count(); ++i)
            replaced += result.ReplaceNoCase(macroNames[i], macroValues[i]);
        if (replaced == 0) break;
    }
    return result;
}
