#pragma once
// The HTML documentation of a window and the picture export of a whole window, both reached from the help.
//
// GenerateDocumentation writes one page: a fixed head, the program's documentation texts, the developers'
// text files, the help sections of every control of the window (with their pictures in the folder
// "images" beside the page; the pictures of the page it replaces are deleted first, nothing else there)
// and, for a main window, the "Control specification" chapter with one description per kind of control met. Lines are UTF-8, each ended by one line feed; text files
// are copied byte for byte. The module's name is escaped for the page; help texts and documentation texts
// are the program's own markup and pass as they are.
//
// ExportWindowPicture saves a PNG picture of the control's whole window into the picture folder under the
// module's name (less "Orvendel ") and the first free number 00 to 99.
//
// Both run on the GUI thread and show their errors (NException) in the error box instead of passing them
// on. The program installs where the texts come from; until then there are none.

#include "core/text/NString.h"
#include "core/text/NStringList.h"

class NControl;

class NDocumentationGenerator {
public:
    // Writes the documentation page of control's window into file (replaced when it exists).
    static void GenerateDocumentation(NControl* control, const NString& file);
    // Saves the picture of control's whole window, under the wait cursor.
    static void ExportWindowPicture(NControl* control);
    // The file ExportWindowPicture writes into folder: base + "00.png" ... base + "99.png", the first that
    // does not exist, else the last. The base is the module's name less every "Orvendel " (any case), made
    // a file-name stem, so that it always names a file inside folder.
    static NString PictureFile(const NString& folder, const NString& moduleName);

    // The program's documentation text of a topic ("DTAGS", "DBEGIN", "DBEGINMAIN", "DEND"); empty when
    // missing. Null: no texts.
    static NString (*loadDocumentation)(const NString& topic);
    // The folder of the developers' text files ("GENDOC_INTRO.txt", "GENDOC_1.txt" ... "GENDOC_9.txt",
    // "GENDOC_OUTRO.txt" and the extra files). Null or empty: no such files. The texts come from the
    // module's own documentation folder rather than from fixed places at the root of the system drive,
    // which the product does not own and which a Linux build does not have.
    static NString (*developerFolder)();
    // The extra developers' text files, names inside that folder, in page order; read when a page is
    // written, so that files registered later count. Null: none.
    static const NStringList* extraFiles;
    // Where ExportWindowPicture writes.
    static NString pictureFolder;

    // The developers' shortcut on the caption's help button (Ctrl, Alt and Shift held): a click (ask) asks
    // for the page's file with askDocumentationFile and writes the page there; the button's second
    // handler (a right click) exports the window picture.
    static void OnCaptionHelp(NControl* control, bool ask);
    // The "Generate documentation" file dialog: the chosen file, empty when cancelled. The library's file
    // dialog in save mode ("generatedocumentation", filter "HTM files" / "htm") unless replaced; null: the
    // click does nothing.
    static NString (*askDocumentationFile)(NControl* control);

    // Makes the help's "View in web browser" write the page through GenerateDocumentation, with these
    // sources of texts, and the caption's help button reach OnCaptionHelp.
    static void Install(NString (*load)(const NString& topic), NString (*folder)(), const NStringList* extra);
};
