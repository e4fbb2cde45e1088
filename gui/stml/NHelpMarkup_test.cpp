#include "gui/stml/NHelpMarkup.h"

#include <gtest/gtest.h>

#include "gui/stml/NSTMLTestSupport.h"

// Every replacement, in order; tags with attributes and other tags pass
// unchanged, and nothing is escaped.
TEST(NHelpMarkup, Replacements) {
    struct Case {
        const char* help;
        const char* html;
    };
    const Case cases[] = {
        {"", ""},
        {"<name>Gain</name>", "<span class=\"name\">Gain</span>"},
        {"<NAME>Gain</Name>", "<span class=\"name\">Gain</span>"},
        {"<shortcut>A</shortcut><shortcutnop>B</shortcutnop>",
         "<span class=\"shortcut\">A</span><span class=\"shortcutnop\">B</span>"},
        {"<control>c</control><value>v</value><range>r</range>",
         "<span class=\"control\">c</span><span class=\"value\">v</span><span class=\"range\">r</span>"},
        {"<reference>r</reference><symbol>s</symbol><example>e</example>",
         "<span class=\"reference\">r</span><span class=\"symbol\">s</span><span class=\"example\">e</span>"},
        {"<cred>r</cred><cblue>b</cblue><cgreen>g</cgreen>",
         "<span class=\"cred\">r</span><span class=\"cblue\">b</span><span class=\"cgreen\">g</span>"},
        {"a<p>b</p>", "a<br />b"},
        {"<l1>A</l1><l2>B</l2><l3>C</l3><l4>D</l4>", "<h2>A</h2><h1>B</h1><h1>C</h1><l4>D</l4>"},
        // Only the exact forms: a tag with attributes stays.
        {"<p align=center>x<b>y</b><img icon=up><cdark>z", "<p align=center>x<b>y</b><img icon=up><cdark>z"},
        // Not escaped: the help texts are the program's own.
        {"a & b < c > \"d\"", "a & b < c > \"d\""},
    };
    for (const Case& c : cases) {
        NString text(c.help);
        ConvertHelpMarkupToHTML(text);
        EXPECT_EQ(NSTMLTestSupport::Utf8(text), c.html) << c.help;
    }
}
