#include "values/NEnumTraitsCore.h"

namespace {
const NEnumNameTable PriorityTable(NThread::PriorityNames, NThread::PriorityCount);
const NEnumNameTable LanguageTable(NLocale::LanguageNames, NLocale::LanguageCount);
const NEnumNameTable CountryTable(NLocale::CountryNames, NLocale::CountryCount);
}  // namespace

NString NEnumTraits<NThread::Priority>::GetName(int32_t value) { return PriorityTable.GetName(value); }

int32_t NEnumTraits<NThread::Priority>::Parse(const NString& text) { return PriorityTable.Parse(text); }

NString NEnumTraits<NLocale::Language>::GetName(int32_t value) { return LanguageTable.GetName(value); }

int32_t NEnumTraits<NLocale::Language>::Parse(const NString& text) { return LanguageTable.Parse(text); }

NString NEnumTraits<NLocale::Country>::GetName(int32_t value) { return CountryTable.GetName(value); }

int32_t NEnumTraits<NLocale::Country>::Parse(const NString& text) { return CountryTable.Parse(text); }
