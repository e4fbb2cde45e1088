#pragma once
// NSetupDefinition: the readers every part of the setup program shares for the setup definition (root
// element "install") and for the installation state "setup.state", the same document saved with the
// marks of a finished installation.
//
// Element and attribute names are matched as the XML items match them (case ignored). Attribute values
// are texts; a number is the signed 64-bit decimal at the start of the text ("-" then digits up to the
// first non-digit; no leading digit reads 0). A flag is a number that is not 0, tested on its low 32
// bits; "required" and "ignoresubdirs" are tested on their low eight bits, "adminrights" on all 64.
// A missing attribute reads as its default; a missing required one throws the library's
// "Could not find required attribute ({0}).".

#include <cstdint>

#include "core/containers/NList.h"
#include "core/text/NString.h"

class NXMLItem;

struct NSetupDefinition {
    // ---- Numbers and flags ---------------------------------------------------------------------

    // The number of a text by the rule above.
    static int64_t ReadNumber(const NString& text);
    // The named attribute's number, or defaultValue when it is missing.
    static int64_t GetNumber(const NXMLItem& item, const NString& name, int64_t defaultValue);
    // The named attribute's number; throws when it is missing.
    static int64_t GetRequiredNumber(const NXMLItem& item, const NString& name);
    // A flag tested on the low 32 bits of its number (most flags).
    static bool GetFlag(const NXMLItem& item, const NString& name, int64_t defaultValue);
    // A flag tested on the low eight bits ("required", "ignoresubdirs").
    static bool GetByteFlag(const NXMLItem& item, const NString& name, int64_t defaultValue);
    // A flag tested on all 64 bits ("adminrights").
    static bool GetWideFlag(const NXMLItem& item, const NString& name, int64_t defaultValue);

    // ---- Texts and elements ----------------------------------------------------------------------

    // The named attribute's text, or defaultValue when it is missing.
    static NString GetText(const NXMLItem& item, const NString& name, const NString& defaultValue);
    // The named attribute's text; throws "Could not find required attribute ({0})." when missing.
    static NString GetRequired(const NXMLItem& item, const NString& name);
    // Whether the element's name is name (case ignored).
    static bool IsNamed(const NXMLItem& item, const NString& name);
    // The first child of that name, or none.
    static NXMLItem* FindElement(const NXMLItem& parent, const NString& name);
    // Appends the children of that name, in document order.
    static void CollectElements(const NXMLItem& parent, const NString& name, NList<NXMLItem*>& list);

    // ---- The root ----------------------------------------------------------------------------------

    // The product name: the root's required "name".
    static NString ProductName(const NXMLItem& root);
    // The uninstall key name: "installationname", else the required "name".
    static NString InstallationName(const NXMLItem& root);
    // The component label of a "files" or "copy" element: its own "name", else that of the nearest
    // enclosing element that has one (a copy's group, then the root, whose "name" is required).
    static NString ComponentName(const NXMLItem& element);

    // ---- Names of installed files ------------------------------------------------------------------

    // Whether a relative path from a definition, a package or a server stays inside the folder it is
    // combined with: not empty, no root, drive or stream ("/", "\", ":"), and no ".." component.
    static bool PathStaysInside(const NString& relative);
    // Whether everything a "files" group installs stays inside the folders it goes to: every "file" and
    // "dir" name below it (an empty name, which takes the group's own file name, passes) and every
    // extension its "copy" elements give copied files.
    static bool FilesStayInside(const NXMLItem& group);

    // ---- Installation state --------------------------------------------------------------------------

    // "setup.state".
    static NString StateFileName();
    // "setup.exe": the installed program stub beside the state.
    static NString ProgramStubName();
    // The state file of the installation whose main folder is mainPath.
    static NString StatePath(const NString& mainPath);
    // Whether a state file lies in the folder.
    static bool HasState(const NString& mainPath);
    // Saves the whole marked document as the folder's state: UTF-8, indented with tabs. Written beside
    // the old state and moved over it, so an interrupted save leaves the previous state readable.
    // Throws the library's file failures.
    static void SaveState(const NXMLItem& root, const NString& mainPath);
    // Loads the folder's state into root (replaced whole). Throws the file stream's failure when the
    // file cannot be opened, the reader's for damaged XML, and "The installation state \"{0}\" holds no
    // setup definition." for a file without markup.
    static void LoadState(NXMLItem& root, const NString& mainPath);
};

// One value of the uninstall entry: a text (REG_SZ) or a number (REG_DWORD).
struct NUninstallEntryValue {
    NString name;
    bool isNumber = false;
    NString text;
    uint32_t number = 0;
};

// The uninstall registry entry of an installation: the key below HKEY_LOCAL_MACHINE and its values.
// Built here from the definition; writing and deleting it is the registry layer's business.
struct NUninstallEntry {
    // "software\microsoft\windows\currentversion\uninstall".
    NString parentKey;
    // The installation name (NSetupDefinition::InstallationName).
    NString keyName;
    // "DisplayName", "InstallLocation", "UninstallString", "DisplayIcon", "Publisher",
    // "URLInfoAbout", "NoModify", "NoRepair", in that order.
    NList<NUninstallEntryValue> values;

    // The parent key and key name joined with '\'.
    NString KeyPath() const;

    // The entry of the definition installed into mainPath (the folder of the program stub, any
    // separators). Throws when the root has no "name".
    static NUninstallEntry FromDefinition(const NXMLItem& root, const NString& mainPath);
    // The maker's web address stored as "URLInfoAbout".
    static NString InfoAddress();
};
