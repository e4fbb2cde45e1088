#pragma once
// NLocale: the names of the language and country enumerations, as settings
// and their XML form show them ("English", "AntiguaAndBarbuda").

#include <cstdint>

#include "core/text/NString.h"

namespace NLocale {

// Language 0 is "Default", 1 "C"; values up to 141 are named.
enum class Language : int32_t {};
// Country 0 is "Default"; values up to 240 are named.
enum class Country : int32_t {};

constexpr int32_t LanguageCount = 142;
constexpr int32_t CountryCount = 241;
// The static names, indexed by the enumeration value.
extern const char* const LanguageNames[LanguageCount];
extern const char* const CountryNames[CountryCount];

// A literal text referring to the static name; the empty text for a value
// outside the table.
NString GetLanguageName(Language language);
NString GetCountryName(Country country);

}  // namespace NLocale
