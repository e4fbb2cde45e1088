#pragma once
// Style files: where the textured styles live and which one a style configuration selects. A style is a
// resource library file with the extension "nrf" in the styles folder; its name is the file name without
// the extension. The configuration ("Style.cfg", which users can edit) names the style by the attribute
// "Style"; only a plain file name is accepted there, never a path: a path or device name in that
// hand-edited file would make the style open any file or device of the system (unsafe input).

#include "core/text/NString.h"

class NBaseStyle;
struct NStyleConfigurationItem;

// The textured styles folder: the explicit folder when it is not empty; otherwise "NTexturedStyles" in the
// user's maker folder when that folder exists, else in the common maker folder. An existing user maker
// folder wins even when it holds no styles. Nothing is created.
NString TexturedStylesDirectory(const NString& explicitFolder, const NString& userMakerFolder,
                                const NString& commonMakerFolder);
// The same with the maker folders of the system (application-data kinds 1 and 0).
NString TexturedStylesDirectory(const NString& explicitFolder);

// True for a name that can only name a file inside the styles folder: not empty, no path separator or
// drive colon, no control character, not "." or "..", not a device name of the system.
bool IsPlainStyleName(const NString& name);

// The style file a configured name selects in a folder, and the style name that goes with it:
//   1. the requested name, or the default name when the request is empty or not a plain name;
//   2. when no file or folder "<name>.nrf" exists there: "Default";
//   3. when that is missing too: the first ".nrf" file of the folder in name order without regard to
//      case (files only, no sub-folders).
// Throws "No styles are available. Please reinstall the software." (translated) when the folder holds no
// style file.
NString ChooseStyleFile(const NString& folder, const NString& requested, const NString& defaultName,
                        NString& chosenName);

// Selects the style file named by the configuration's "Style" in the folder and reads it as the style's
// library; only once it is read does chosenName become the current name. Then the base style takes the
// configuration's main colours and size factors. A file that cannot be opened or read throws, leaving the
// style's library and the current name as they were: a name changed before a failed read would no longer
// name the library in use, and the configuration saved afterwards would name a damaged style file, so the
// next start would find no usable style (a plainly wrong result that loses the editor).
void LoadStyleFileConfiguration(NBaseStyle& style, NStyleConfigurationItem& item, const NString& folder,
                                const NString& defaultName, NString& currentName);
