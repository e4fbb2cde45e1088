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
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NString.h"
#include "core/text/NUnicode.h"
#include "streams/NMemoryStream.h"
#include "streams/NStdFileStream.h"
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

// A folder of this process's own in the system's folder for temporary files, made on first use and
// deleted with what it holds when the process ends: for harnesses of readers that take their input
// from files (one harness, and so one name, per process).
inline NString ProcessFolder(const char* harness) {
    struct Folder {
        NString path;
        ~Folder() {
            try {
                if (NFile::Exists(path)) NFile::ForEachInTree(path, NFile::DeleteTreeEntry, 0, false);
            } catch (const NException&) {
            }
        }
    };
    static Folder folder{
        CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-fuzz-%s-%d", harness, static_cast<int>(getpid())))};
    if (!NFile::Exists(folder.path)) NFile::CreatePath(folder.path);
    return folder.path;
}

// Writes the bytes as the whole file at path.
inline void WriteFile(const NString& path, const uint8_t* data, size_t size) {
    NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    if (size > 0) file.Write(data, static_cast<int32_t>(size));
}

// Deletes the file at path when there is one.
inline void RemoveFile(const NString& path) {
    if (NFile::Exists(path)) NFile::Delete(path);
}

// Splits the input at its zero bytes into at most count pieces (the last keeps any further zero bytes):
// lets one input carry several files or replies.
inline std::vector<std::pair<const uint8_t*, size_t>> Pieces(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::pair<const uint8_t*, size_t>> pieces;
    size_t start = 0;
    for (size_t i = 0; i < size && pieces.size() + 1 < count; ++i) {
        if (data[i] != 0) continue;
        pieces.emplace_back(data + start, i - start);
        start = i + 1;
    }
    pieces.emplace_back(data + start, size - start);
    return pieces;
}

// Whether any attribute value or text of the tree could name a place outside the folder it is joined to
// (a ".." step, or a name from the root). The harnesses of readers that write files named by their input
// pass such inputs over: they run with the fuzzing run's rights, so a reader's own check of names is left
// to its tests rather than trusted with the machine. Walked without recursion.
inline bool CouldLeaveFolder(const NXMLItem& root) {
    auto leaves = [](const NString& text) {
        if (text.IsEmpty()) return false;
        if (text[0] == u'/' || text[0] == u'\\') return true;
        for (int32_t i = 0; i + 1 < text.Length(); ++i)
            if (text[i] == u'.' && text[i + 1] == u'.') return true;
        return false;
    };
    std::vector<const NXMLItem*> stack{&root};
    while (!stack.empty()) {
        const NXMLItem* item = stack.back();
        stack.pop_back();
        if (leaves(item->text)) return true;
        for (int32_t i = 0; i < item->AttributeCount(); ++i)
            if (leaves(item->AttributeAt(i).value)) return true;
        for (int32_t i = 0; i < item->SubItemCount(); ++i) stack.push_back(item->SubItem(i));
    }
    return false;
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

// The same as SameTree, but items named skip (and what they hold) are left out of both trees. The
// points of drawn shapes ("Point") need this: loading squeezes points that share a place apart by a
// small step, once per load, so a shape holding such points moves again each time it is loaded. The
// envelope harness checks what loading makes of points.
inline bool SameTreeApartFrom(const NXMLItem& a, const NXMLItem& b, const NString& skip) {
    // Each tree in document order with depths, without recursion.
    auto flatten = [&skip](const NXMLItem& root) {
        std::vector<std::pair<int32_t, const NXMLItem*>> order, stack{{0, &root}};
        while (!stack.empty()) {
            const auto [depth, item] = stack.back();
            stack.pop_back();
            if (item->name == skip) continue;
            order.emplace_back(depth, item);
            for (int32_t i = item->SubItemCount() - 1; i >= 0; --i) stack.emplace_back(depth + 1, item->SubItem(i));
        }
        return order;
    };
    const auto x = flatten(a), y = flatten(b);
    if (x.size() != y.size()) return false;
    for (size_t k = 0; k < x.size(); ++k) {
        const NXMLItem& p = *x[k].second;
        const NXMLItem& q = *y[k].second;
        if (x[k].first != y[k].first || p.name != q.name || p.text != q.text ||
            p.AttributeCount() != q.AttributeCount())
            return false;
        for (int32_t i = 0; i < p.AttributeCount(); ++i) {
            if (p.AttributeAt(i).name != q.AttributeAt(i).name || p.AttributeAt(i).value != q.AttributeAt(i).value)
                return false;
        }
    }
    return true;
}

// Settings documents compared as the harnesses of saved settings need: apart from shape points.
inline bool SameSettings(const NXMLItem& a, const NXMLItem& b) { return SameTreeApartFrom(a, b, NString("Point")); }

// Two host states (compressed or plain documents) hold the same settings, shape points apart.
inline bool SameStates(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a == b) return true;
    NXMLItem x, y;
    NMemoryStream first, second;
    AttachInput(first, a.data(), a.size());
    AttachInput(second, b.data(), b.size());
    NXMLItem::LoadCompressedOrPlain(x, first);
    NXMLItem::LoadCompressedOrPlain(y, second);
    return SameSettings(x, y);
}

}  // namespace FuzzSupport
