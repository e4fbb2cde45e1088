#include "streams/xml/NEntityTable.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/NString.h"
#include "streams/xml/NXMLTestSupport.h"

using NXMLTestSupport::Utf8;

// References decode alike in texts of 8-bit units (literals) and of 16-bit
// units (texts read from documents): names without regard to case and
// accents, the one character after a name dropped whatever it is, a name cut
// off by the end left as it is.
TEST(NEntityTable, DecodeMatchesNamesAlikeInBothForms) {
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"Ring &amp; Bell &lt;1&gt;", "Ring & Bell <1>"},
        {"&quot;&apos;&#10;", "\"'\n"},
        {"&AMP;&Lt;", "&<"},
        {"&ampx&lt", "&<"},
        {"&am", "&am"},
        {"&", "&"},
        {"a&&amp;b", "a&&b"},
        {"&bogus; &#65;", "&bogus; &#65;"},
        {"&#10", "\n"},
    };
    for (const auto& c : cases) {
        const NString literal(c.text);
        ASSERT_TRUE(literal.IsLiteral());
        const NString wide = NString::CopyText(c.text);
        ASSERT_FALSE(wide.IsLiteral()) << c.text;
        EXPECT_EQ(Utf8(NEntityTable::Decode(literal)), c.decoded) << c.text;
        EXPECT_EQ(Utf8(NEntityTable::Decode(wide)), c.decoded) << c.text;
    }
    // Accents fold as NString::CompareNoCase folds them.
    const NString accented(u"&\u00E1mp;x");
    EXPECT_EQ(Utf8(NEntityTable::Decode(accented)), "&x");
}
