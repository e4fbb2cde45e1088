// Shell links through the shell's link object (COM).

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include <vector>

#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "setup/system/NShellLinkPlatform.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide characters are UTF-16 code units here");

namespace {

// A text as a writable, 0-terminated wide buffer (the shell's parser takes a non-constant
// one); any length, so long paths are passed whole.
std::vector<wchar_t> ShellLinkWide(const NString& text) {
    std::vector<wchar_t> units(static_cast<size_t>(text.Length()) + 1, L'\0');
    for (int32_t i = 0; i < text.Length(); ++i) units[static_cast<size_t>(i)] = static_cast<wchar_t>(text.CharAt(i));
    return units;
}

// Releases a COM interface on every way out.
template <class T>
struct ShellLinkInterface {
    T* pointer = nullptr;
    ShellLinkInterface() = default;
    ShellLinkInterface(const ShellLinkInterface&) = delete;
    ShellLinkInterface& operator=(const ShellLinkInterface&) = delete;
    ~ShellLinkInterface() {
        if (pointer != nullptr) pointer->Release();
    }
};

// The item list of a path, freed with the task allocator.
struct ShellLinkItemList {
    LPITEMIDLIST list = nullptr;
    ShellLinkItemList() = default;
    ShellLinkItemList(const ShellLinkItemList&) = delete;
    ShellLinkItemList& operator=(const ShellLinkItemList&) = delete;
    ~ShellLinkItemList() { CoTaskMemFree(list); }
};

// COM for the calling thread, undone only when it was done here.
struct ShellLinkCom {
    HRESULT result = CoInitialize(nullptr);
    ShellLinkCom() = default;
    ShellLinkCom(const ShellLinkCom&) = delete;
    ShellLinkCom& operator=(const ShellLinkCom&) = delete;
    ~ShellLinkCom() {
        if (SUCCEEDED(result)) CoUninitialize();
    }
};

// The shell's item list for a path; throws "Could not resolve path {0}.".
void ResolveShellPath(const NString& path, ShellLinkItemList& items) {
    ShellLinkInterface<IShellFolder> desktop;
    std::vector<wchar_t> name = ShellLinkWide(path);
    if (FAILED(SHGetDesktopFolder(&desktop.pointer)) || desktop.pointer == nullptr ||
        FAILED(desktop.pointer->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &items.list, nullptr)))
        NThrowGeneral(
            NFormatter(TranslateText(NString("Could not resolve path {0}."), NString())).AddString(path).GetResult());
}

}  // namespace

bool NShellLinkPlatform::SaveShellLink(const NString& target, const NString& linkFile, const NString& arguments,
                                       const NString& description, const NString& workingDirectory) {
    ShellLinkCom com;
    ShellLinkInterface<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link.pointer))))
        return false;
    {
        ShellLinkItemList items;
        ResolveShellPath(target, items);
        link.pointer->SetIDList(items.list);
    }
    if (!arguments.IsEmpty()) link.pointer->SetArguments(ShellLinkWide(arguments).data());
    link.pointer->SetDescription(ShellLinkWide(description).data());
    link.pointer->SetWorkingDirectory(ShellLinkWide(workingDirectory).data());
    ShellLinkInterface<IPersistFile> file;
    if (FAILED(link.pointer->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.pointer)))) return false;
    NString systemFile = linkFile;
    systemFile.ReplaceChar(u'/', NString("\\"));
    return SUCCEEDED(file.pointer->Save(ShellLinkWide(systemFile).data(), TRUE));
}
