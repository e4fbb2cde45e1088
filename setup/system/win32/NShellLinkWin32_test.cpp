#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "gui/help/NHelpTestSupport.h"
#include "setup/system/NLinks.h"

namespace {

using ShellLinkWin32Test = NHelpTestSupport::FolderTest;

std::wstring ShellLinkWin32Wide(const NString& text) {
    std::wstring out;
    for (int32_t i = 0; i < text.Length(); ++i) out.push_back(static_cast<wchar_t>(text.CharAt(i)));
    return out;
}

NString ShellLinkWin32Text(const wchar_t* text) {
    NString out;
    for (; *text != 0; ++text) out.Append(static_cast<char16_t>(*text));
    return out;
}

// Reads a saved link back through the shell's own link object: its description and target.
bool ShellLinkWin32Read(const NString& file, NString& description, NString& target) {
    CoInitialize(nullptr);
    bool read = false;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* persist = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
            NString system = file;
            system.ReplaceChar(u'/', NString("\\"));
            wchar_t buffer[1024] = {};
            if (SUCCEEDED(persist->Load(ShellLinkWin32Wide(system).c_str(), STGM_READ)) &&
                SUCCEEDED(link->GetDescription(buffer, 1024))) {
                description = ShellLinkWin32Text(buffer);
                buffer[0] = 0;
                read = SUCCEEDED(link->GetPath(buffer, 1024, nullptr, 0));
                target = ShellLinkWin32Text(buffer);
            }
            persist->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return read;
}

TEST_F(ShellLinkWin32Test, TheShellReadsTheLinkBack) {
    const NString program = CombinePaths(root, NString("Quindrel.exe"));
    std::FILE* f = NFileSystem::OpenCFile(program, "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    CreateFileLink(program, CombinePaths(root, NString("a")), NString("-x"), NString(u"Läuft"));
    CreateFileLink(program, CombinePaths(root, NString("b")), NString(), NString());
    NString system = program;
    system.ReplaceChar(u'/', NString("\\"));
    NString description, target;
    ASSERT_TRUE(ShellLinkWin32Read(CombinePaths(root, NString("a.lnk")), description, target));
    EXPECT_EQ(NStringTestSupport::Utf8(description), "Läuft");
    EXPECT_EQ(target.CompareNoCase(system), 0) << NStringTestSupport::Utf8(target);
    ASSERT_TRUE(ShellLinkWin32Read(CombinePaths(root, NString("b.lnk")), description, target));
    EXPECT_EQ(description.CompareNoCase(system), 0) << NStringTestSupport::Utf8(description);
}

TEST_F(ShellLinkWin32Test, ATargetTheShellCannotNameIsRefused) {
    const NString missing = CombinePaths(root, NString("missing/nothing.exe"));
    NString system = missing;
    system.ReplaceChar(u'/', NString("\\"));
    try {
        CreateFileLink(missing, CombinePaths(root, NString("c")), NString(), NString());
        FAIL() << "no failure";
    } catch (const NException& e) {
        EXPECT_EQ(NStringTestSupport::Utf8(e.Message()),
                  "Could not resolve path " + NStringTestSupport::Utf8(system) + ".");
    }
    EXPECT_FALSE(NFile::Exists(CombinePaths(root, NString("c.lnk"))));
}

}  // namespace
