#include "core/text/NCharFilter.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/format/NLocale.h"

namespace {

// Each filter against every character of a probe line: "+" "-" "." "," " "
// digits, hex and other letters, and three non-ASCII characters (é, š, a
// full-width digit) that look like accepted ones.
TEST(NCharFilter, AcceptsExactlyItsCharactersAndReportsItsClasses) {
    const std::u16string probe = u"+-., 09afgzAFGZ\u00e9\u0161\uff10";
    struct Case {
        const NCharFilter::Interface& filter;
        const char16_t* accepted;
        uint8_t classes;
    };
    const Case cases[] = {
        {NCharFilter::AllFilter::Instance, u"+-., 09afgzAFGZ\u00e9\u0161\uff10", 23},
        {NCharFilter::LettersFilter::Instance, u"afgzAFGZ", 1},
        {NCharFilter::AlphaFilter::Instance, u"-. 09afgzAFGZ", 7},
        {NCharFilter::AlphaStrictFilter::Instance, u"09afgzAFGZ", 3},
        {NCharFilter::IntegerHexaFilter::Instance, u"09afAF", 10},
        {NCharFilter::IntegerFilter::Instance, u"-09", 2},
        {NCharFilter::FloatFilter::Instance, u"-.09", 6},
    };
    for (const Case& c : cases) {
        std::u16string accepted;
        for (char16_t ch : probe)
            if (c.filter.IsAllowed(&ch)) accepted += ch;
        EXPECT_EQ(accepted, c.accepted) << int(c.classes);
        EXPECT_EQ(c.filter.GetCharacterClasses(), c.classes);
    }
}

std::string ToStd(const NString& text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
    return out;
}

TEST(NLocale, NamesByIndexAndEmptyOutsideTheTables) {
    using NLocale::Country;
    using NLocale::Language;
    EXPECT_EQ(ToStd(NLocale::GetLanguageName(Language(0))), "Default");
    EXPECT_EQ(ToStd(NLocale::GetLanguageName(Language(1))), "C");
    EXPECT_EQ(ToStd(NLocale::GetLanguageName(Language(31))), "English");
    EXPECT_EQ(ToStd(NLocale::GetLanguageName(Language(42))), "German");
    EXPECT_EQ(ToStd(NLocale::GetLanguageName(Language(141))), "Nynorsk");
    EXPECT_EQ(ToStd(NLocale::GetCountryName(Country(0))), "Default");
    EXPECT_EQ(ToStd(NLocale::GetCountryName(Country(1))), "Afghanistan");
    EXPECT_EQ(ToStd(NLocale::GetCountryName(Country(9))), "AntiguaAndBarbuda");
    EXPECT_EQ(ToStd(NLocale::GetCountryName(Country(240))), "Zimbabwe");
    for (int32_t outside : {-1, 142, 100000}) EXPECT_TRUE(NLocale::GetLanguageName(Language(outside)).IsEmpty());
    for (int32_t outside : {-1, 241, INT32_MIN}) EXPECT_TRUE(NLocale::GetCountryName(Country(outside)).IsEmpty());
}

}  // namespace
