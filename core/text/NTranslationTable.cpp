#include "core/text/NTranslationTable.h"

#include <atomic>

#include "core/containers/NSortedSearch.h"

namespace {

std::atomic<const NTranslationTable*> installedTranslationTable{nullptr};

// Where an entry sorts against the pair: by text first, then by context.
int32_t CompareTranslationEntry(const NTranslationTable::Entry& entry, const NString& text, const NString& context) {
    const int32_t byText = entry.text.CompareNoCase(text);
    return byText != 0 ? byText : entry.context.CompareNoCase(context);
}

}  // namespace

void NTranslationTable::Add(const NString& text, const NString& context, const NString& translation) {
    NList<Entry>& bucket = buckets_[BucketOf(text, context)];
    const auto order = [&](const Entry& entry) { return CompareTranslationEntry(entry, text, context); };
    const int32_t index = NLowerBound(bucket.Items(), bucket.Count(), order);
    if (index < bucket.Count() && order(bucket[index]) == 0) {
        bucket[index].translation = translation;
        return;
    }
    bucket.Insert(index, Entry{text, context, translation});
    ++count_;
}

void NTranslationTable::Clear() noexcept {
    for (NList<Entry>& bucket : buckets_) bucket.Clear();
    count_ = 0;
}

void TranslateLookup(const NTranslationTable& table, NString& translation, const NString& text,
                     const NString& context) {
    const NList<NTranslationTable::Entry>& bucket = table.Bucket(NTranslationTable::BucketOf(text, context));
    const int32_t index = NFindSorted(
        bucket.Items(), bucket.Count(), 0, bucket.Count() - 1,
        [&](const NTranslationTable::Entry& entry) { return CompareTranslationEntry(entry, text, context); });
    translation = index >= 0 ? bucket[index].translation : text;
}

void SetTranslationTable(const NTranslationTable* table) noexcept {
    installedTranslationTable.store(table, std::memory_order_release);
}

const NTranslationTable* GetTranslationTable() noexcept {
    return installedTranslationTable.load(std::memory_order_acquire);
}
