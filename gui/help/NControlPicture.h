#pragma once
// Pictures of controls for the generated documentation: a control, or one caption button of it, is cut out
// of (or drawn over) the picture of its whole window and written as a PNG file into a folder. The file is
// named after the control's id path, so that the pages refer to stable names; an existing picture is never
// replaced: the name gets a number (0 to 999) before ".png" until it is free.
//
// Names come from ids and caption-button names, which are free text: the separators '/' and '\' are
// removed, every other character that a file name may not hold on either system (: * ? " < > | and the
// control characters) becomes '_', so a name never leaves the folder; the stem is cut so that folder and
// stem stay within 250 characters. GUI thread, under no window lock (the control operations take theirs).

#include <cstdint>

#include "core/text/NString.h"

class NBitmap;
class NCaptionButton;
class NControl;

// The longest folder plus file stem a picture name is cut to.
constexpr int32_t ControlPictureNameLimit = 250;
// The last number tried before a free picture name is given up.
constexpr int32_t ControlPictureLastNumber = 999;

// The text as a file-name stem: '/' and '\' removed, : * ? " < > | and the characters below 32 replaced
// by '_'. Cut to maxLength units (negative: 0) without splitting a surrogate pair.
NString MakePictureFileStem(const NString& text, int32_t maxLength);

// The first free name of stem + ".png", stem + "0.png" ... stem + "999.png" in the folder: no file or
// directory of that name exists, and its stem is no device name of Windows ("con", "nul", "com1" ...: such
// a name opens the device there; skipped on every system so that both name pictures alike). Throws
// NException "No free name for picture \"{0}\"." with the first candidate when all are taken.
NString ChoosePictureFileName(const NString& folder, const NString& stem);

// The stem of an item's picture: the control's id path (56 characters of each id), "_" and the item's
// name, made a file-name stem of at most 250 characters less the folder's length.
NString MakeItemPictureStem(NControl* control, const NString& itemName, const NString& folder);

// Writes the control's picture, cut out of source (the whole window's picture) at the control's window
// position in its shown size (the style's default size where the control takes it from the style);
// parts outside source stay transparent. name receives the file name without the folder, and is set only
// once the file is written. A source without pixels writes nothing and leaves name as it was. Failures
// throw NException ("Empty image cannot be saved to PNG." for a control of size 0, the stream's open and
// write errors); no file is left behind then.
void ExportControlPicture(NControl* control, NString& name, const NBitmap& source, const NString& folder);

// Writes the picture of one caption button of the control: the control that the style shows the button
// with (its item-control query), cut out of source as above; without one the button's face alone, drawn
// with the control's style on a transparent picture of the face's natural size, named by
// MakeItemPictureStem. A button without a face, or a control without a style, has an empty picture:
// "Empty image cannot be saved to PNG." and nothing is written.
void SaveControlPicture(NControl* control, NString& name, NCaptionButton* item, const NBitmap& source,
                        const NString& folder);
