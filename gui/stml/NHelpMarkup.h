#pragma once
// Help texts of controls are STML with a few semantic tags ("name",
// "shortcut", "control", "value", ...). For the generated documentation they
// become HTML: the semantic tags and three colour tags spans with a class of
// the tag's name, "<p>" a line break, "</p>" nothing, "l1" a second-level and
// "l2" and "l3" first-level headings. Only these exact tag forms are
// replaced, without regard to case; tags with attributes and every other tag
// stay as they are.
//
// Nothing is escaped: help texts are the program's own (translations
// included), and the STML tags they keep are meant to pass into the page.

#include "core/text/NString.h"

// Converts the text in place.
void ConvertHelpMarkupToHTML(NString& text);
