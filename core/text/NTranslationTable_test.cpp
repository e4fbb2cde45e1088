#include "core/text/NTranslationTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/NException.h"

namespace {

NString TranslationTableText(const std::string& text) { return NString::CopyText(text.c_str()); }

NString Looked(const NTranslationTable& table, const NString& text, const NString& context) {
    NString out("unset");
    TranslateLookup(table, out, text, context);
    return out;
}

}  // namespace

TEST(NTranslationTable, LookupFindsTheEntryOfTextAndContextWithoutRegardToCase) {
    NTranslationTable table;
    table.Add("OK", "", "Gut");
    table.Add("OK", "button", "Einverstanden");
    table.Add("Cancel", "", "Abbrechen");
    struct Case {
        const char* text;
        const char* context;
        const char* expected;
    } cases[] = {
        {"OK", "", "Gut"},
        {"ok", "", "Gut"},  // the same entry in other case
        {"OK", "BUTTON", "Einverstanden"},
        {"OK", "menu", "OK"},  // a context without an entry: the text itself
        {"Close", "", "Close"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Looked(table, c.text, c.context), NString(c.expected)) << c.text << " / " << c.context;
    EXPECT_EQ(Looked(NTranslationTable(), "OK", ""), NString("OK")) << "an empty table translates nothing";
}

TEST(NTranslationTable, BucketsStaySortedSoThatEveryEntryIsFound) {
    // Enough entries that buckets hold several, added in an order that is not theirs.
    NTranslationTable table;
    const int32_t count = 3000;
    for (int32_t i = count - 1; i >= 0; --i) {
        const int32_t n = (i * 7919) % count;
        table.Add(TranslationTableText("text" + std::to_string(n)), TranslationTableText("c" + std::to_string(n % 5)),
                  TranslationTableText("T" + std::to_string(n)));
    }
    ASSERT_EQ(table.Count(), count);
    int32_t fullest = 0;
    for (int32_t b = 0; b < NTranslationTable::BucketCount; ++b) {
        const NList<NTranslationTable::Entry>& bucket = table.Bucket(b);
        fullest = std::max(fullest, bucket.Count());
        for (int32_t k = 1; k < bucket.Count(); ++k) {
            const int32_t byText = bucket[k - 1].text.CompareNoCase(bucket[k].text);
            EXPECT_TRUE(byText < 0 || (byText == 0 && bucket[k - 1].context.CompareNoCase(bucket[k].context) < 0));
        }
    }
    EXPECT_GT(fullest, 3);
    for (int32_t n = 0; n < count; ++n) {
        const std::string text = "TEXT" + std::to_string(n);
        EXPECT_EQ(Looked(table, TranslationTableText(text), TranslationTableText("C" + std::to_string(n % 5))),
                  TranslationTableText("T" + std::to_string(n)));
        EXPECT_EQ(Looked(table, TranslationTableText(text), TranslationTableText("c" + std::to_string(n % 5 + 1))),
                  TranslationTableText(text));
    }
}

TEST(NTranslationTable, AddingAPairAgainReplacesItsTranslation) {
    NTranslationTable table;
    table.Add("Load", "preset", "Laden");
    table.Add("LOAD", "Preset", u"Öffnen");
    EXPECT_EQ(table.Count(), 1);
    EXPECT_EQ(Looked(table, "load", "preset"), NString(u"Öffnen"));
}

TEST(NTranslationTable, TranslateTextUsesTheInstalledTable) {
    NTranslationTable table;
    table.Add("Out of memory.", "", "Kein Speicher mehr.");
    EXPECT_EQ(TranslateText("Out of memory."), NString("Out of memory."));
    SetTranslationTable(&table);
    EXPECT_EQ(TranslateText("Out of memory."), NString("Kein Speicher mehr."));
    EXPECT_EQ(TranslateText("Out of memory.", "dialog"), NString("Out of memory."));
    SetTranslationTable(nullptr);
    EXPECT_EQ(TranslateText("Out of memory."), NString("Out of memory."));
}
