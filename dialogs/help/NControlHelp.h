#pragma once
// The context help of the GUI: F1 over a control (mode 0) and an explicit request such as the caption's
// help button (mode 1) gather the control's help description (and its parents' where the control uses its
// parent's help), compose one rich-text document of it and show it in the modal help window. Its "View in
// web browser" button writes the documentation page of the help owner's window and opens it in the system
// browser. Only an explicit request reports that a control has no help. GUI thread only.
//
// The GUI root reaches it through its context-help handler, which Install sets; the documentation writer
// and the data folder come from the program.

#include <cstdint>

#include "core/text/NString.h"

class NControl;
class NWindows;

class NControlHelp {
public:
    // The document of a request.
    struct Document {
        NString text;               // the tag definitions followed by the body
        bool hasContent = false;    // whether there is any help to show
        NControl* owner = nullptr;  // the last control whose description was gathered
    };

    // The tag definitions every help document starts with.
    static const char* const Header;

    // Gathers the description of control (then of its parents, while the control gathered last is not a
    // top-level window and uses its parent's help) and composes the document. control must not be null.
    static Document Compose(NControl* control);
    // Shows the help of control (nothing for null): the help window when there is help; otherwise, for
    // mode 1 only, "Sorry, no help is defined for this control.". "View in web browser" writes the
    // documentation page (DocumentationFile) and opens it; a failure there is shown in an error box.
    static void ShowControlHelp(int32_t mode, NControl* control);
    // The help of the sub-controls of a control that collects it (HelpProvider): the help of its caption
    // buttons, then of its visible sub-controls that are included in help (a collecting one with its own
    // collection, another with its "info"), each after a separator. Empty for any other control.
    static NString CollectSubControlHelp(NControl* control);
    // The documentation page of a help owner: "Documentations" beside the data folder, a folder named after
    // the owner's id less every "Orvendel " (any case), and in it that name followed by
    // "_documentation.htm". The name is made a file-name stem (MakePictureFileStem; a name of dots alone
    // gets a leading "_"), so that no id leads out of "Documentations".
    static NString DocumentationFile(NControl* owner);

    // Makes root's context help (the F1 key, mode 0, and the caption's help button, mode 1) show the help,
    // and keeps the program's own data folder for the documentation.
    static void Install(NWindows& root, const NString& dataFolder);

    // The program's own data folder (NModule::GetOwnDataPath).
    static NString ownDataPath;
    // Writes the documentation page of a window into a file; null: no page can be made, and the browser
    // button closes the help window without one.
    static void (*generateDocumentation)(NControl* owner, const NString& file);
};
