#pragma once
// The XML entity table shared by the reader and the writer: seven characters
// and their entity names. Decoding knows only these seven references; writing
// escapes exactly these seven characters.

#include <cstdint>

#include "core/text/NString.h"
#include "streams/codecs/NEncoding.h"

class NEntityTable {
public:
    struct Entry {
        char16_t character;
        const char* name;
    };
    static constexpr int32_t EntryCount = 7;
    // In this order: ampersand amp (first, so that no inserted ampersand is
    // escaped again), lt, gt, apos, quot, the line feed #10 and the carriage
    // return #13. The line reading drops every carriage return of the input,
    // so one written as it is would be lost from a value or text on every
    // save and load; as a reference it comes back.
    static const Entry Entries[EntryCount];

    NEntityTable() = default;
    NEntityTable(const NEntityTable&) = delete;
    NEntityTable& operator=(const NEntityTable&) = delete;
    ~NEntityTable() { FreeLookup(); }

    // Builds the writer's 256-entry lookup (replacing an existing one): a
    // flag and a replacement text ("&name;") per character code.
    void PrepareLookup();
    void FreeLookup() noexcept;
    bool HasLookup() const noexcept { return lookup_ != nullptr; }
    // The lookup's text for character c: "&name;" when c is escaped, null
    // when it is not or there is no lookup.
    const NString* LookupText(char16_t c) const noexcept;

    // Every occurrence of the seven characters replaced by "&name;"; one pass
    // through the lookup when there is one, else entry by entry. Both give
    // the same text; a text with nothing to escape is returned shared.
    NString Encode(const NString& text) const;
    // Units one character can take escaped: "&quot;".
    static constexpr int32_t LongestReference = 6;
    // Encode's result for the units from start to stop of text, written from
    // d on (room for LongestReference units per unit is needed); a carriage
    // return is first taken as a space when asked. Returns the end.
    char16_t* EncodeInto(const NString& text, int32_t start, int32_t stop, char16_t* d,
                         bool spaceForCarriageReturn) const;
    // Encode's result appended to out; a carriage return in the text is
    // first taken as a space when asked.
    void AppendEncoded(const NString& text, NEncoding::UnitBuffer& out, bool spaceForCarriageReturn = false) const;

    // Entity references replaced: at each ampersand the entries are tried in
    // order, each matching when the text after the ampersand begins with its
    // name (case ignored); the ampersand, the name and the one character
    // after it (whatever it is) give way to the entry's character, and the
    // scan goes on after it. Other ampersands stay, and so do numeric
    // references other than #10 and #13.
    static NString Decode(const NString& text);
    // Decode's units for count units, written to out (room for count units:
    // decoding never lengthens). Returns the units written.
    static int32_t DecodeUnits(const char16_t* units, int32_t count, char16_t* out) noexcept;

private:
    struct Lookup;
    Lookup* lookup_ = nullptr;
};
