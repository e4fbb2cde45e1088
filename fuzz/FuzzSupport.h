#pragma once
// What the harnesses share. A reader of outside data may refuse its input only by throwing
// NException; any other way out (a crash, a sanitizer report, another exception, a broken
// property) is a finding, and Fail makes a broken property one.

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/NException.h"
#include "core/text/NString.h"
#include "core/text/NUnicode.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"

namespace FuzzSupport {

// Inputs past this size teach nothing the smaller ones do not, and stay within the 32-bit sizes
// the streams take.
inline constexpr size_t MaxInput = 1 << 20;

// Stops the run with the reason; the fuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

inline void Check(bool condition, const char* what) {
    if (!condition) Fail(what);
}

// What a plug-in hands a host: finite samples, none of them denormal.
inline void CheckAudio(const float* samples, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const float x = samples[i];
        Check(std::isfinite(x), "an output sample is not finite");
        Check(x == 0.0f || std::fabs(x) >= FLT_MIN, "an output sample is denormal");
    }
}

// A stereo tone to feed a plug-in (different on each side).
inline void FillTone(float* left, float* right, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        left[i] = static_cast<float>(0.5 * std::sin(0.05 * i));
        right[i] = static_cast<float>(0.25 * std::cos(0.31 * i));
    }
}

// The input as a memory stream that reads the bytes in place.
inline void AttachInput(NMemoryStream& stream, const uint8_t* data, size_t size) {
    stream.AttachData(data, static_cast<int32_t>(size));
}

// Runs the reader; NException is the reader's way to refuse and ends the input quietly.
template <class F>
bool Refusable(F&& read) {
    try {
        read();
        return true;
    } catch (const NException&) {
        return false;
    }
}

// Reads the bytes as an XML document into item: true when a document was read (the harnesses of
// what is stored in documents go on from there), false when the reader refused the bytes or
// found no markup.
inline bool LoadDocument(NXMLItem& item, const uint8_t* data, size_t size) {
    NMemoryStream stream;
    AttachInput(stream, data, size);
    bool read = false;
    return Refusable([&] { read = item.Load(stream); }) && read;
}

// The bytes as text through the library's UTF-8 rule (what a file or a host hands in as text).
inline NString TextOf(const uint8_t* data, size_t size) {
    std::u16string units(size, u'\0');
    const int32_t n = NUnicode::DecodeUTF8(data, static_cast<int32_t>(size), units.data());
    return NString(units.data(), n);
}

// Splits the input at the first zero byte: the part before, and the rest after it (empty when
// there is none). Lets one input carry two texts.
inline void SplitAtZero(const uint8_t* data, size_t size, NString& first, NString& rest) {
    size_t cut = 0;
    while (cut < size && data[cut] != 0) ++cut;
    first = TextOf(data, cut);
    rest = cut < size ? TextOf(data + cut + 1, size - cut - 1) : NString();
}

// Two trees hold the same names, texts and attributes (in order) and the same shape. Walked
// without recursion: a hostile document may nest deeply.
inline bool SameTree(const NXMLItem& a, const NXMLItem& b) {
    const NXMLItem* x = &a;
    const NXMLItem* y = &b;
    while (true) {
        if (x->name != y->name || x->text != y->text || x->AttributeCount() != y->AttributeCount() ||
            x->SubItemCount() != y->SubItemCount())
            return false;
        for (int32_t i = 0; i < x->AttributeCount(); ++i) {
            if (x->AttributeAt(i).name != y->AttributeAt(i).name || x->AttributeAt(i).value != y->AttributeAt(i).value)
                return false;
        }
        if (x->SubItemCount() > 0) {
            x = x->SubItem(0);
            y = y->SubItem(0);
            continue;
        }
        // Up until a next sibling exists (both trees have the same shape so far).
        while (x != &a && x->NextSibling() == nullptr) {
            x = x->Parent();
            y = y->Parent();
        }
        if (x == &a) return true;
        x = x->NextSibling();
        y = y->NextSibling();
    }
}

}  // namespace FuzzSupport
