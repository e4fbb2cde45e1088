#pragma once
// NTranslationTable: the user-visible forms of texts, each found by the text and a context text. TranslateText
// (core/NException.h) looks a text up in the table installed with SetTranslationTable; without one, and for a
// text the table does not hold, the text comes back unchanged.
//
// The table has 256 buckets. A pair's bucket is the low byte of NString::Hash of the text XOR that of the
// context; each bucket keeps its entries sorted by text, then by context, both compared without regard to case
// (NString::CompareNoCase), so that a lookup is a bisection.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/text/NString.h"

class NTranslationTable {
public:
    static constexpr int32_t BucketCount = 256;

    struct Entry {
        NString text;
        NString context;
        NString translation;
    };

    NTranslationTable() = default;
    NTranslationTable(const NTranslationTable&) = delete;
    NTranslationTable& operator=(const NTranslationTable&) = delete;

    // Puts the entry in its place in its bucket; an entry of the same text and context (compared without
    // regard to case) takes the new translation instead.
    void Add(const NString& text, const NString& context, const NString& translation);
    // Empties every bucket.
    void Clear() noexcept;

    int32_t Count() const noexcept { return count_; }
    // A bucket's entries in their order.
    const NList<Entry>& Bucket(int32_t index) const noexcept { return buckets_[index]; }
    static int32_t BucketOf(const NString& text, const NString& context) noexcept {
        return int32_t((text.Hash() ^ context.Hash()) & 0xFFu);
    }

private:
    NList<Entry> buckets_[BucketCount];
    int32_t count_ = 0;
};

// The translation of text in context: the table's entry for the pair, else the text itself.
void TranslateLookup(const NTranslationTable& table, NString& translation, const NString& text, const NString& context);

// Installs the table TranslateText uses from now on (null: none). The table must stay unchanged and alive while it
// is installed, since any thread may translate through it.
void SetTranslationTable(const NTranslationTable* table) noexcept;
// The installed table, or null.
const NTranslationTable* GetTranslationTable() noexcept;
