#pragma once
// NCharFilter: which characters an edit field accepts while the user types.
// Each filter has one shared static instance and no state; every test looks
// at the whole 16-bit character, and letters are the ASCII letters only.

#include <cstdint>

namespace NCharFilter {

// Bits of GetCharacterClasses: the kinds of characters a filter is meant for.
inline constexpr uint8_t LetterClass = 1;
inline constexpr uint8_t DigitClass = 2;
inline constexpr uint8_t DecimalPointClass = 4;
inline constexpr uint8_t HexLetterClass = 8;
inline constexpr uint8_t OtherClass = 16;

class Interface {
public:
    virtual ~Interface() = default;
    // True when the filter accepts *c.
    // Also known as Accept.
    virtual bool IsAllowed(const char16_t* c) const = 0;
    // The classes of characters the filter is meant for (bits above).
    // Also known as Kind.
    virtual uint8_t GetCharacterClasses() const = 0;
};

// Every character; classes 23 (letters, digits, decimal point, others).
class AllFilter final : public Interface {
public:
    bool IsAllowed(const char16_t* c) const override;
    uint8_t GetCharacterClasses() const override;
    static const AllFilter Instance;
};

// a to z, A to Z; classes 1.
class LettersFilter final : public Interface {
public:
    bool IsAllowed(const char16_t* c) const override;
    uint8_t GetCharacterClasses() const override;
    static const LettersFilter Instance;
};

// Letters, digits, space, "-" and "."; classes 7.
class AlphaFilter final : public Interface {
public:
    bool IsAllowed(const char16_t* c) const override;
    uint8_t GetCharacterClasses() const override;
    static const AlphaFilter Instance;
};

// Letters and digits; classes 3.
class AlphaStrictFilter final : public Interface {
public:
    bool IsAllowed(const char16_t* c) const override;
    uint8_t GetCharacterClasses() const override;
    static const AlphaStrictFilter Instance;
};

// 0 to 9, a to f, A to F; classes 10.
class IntegerHexaFilter final : public Interface {
public:
    bool IsAllowed(const char16_t* c) const override;
    uint8_t GetCharacterClasses() const override;
    static const IntegerHexaFilter Instance;
};

// 0 to 9 and "-"; classes 2.
class IntegerFilter final : public Interface {
public:
    bool IsAllowed(const char16_t* c) const override;
    uint8_t GetCharacterClasses() const override;
    static const IntegerFilter Instance;
};

// 0 to 9, "-" and "."; classes 6.
class FloatFilter final : public Interface {
public:
    bool IsAllowed(const char16_t* c) const override;
    uint8_t GetCharacterClasses() const override;
    static const FloatFilter Instance;
};

}  // namespace NCharFilter
