#include "streams/xml/NMLParser.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "core/NException.h"
#include "core/text/NString.h"
#include "streams/codecs/NEncoding.h"
#include "streams/NStream.h"
#include "streams/codecs/NTextStream.h"

namespace {

[[noreturn]] void FailNoEndingDelimiter() {
    NThrowStreamFailure(TranslateText("Invalid file contents. ") + TranslateText("No ending delimiter found."));
}

// Entity references decoded in place; most texts and values have none and
// are kept as they are, shared.
void DecodeEntities(NString& text) {
    const char16_t* units = text.Text16();
    if (units == nullptr) {
        if (text.IsEmpty()) return;
    } else {
        int32_t i = 0;
        const int32_t length = text.Length();
        while (i < length && units[i] != u'&') ++i;
        if (i == length) return;
    }
    text = NEntityTable::Decode(text);
}

}  // namespace

// ---- Scanner ---------------------------------------------------------------------

NMLReader::NMLReader(NTextStream* stream) : stream_(stream) { FillClassTable(); }

void NMLReader::FillClassTable() {
    for (int32_t c = 0; c < 256; ++c) classes_[c] = c <= 32 ? Separator : NameCharacter;
    for (const char* s = "<>\"/!="; *s != 0; ++s) classes_[static_cast<uint8_t>(*s)] = Special;
}

namespace {

// Element and attribute names in ASCII, kept for the life of the process so
// that the texts of names read are literals: copying and releasing them then
// costs nothing, where a shared heap text costs an atomic count each time.
// Documents use a small set of names; the pool stops growing at a fixed size
// (names met after that are read as texts of their own), so that documents
// full of made-up names cannot make it grow without bound.
class NamePool {
public:
    // The pooled literal for the units, or null when they are not ASCII or
    // the pool is full.
    const char* Find(const char16_t* units, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            if (units[i] >= 0x80 || units[i] == 0) return nullptr;
        uint32_t h = 2166136261u;
        for (int32_t i = 0; i < count; ++i) h = (h ^ units[i]) * 16777619u;
        std::lock_guard<std::mutex> hold(lock_);
        for (uint32_t i = h & (SlotCount - 1);; i = (i + 1) & (SlotCount - 1)) {
            const char* held = slots_[i];
            if (held == nullptr) {
                if (used_ + count + 1 > Capacity || names_ + 1 > SlotCount / 2) return nullptr;
                char* text = bytes_ + used_;
                for (int32_t k = 0; k < count; ++k) text[k] = static_cast<char>(units[k]);
                text[count] = 0;
                used_ += count + 1;
                ++names_;
                slots_[i] = text;
                return text;
            }
            int32_t k = 0;
            while (k < count && held[k] == static_cast<char>(units[k])) ++k;
            if (k == count && held[k] == 0) return held;
        }
    }

    // The one pool, never destroyed: its texts may be referred to until the
    // very end of the process.
    static NamePool& Shared() {
        static NamePool* pool = new NamePool();
        return *pool;
    }

private:
    static constexpr int32_t Capacity = 65536;
    static constexpr int32_t SlotCount = 8192;
    std::mutex lock_;
    char bytes_[Capacity];
    const char* slots_[SlotCount] = {};
    int32_t used_ = 0;
    int32_t names_ = 0;
};

}  // namespace

NString NMLReader::SharedTexts::Get(const char16_t* units, int32_t count, bool name) {
    if (count > LongestShared || count <= 0) return NString(units, count);
    // Four units a step: the hash only picks a slot (the units are compared
    // in full), and one multiplication per unit made it the reader's
    // costliest loop.
    uint64_t h = static_cast<uint64_t>(count);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        uint64_t w;
        std::memcpy(&w, units + i, sizeof w);
        h = (h ^ w) * 0x9E3779B97F4A7C15u;
    }
    for (; i < count; ++i) h = (h ^ units[i]) * 0x9E3779B97F4A7C15u;
    NString& slot = texts_[(h >> 40) & (SlotCount - 1)];
    if (slot.Length() == count) {
        i = 0;
        if (const char16_t* held = slot.Text16()) {
            if (std::memcmp(held, units, static_cast<size_t>(count) * sizeof(char16_t)) == 0) return slot;
        } else {
            while (i < count && NString::Widen(slot.LiteralText()[i]) == units[i]) ++i;
            if (i == count) return slot;
        }
    }
    const char* pooled = name ? NamePool::Shared().Find(units, count) : nullptr;
    slot = pooled != nullptr ? NString(pooled) : NString(units, count);
    return slot;
}

bool NMLReader::Fill() {
    while (position_ >= line_.Length()) {
        if (end_) return false;
        if (stream_ == nullptr || stream_->codec == nullptr || !stream_->codec->ReadLineUnits(*stream_, line_)) {
            line_.Clear();
            position_ = 0;
            end_ = true;
            return false;
        }
        position_ = 0;
        lineRead_ = true;
    }
    return true;
}

void NMLReader::AppendFromLine(NString& text, bool space, int32_t start, int32_t count) const {
    int32_t length = text.Length();
    text.Reserve(length + (space ? 1 : 0) + count + 1);
    char16_t* d = text.Buffer();
    if (space) d[length++] = u' ';
    if (count > 0) std::memcpy(d + length, line_.Units() + start, static_cast<size_t>(count) * sizeof(char16_t));
    text.SetLength(length + count);
}

bool NMLReader::SkipSeparatorsOnward() {
    for (;;) {
        if (!Fill()) return false;
        const char16_t* line = line_.Units();
        const int32_t length = line_.Length();
        while (position_ < length && line[position_] <= 32) ++position_;
        if (position_ < length) return true;
    }
}

NString NMLReader::ReadToken() {
    if (!SkipSeparators()) return NString();
    const char16_t* line = line_.Units();
    const int32_t length = line_.Length();
    char16_t c = line[position_];
    if (ClassOf(c) == Special) return NString(c);
    int32_t start = position_;
    while (position_ < length && ClassOf(line[position_]) == NameCharacter) ++position_;
    NString token = shared_.Get(line + start, position_ - start, true);
    if (position_ < length && ClassOf(line[position_]) == Separator) ++position_;
    return token;
}

char16_t NMLReader::ReadNonBlank() {
    if (!SkipSeparators()) return 0;
    return line_.Units()[position_++];
}

NString NMLReader::ReadWords(char16_t delimiter) {
    NString result;
    for (;;) {
        bool skipped = false;
        for (;;) {
            // The end of a line separates like a space: text continued on the
            // next line, or a tag on the next line, is never glued to it.
            if (lineRead_ && position_ >= line_.Length()) skipped = true;
            if (!Fill()) return result;
            const char16_t* line = line_.Units();
            const int32_t length = line_.Length();
            while (position_ < length && line[position_] <= 32) {
                ++position_;
                skipped = true;
            }
            if (position_ < length) break;
        }
        const char16_t* line = line_.Units();
        const int32_t length = line_.Length();
        if (line[position_] == delimiter) {
            if (skipped) {
                // Whitespace alone (the usual case between tags) needs no
                // text of its own.
                if (result.IsEmpty())
                    result = " ";
                else
                    result.Append(u' ');
            }
            ++position_;
            return result;
        }
        int32_t start = position_;
        while (position_ < length) {
            char16_t c = line[position_];
            if (c <= 32 || c == delimiter) break;
            ++position_;
        }
        if (!skipped && result.IsEmpty())
            result = shared_.Get(line + start, position_ - start, false);
        else
            AppendFromLine(result, true, start, position_ - start);
        if (position_ < length && line[position_] == delimiter) {
            ++position_;
            return result;
        }
    }
}

NString NMLReader::ReadDelimited(char16_t delimiter, bool collapse) {
    if (!Fill()) return NString();
    if (collapse) {
        NString result = ReadWords(delimiter);
        // ReadWords returns at the end of the input without the delimiter.
        if (end_) FailNoEndingDelimiter();
        return result;
    }
    NString result;
    for (bool first = true;; first = false) {
        if (!Fill()) FailNoEndingDelimiter();
        const char16_t* line = line_.Units();
        const int32_t length = line_.Length();
        int32_t start = position_;
        while (position_ < length && line[position_] != delimiter) ++position_;
        if (first && position_ < length) {
            // The usual value, whole on one line: one copy, or a shared text.
            result = shared_.Get(line + start, position_ - start, false);
        } else {
            AppendFromLine(result, false, start, position_ - start);
        }
        if (position_ < length) {
            ++position_;
            return result;
        }
    }
}

NString NMLReader::ReadUntilSequence(const NString& terminator) {
    if (!Fill()) return NString();
    NString result;
    for (;;) {
        if (!SkipSeparators()) FailNoEndingDelimiter();
        const char16_t* line = line_.Units();
        const int32_t length = line_.Length();
        int32_t start = position_;
        while (position_ < length && line[position_] > 32) ++position_;
        NString word(line + start, position_ - start);
        int32_t k = word.FindNoCase(terminator, 0);
        if (k < 0) {
            if (!result.IsEmpty()) result.Append(u' ');
            result.Append(word);
            continue;
        }
        if (k > 0) {
            if (!result.IsEmpty()) result.Append(u' ');
            result.Append(word.Mid(0, k));
        }
        position_ = start + k + terminator.Length();
        return result;
    }
}

// ---- Tokenizer ---------------------------------------------------------------------

NMLParser::~NMLParser() { attributes_.Clear(); }

void NMLParser::Fail(const char* reason) {
    NThrowStreamFailure(TranslateText("Invalid file contents. ") + TranslateText(NString(reason)));
}

void NMLParser::DeleteAttributes() noexcept {
    // The array stays for the next tag's pairs.
    attributes_.RemoveAll();
    attributesInOrder_ = true;
    namesMayRepeat_ = false;
}

void NMLParser::AddAttribute(NString&& name, NString&& value) {
    const int32_t count = attributes_.Count() + 1;
    attributes_.Add(std::unique_ptr<NAttribute>(new (pages_) NAttribute(std::move(name), std::move(value))));
    if (count > 1 && attributes_[count - 2]->name.CompareNoCase(attributes_[count - 1]->name) >= 0) {
        attributesInOrder_ = false;
        namesMayRepeat_ = true;
    }
}

void NMLParser::FinishAttributes() {
    if (attributesInOrder_) return;
    // Inserting each pair in turn before the first pair that is not smaller
    // orders by name, and equal names newest first: a stable sort of the
    // pairs taken newest first gives the same list without the quadratic
    // cost of inserting into the middle of a long list.
    std::unique_ptr<NAttribute>* first = attributes_.Items();
    std::unique_ptr<NAttribute>* last = first + attributes_.Count();
    std::reverse(first, last);
    std::stable_sort(first, last, [](const std::unique_ptr<NAttribute>& a, const std::unique_ptr<NAttribute>& b) {
        return a->name.CompareNoCase(b->name) < 0;
    });
    attributesInOrder_ = true;
}

bool NMLParser::Parse(NMLReader& reader) {
    reader.FillClassTable();
    DeleteAttributes();
    int32_t passes = 0;
    for (;;) {
        NString text = reader.ReadWords(u'<');
        DecodeEntities(text);
        if (!text.IsEmpty() && OnText(text)) break;
        if (reader.AtEnd()) break;

        char16_t c = reader.ReadSpecial();
        if (c == 0) {
            // A start tag or an empty-element tag.
            NString name = reader.ReadToken();
            if (name.IsEmpty()) Fail("No element name found.");
            bool endFlag = false;
            for (;;) {
                if (reader.SkipSeparators() && reader.ClassOf(reader.Peek()) == NMLReader::Special) {
                    char16_t s = reader.Peek();
                    reader.Consume();
                    if (s == u'/') {
                        if (reader.ReadSpecial() != u'>') Fail("Invalid element finishing sequence.");
                        FinishAttributes();
                        // "<?name/>" is a processing instruction like "<?name?>": no element
                        // is opened (its end below is never reported, so none could close).
                        if (name.CharAt(0) != u'?' && OnElement(name, attributes_, false)) {
                            DeleteAttributes();
                            return true;
                        }
                        endFlag = true;
                        break;
                    }
                    if (s == u'>') break;
                    Fail("Special character found where attribute expected.");
                }
                NString attributeName = reader.ReadToken();
                if (attributeName.Length() == 1 && attributeName.CharAt(0) == u'?') {
                    if (reader.ReadSpecial() != u'>') Fail("Invalid special element sequence.");
                    endFlag = true;
                    break;
                }
                if (!reader.SkipSeparators() || reader.Peek() != u'=')
                    Fail("Invalid character found where attribute expected.");
                reader.Consume();
                char16_t quote = reader.ReadSpecial();
                NString value = quote == u'"' ? reader.ReadDelimited(u'"', false) : reader.ReadToken();
                DecodeEntities(value);
                AddAttribute(std::move(attributeName), std::move(value));
            }
            FinishAttributes();
            if (name.CharAt(0) == u'?') {
                // A processing instruction: only an encoding matters. It takes
                // effect from the next line on.
                for (const auto& pair : attributes_) {
                    if (pair->name.CompareNoCase(NString("encoding")) == 0) {
                        reader.Stream()->codec = NEncoding::GetCodec(pair->value);
                        break;
                    }
                }
            } else if (OnElement(name, attributes_, endFlag)) {
                DeleteAttributes();
                return true;
            }
            DeleteAttributes();
        } else if (c == u'/') {
            NString name = reader.ReadToken();
            if (reader.ReadSpecial() != u'>') Fail("Invalid closing element syntax.");
            NAttributeList none;
            if (OnElement(name, none, true)) return true;
        } else if (c == u'!') {
            char16_t d = reader.ReadNonBlank();
            if (d == u'-') {
                reader.ReadUntilSequence(NString("-->"));
            } else if (d == u'[') {
                NString word = reader.ReadWords(u'[');
                NString section = reader.ReadUntilSequence(NString("]]>"));
                if (word.CompareNoCase(NString("CDATA")) == 0) {
                    section.Trim();
                    if (!section.IsEmpty()) OnText(section);
                }
            } else {
                reader.ReadDelimited(u'>', true);
            }
        }
        // Any other special character after a less-than sign is dropped.
        ++passes;
    }
    return passes > 0;
}

// ---- Tree builder -------------------------------------------------------------------

namespace NLibraryInternals {

namespace {

// A tag that repeats an attribute name keeps the pair read last, which is the
// one lookups find (the tokenizer puts each pair before the equal ones read
// earlier). Keeping both would write both, and the next load would find the
// other one: the value would flip with every save.
void DropRepeatedAttributes(NAttributeList& attributes) {
    const int32_t count = attributes.Count();
    if (count < 2) return;
    std::unique_ptr<NAttribute>* items = attributes.Items();
    int32_t kept = 1;
    for (int32_t i = 1; i < count; ++i) {
        if (items[i]->name.CompareNoCase(items[kept - 1]->name) == 0)
            items[i].reset();
        else
            items[kept++] = std::move(items[i]);
    }
    // The tail holds only emptied holders.
    for (int32_t i = count - 1; i >= kept; --i) attributes.RemoveAt(i);
}

}  // namespace

NXMLParser::~NXMLParser() {
    try {
        while (!levels_.IsEmpty()) CloseLevel();
    } catch (...) {
        // Out of memory for a list: what could not be handed over goes.
        for (int32_t i = 0; i < children_.Count(); ++i) delete children_[i];
    }
}

void NXMLParser::CloseLevel() {
    const Level level = levels_.Top();
    const int32_t count = children_.Count() - level.first;
    if (count > 0) {
        NXMLItemList& into = level.item->subItems_;
        into.Reserve(into.Count() + count);
        // With the room made, nothing below throws.
        for (int32_t i = level.first; i < children_.Count(); ++i) into.Add(std::unique_ptr<NXMLItem>(children_[i]));
        for (int32_t i = 0; i < count; ++i) children_.Pop();
    }
    levels_.Pop();
}

bool NXMLParser::OnElement(const NString& name, NAttributeList& attributes, bool end) {
    if (!end) {
        if (NamesMayRepeat()) DropRepeatedAttributes(attributes);
        if (open_ != nullptr) {
            // The item waits among children_ until its parent's end tag; the
            // links are made now, as appending to the parent's list would.
            std::unique_ptr<NXMLItem> made(new (Pages()) NXMLItem(name));
            NXMLItem* item = made.get();
            item->parent_ = open_;
            item->level_ = open_->level_ + 1;
            if (children_.Count() > levels_.Top().first) {
                NXMLItem* previous = children_.Top();
                previous->nextSibling_ = item;
                item->previousSibling_ = previous;
            }
            children_.Push(item);
            made.release();
            open_ = item;
        } else {
            open_ = target_;
            target_->name = name;
        }
        levels_.Push({open_, children_.Count()});
        // The item's list is allocated once at its final size; the parser's
        // list keeps its array for the next tag.
        NAttributeList& into = open_->attributes_;
        into.Reserve(into.Count() + attributes.Count());
        for (auto& pair : attributes) into.Add(std::move(pair));
        attributes.RemoveAll();
        return false;
    }
    // With no open element (an end tag before any start tag) there is nothing
    // the end tag could close: refused like any other mismatch.
    // Names usually come from the pool of names: the same text is the same name.
    if (open_ == nullptr || ((open_->name.RawText() != name.RawText() || open_->name.Length() != name.Length()) &&
                             open_->name.CompareNoCase(name) != 0))
        Fail("Invalid closing element name.");
    CloseLevel();
    // The document ends with the target's own end tag, even when the target
    // has a parent: nothing outside the target is ever touched.
    if (open_ == target_) {
        open_ = nullptr;
        return true;
    }
    open_ = open_->parent_;
    return false;
}

bool NXMLParser::OnText(const NString& text) {
    // Trimmed as NString::Trim does (codes 0 to 32 at both ends), without
    // copying a text that needs no trimming.
    int32_t start = 0;
    int32_t end = text.Length();
    while (start < end && text.CharAt(start) <= 32) ++start;
    while (end > start && text.CharAt(end - 1) <= 32) --end;
    if (start == end) return false;
    if (open_ == nullptr) NThrowGeneral(TranslateText("Text outside of any element."));
    NString trimmed = start == 0 && end == text.Length() ? text : text.Mid(start, end - start);
    if (open_->text.IsEmpty()) {
        open_->text = std::move(trimmed);
        return false;
    }
    open_->text.Append(u' ');
    open_->text.Append(trimmed);
    return false;
}

}  // namespace NLibraryInternals
