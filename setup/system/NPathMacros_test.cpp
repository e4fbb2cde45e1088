#include "setup/system/NPathMacros.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/text/NStringTestSupport.h"

namespace {

std::string PathMacrosShow(const NString& s) { return NStringTestSupport::Utf8(s); }

std::vector<std::string> pathMacrosLog;
void PathMacrosSink(const NString& text) { pathMacrosLog.push_back(PathMacrosShow(text)); }

// System folders as a 32-bit program on a 64-bit Windows sees them; the start menu has none.
NString PathMacrosFolders(int32_t kind) {
    switch (kind) {
    case 5: return NString("C:/Program Files (x86)");
    case 6: return NString("C:/Program Files (X86)/Common Files");
    case 7: NThrowGeneral(NString("Could not retrieve system path."));
    default: return NString::Printf("C:/kind%d", kind);
    }
}

TEST(NPathMacros, TheTableHoldsTheSystemFoldersAndExe) {
    for (const bool x64 : {false, true}) {
        SCOPED_TRACE(x64);
        pathMacrosLog.clear();
        const NDebugMessageSink previous = SetDebugMessageSink(PathMacrosSink);
        NPathMacros macros;
        macros.AddPathMacro(NString("dropped"), NString("by the rebuild"));
        macros.CreatePathMacros(x64, PathMacrosFolders);
        SetDebugMessageSink(previous);

        EXPECT_EQ(pathMacrosLog, std::vector<std::string>{"SYSTEM EXCEPTION! Creating path macros"});
        ASSERT_EQ(macros.Names().Count(), 16);  // fifteen kinds and ".exe"
        ASSERT_EQ(macros.Values().Count(), 16);
        EXPECT_EQ(PathMacrosShow(macros.Names()[0]), "{data}");
        EXPECT_EQ(PathMacrosShow(macros.Names()[7]), "{userstartmenu}");
        EXPECT_EQ(PathMacrosShow(macros.Names()[15]), "{.exe}");
        EXPECT_EQ(PathMacrosShow(macros.Values()[15]), ".exe");
        EXPECT_EQ(PathMacrosShow(macros.ExpandPathMacros(NString("{programfiles}|{components}|{startmenu}"))),
                  x64 ? "C:/Program Files|C:/Program Files/Common Files|{startmenu}"
                      : "C:/Program Files (x86)|C:/Program Files (X86)/Common Files|{startmenu}");
    }
}

TEST(NPathMacros, ExpansionReplacesEveryMacroUntilNothingChanges) {
    NPathMacros macros;
    macros.CreatePathMacros(false, PathMacrosFolders);
    macros.AddPathMacro(NString("plugins"), NString("{ProgramFiles}/Orvendel"));  // a folder chosen with a macro in it
    macros.AddPathMacro(NString("odd"), NString("a {odd} b"));  // a chosen folder holding its own name
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"no macro", "no macro"},
        {"{ProgramFiles}/Orvendel/setup{.EXE}", "C:/Program Files (x86)/Orvendel/setup.exe"},
        {"{temp}{temp}", "C:/kind15C:/kind15"},
        {"{plugins}/Quindrel.dll", "C:/Program Files (x86)/Orvendel/Quindrel.dll"},
        {"{unknown}/x and {startmenu}", "{unknown}/x and {startmenu}"},
        {"{data", "{data"},
    };
    for (const auto& [text, expanded] : cases)
        EXPECT_EQ(PathMacrosShow(macros.ExpandPathMacros(NString(text))), expanded) << text;
    // Each pass puts the value in again; the passes end all the same.
    const std::string odd = PathMacrosShow(macros.ExpandPathMacros(NString("{odd}")));
    EXPECT_EQ(odd.rfind("a a ", 0), 0u) << odd;
    EXPECT_NE(odd.find("{odd}"), std::string::npos);
}

TEST(NPathMacros, TheSystemsOwnFolders) {
    NPathMacros macros;
    macros.CreatePathMacros(false);
    ASSERT_EQ(macros.Names().Count(), NFile::SystemPathKindCount + 1);
    for (int32_t kind = 0; kind < NFile::SystemPathKindCount; ++kind) {
        NString name(u"{");
        name.Append(NString(NFile::SystemPathNames[kind]).ToUpperCase());
        name.Append(u'}');
        EXPECT_EQ(PathMacrosShow(macros.ExpandPathMacros(name)), PathMacrosShow(NFile::GetSystemPath(kind))) << kind;
    }
}

}  // namespace
