#include "core/text/NCharFilter.h"

namespace NCharFilter {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsHexLetter(char16_t c) { return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

}  // namespace

const AllFilter AllFilter::Instance;
const LettersFilter LettersFilter::Instance;
const AlphaFilter AlphaFilter::Instance;
const AlphaStrictFilter AlphaStrictFilter::Instance;
const IntegerHexaFilter IntegerHexaFilter::Instance;
const IntegerFilter IntegerFilter::Instance;
const FloatFilter FloatFilter::Instance;

bool AllFilter::IsAllowed(const char16_t*) const { return true; }
uint8_t AllFilter::GetCharacterClasses() const { return LetterClass | DigitClass | DecimalPointClass | OtherClass; }

bool LettersFilter::IsAllowed(const char16_t* c) const { return IsLetter(*c); }
uint8_t LettersFilter::GetCharacterClasses() const { return LetterClass; }

bool AlphaFilter::IsAllowed(const char16_t* c) const {
    return IsLetter(*c) || IsDigit(*c) || *c == u' ' || *c == u'-' || *c == u'.';
}
uint8_t AlphaFilter::GetCharacterClasses() const { return LetterClass | DigitClass | DecimalPointClass; }

bool AlphaStrictFilter::IsAllowed(const char16_t* c) const { return IsLetter(*c) || IsDigit(*c); }
uint8_t AlphaStrictFilter::GetCharacterClasses() const { return LetterClass | DigitClass; }

bool IntegerHexaFilter::IsAllowed(const char16_t* c) const { return IsDigit(*c) || IsHexLetter(*c); }
uint8_t IntegerHexaFilter::GetCharacterClasses() const { return DigitClass | HexLetterClass; }

bool IntegerFilter::IsAllowed(const char16_t* c) const { return IsDigit(*c) || *c == u'-'; }
uint8_t IntegerFilter::GetCharacterClasses() const { return DigitClass; }

bool FloatFilter::IsAllowed(const char16_t* c) const { return IsDigit(*c) || *c == u'-' || *c == u'.'; }
uint8_t FloatFilter::GetCharacterClasses() const { return DigitClass | DecimalPointClass; }

}  // namespace NCharFilter
