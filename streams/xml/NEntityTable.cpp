#include "streams/xml/NEntityTable.h"

#include <cstring>
#include <new>

// The names' lengths are repeated in DecodeUnits.
const NEntityTable::Entry NEntityTable::Entries[NEntityTable::EntryCount] = {
    {u'&', "amp"}, {u'<', "lt"}, {u'>', "gt"}, {u'\'', "apos"}, {u'"', "quot"}, {u'\n', "#10"}, {u'\r', "#13"},
};

struct NEntityTable::Lookup {
    uint8_t flags[256];
    NString texts[256];
};

void NEntityTable::PrepareLookup() {
    FreeLookup();
    Lookup* lookup = new Lookup();
    std::memset(lookup->flags, 0, sizeof lookup->flags);
    for (const Entry& e : Entries) {
        lookup->flags[e.character] = 1;
        NString reference("&");
        reference.AppendText(e.name);
        reference.Append(u';');
        lookup->texts[e.character] = reference;
    }
    lookup_ = lookup;
}

void NEntityTable::FreeLookup() noexcept {
    delete lookup_;
    lookup_ = nullptr;
}

const NString* NEntityTable::LookupText(char16_t c) const noexcept {
    if (lookup_ == nullptr || c >= 256 || lookup_->flags[c] == 0) return nullptr;
    return &lookup_->texts[c];
}

NString NEntityTable::Encode(const NString& text) const {
    bool escapes = false;
    for (int32_t i = 0, length = text.Length(); i < length && !escapes; ++i) {
        char16_t c = text.CharAt(i);
        if (c >= 256) continue;
        if (lookup_ != nullptr) {
            escapes = lookup_->flags[c] != 0;
        } else {
            for (const Entry& e : Entries) escapes = escapes || e.character == c;
        }
    }
    if (!escapes) return text;
    NEncoding::UnitBuffer out;
    AppendEncoded(text, out);
    return NString(out.Units(), out.Length());
}

char16_t* NEntityTable::EncodeInto(const NString& text, int32_t start, int32_t stop, char16_t* d,
                                   bool spaceForCarriageReturn) const {
    const char16_t* units = text.Text16();
    int32_t i = start;
    if (units != nullptr && lookup_ != nullptr) {
        // The usual run: units that are neither escaped nor replaced go as
        // they are.
        while (i < stop) {
            const char16_t c = units[i];
            if (c < 256 && (lookup_->flags[c] != 0 || (c == u'\r' && spaceForCarriageReturn))) break;
            *d++ = c;
            ++i;
        }
    }
    for (; i < stop; ++i) {
        char16_t c = units != nullptr ? units[i] : text.CharAt(i);
        if (c == u'\r' && spaceForCarriageReturn) c = u' ';
        if (c < 256) {
            const char* name = nullptr;
            if (lookup_ != nullptr) {
                if (lookup_->flags[c] != 0) {
                    const NString& r = lookup_->texts[c];
                    for (int32_t k = 0; k < r.Length(); ++k) *d++ = r.CharAt(k);
                    continue;
                }
            } else {
                for (const Entry& e : Entries)
                    if (e.character == c) name = e.name;
            }
            if (name != nullptr) {
                *d++ = u'&';
                while (*name != 0) *d++ = static_cast<char16_t>(*name++);
                *d++ = u';';
                continue;
            }
        }
        *d++ = c;
    }
    return d;
}

void NEntityTable::AppendEncoded(const NString& text, NEncoding::UnitBuffer& out, bool spaceForCarriageReturn) const {
    const int32_t length = text.Length();
    // In steps, each with room for every unit of the step escaped.
    constexpr int32_t Step = 1024;
    for (int32_t i = 0; i < length;) {
        const int32_t stop = length - i < Step ? length : i + Step;
        char16_t* const first = out.Reserve(LongestReference * (stop - i));
        char16_t* d = EncodeInto(text, i, stop, first, spaceForCarriageReturn);
        out.SetLength(out.Length() + static_cast<int32_t>(d - first));
        i = stop;
    }
}

int32_t NEntityTable::DecodeUnits(const char16_t* units, int32_t length, char16_t* d) noexcept {
    // The names' lengths, in the order of Entries.
    static constexpr int32_t NameLengths[EntryCount] = {3, 2, 2, 4, 4, 3, 3};
    int32_t n = 0;
    int32_t i = 0;
    while (i < length) {
        const char16_t c = units[i];
        if (c != u'&') {
            d[n++] = c;
            ++i;
            continue;
        }
        // Each name compared as NString::CompareNoCase does.
        int32_t match = -1;
        for (int32_t e = 0; e < EntryCount; ++e) {
            const int32_t len = NameLengths[e];
            if (i + 1 + len <= length && NString::CompareNoCase16To8(units + i + 1, Entries[e].name, len) == 0) {
                match = e;
                break;
            }
        }
        if (match < 0) {
            d[n++] = c;
            ++i;
            continue;
        }
        // The ampersand, the name and the one character after it, whatever it
        // is (fewer when the text ends first).
        d[n++] = Entries[match].character;
        i += NameLengths[match] + 2;
    }
    return n;
}

NString NEntityTable::Decode(const NString& text) {
    int32_t length = text.Length();
    if (const char16_t* units = text.Text16()) {
        int32_t first = 0;
        while (first < length && units[first] != u'&') ++first;
        if (first == length) return text;
        NString out;
        out.Reserve(length + 1);
        char16_t* d = out.Buffer();
        std::memcpy(d, units, static_cast<size_t>(first) * sizeof(char16_t));
        out.SetLength(first + DecodeUnits(units + first, length - first, d + first));
        return out;
    }
    int32_t first = -1;
    for (int32_t i = 0; i < length; ++i)
        if (text.CharAt(i) == u'&') {
            first = i;
            break;
        }
    if (first < 0) return text;

    NString out;
    out.Reserve(length + 1);
    char16_t* d = out.Buffer();
    int32_t n = 0;
    for (int32_t i = 0; i < first; ++i) d[n++] = text.CharAt(i);
    int32_t i = first;
    while (i < length) {
        char16_t c = text.CharAt(i);
        if (c != u'&') {
            d[n++] = c;
            ++i;
            continue;
        }
        const Entry* match = nullptr;
        int32_t nameLength = 0;
        for (const Entry& e : Entries) {
            int32_t len = static_cast<int32_t>(std::strlen(e.name));
            // Past the end the text's terminator takes part in the comparison,
            // so a name cut off by the end never matches.
            if (i + 1 + len <= length && NString::CompareNoCase(text, i + 1, NString(e.name), 0, len) == 0) {
                match = &e;
                nameLength = len;
                break;
            }
        }
        if (match == nullptr) {
            d[n++] = c;
            ++i;
            continue;
        }
        // The ampersand, the name and the one character after it, whatever it
        // is (fewer when the text ends first).
        d[n++] = match->character;
        i += nameLength + 2;
    }
    out.SetLength(n);
    return out;
}
