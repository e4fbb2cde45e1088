#pragma once
// Names of the core library's enumerations for NValueEnum: the thread
// priority ("threadpriority" values of the settings) and the locale's
// language and country ("language", "country").

#include "core/text/format/NLocale.h"
#include "core/threads/NThread.h"
#include "values/NValueEnum.h"

template <>
struct NEnumTraits<NThread::Priority> {
    static constexpr int32_t Count = NThread::PriorityCount;
    // "Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical".
    static NString GetName(int32_t value);
    // Case and accents ignored; an empty or unknown name gives 0 ("Idle").
    static int32_t Parse(const NString& text);
};

template <>
struct NEnumTraits<NLocale::Language> {
    static constexpr int32_t Count = NLocale::LanguageCount;
    // "Default", "C", "Abkhazian", ... "Nynorsk".
    static NString GetName(int32_t value);
    // Case and accents ignored; an empty or unknown name gives 0 ("Default").
    static int32_t Parse(const NString& text);
};

template <>
struct NEnumTraits<NLocale::Country> {
    static constexpr int32_t Count = NLocale::CountryCount;
    // "Default", "Afghanistan", ... "Zimbabwe".
    static NString GetName(int32_t value);
    // Case and accents ignored; an empty or unknown name gives 0 ("Default").
    static int32_t Parse(const NString& text);
};
