#pragma once
// The start-menu and desktop links of an installation: the definition's "shortcut" and
// "shortcutdirectory" elements turned into internet shortcuts (".url", for web addresses)
// and shell links (".lnk"), and their removal. The elements themselves are the records;
// nothing is kept here.

#include "core/text/NString.h"

class NPathMacros;
class NXMLItem;

// What the link operations need of the install or uninstall thread.
struct NLinkContext {
    // Expands the shortcuts' destinations; not owned.
    const NPathMacros* macros = nullptr;
    // The installation's main folder, where the program stub "setup.exe" lies.
    NString mainPath;
    // Where links with desktop="1" go; empty: the system folder of desktopKind, looked up for each such
    // link inside its own guard, so that a system without it loses that link and no other.
    NString desktopFolder;
    int32_t desktopKind = -1;

    // The context of a thread: the desktop of all users (system path kind 11) with allUsers, else the
    // user's own (kind 12).
    static NLinkContext ForSystem(const NPathMacros& macros, const NString& mainPath, bool allUsers);
    // desktopFolder, else the system folder of desktopKind; throws when the system has none.
    NString DesktopFolder() const;
};

// Creates the links of the element's "shortcut" children in linksFolder (or on the desktop),
// then for each "shortcutdirectory" child its folder below linksFolder and its links, in
// document order. A shortcut whose target neither exists nor is a web address (holding
// "://") is skipped, as is one with no target at all; a link that cannot be made is
// reported to the debug log ("SYSTEM EXCEPTION! Links") and the next one follows. A folder
// that cannot be created, or a folder element without its name, throws.
void CreateLinks(const NLinkContext& context, const NString& linksFolder, const NXMLItem& element);
// Removes what CreateLinks made for the element: each link from where it was put, then each
// folder once it is empty. Every failure is ignored.
void RemoveLinks(const NLinkContext& context, const NString& linksFolder, const NXMLItem& element);

// Writes a link at linkPath (given without extension): for a target holding "://" the
// internet shortcut linkPath + ".url" (two UTF-8 lines, "[InternetShortcut]" and
// "URL=" + target; the other arguments unused), else the shell link linkPath + ".lnk" to
// the target (its '/' written as '\'), with the arguments when not empty, the description
// (the target when empty) and the target's folder as working directory. An existing link
// is replaced. Throws "Could not create file link at \"{0}\" to \"{1}\"." followed by the
// system's error text, or "Could not resolve path {0}." for a target the shell cannot name.
void CreateFileLink(const NString& target, const NString& linkPath, const NString& arguments,
                    const NString& description);
// Deletes linkPath + ".url" when it exists, else linkPath + ".lnk"; throws when that fails.
void RemoveFileLink(const NString& linkPath);
