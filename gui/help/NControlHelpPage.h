#pragma once
// The help of a window as an HTML page: for each control its help section (a heading with the control's
// title and picture, its help text), a section for each visible caption button with help, and once for
// the whole documentation a description of each kind of control met; then the visible controls inside.
// Help texts are STML with the semantic tags of ConvertHelpMarkupToHTML and are converted on the way; they
// are the program's own texts, so the page takes them as they are; only the plain texts that title a
// section (the module's name, a window's id) are escaped.
//
// Pictures are written into the images folder (the kinds' pictures into its sub-folder "controls") by the
// picture export and named in the page relative to it ("images/...").

#include "core/text/NString.h"

class NBitmap;
class NControl;
class NStream;
class NStringPairHashMap;

// Writes the help sections of control and of every visible control inside it that takes mouse presses
// itself to stream; picture is the whole window's picture the control pictures are cut from, folder the
// images folder, types the descriptions of the kinds of control written so far (a kind's name is entered
// with its description the first time a control of a main window reports it). A control without the
// included-in-help flag writes nothing and is not descended into. Failures of the picture export and the
// stream pass on as NException.
// Also known as WriteControlDocumentation.
void WriteControlHelpPage(NControl* control, NStream& stream, const NBitmap& picture, const NString& folder,
                          NStringPairHashMap& types);
