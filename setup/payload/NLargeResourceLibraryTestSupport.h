#pragma once
// Writers of large resource libraries and of programs with a payload, for
// tests only (the setup builder is not part of this system). Compression
// goes through libbz2's and zlib's own one-shot calls, so the readers are
// checked against the libraries themselves rather than against our streams;
// those calls live in NLargeResourceLibraryTestSupport_test.cpp, because
// bzlib.h brings <windows.h> into whatever includes it on Windows.

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text/NStringTestSupport.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "streams/NMemoryStream.h"
#include "streams/crypto/NMD5Stream.h"

namespace NLargeResourceLibraryTestSupport {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
inline std::string ToText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// data as one bzip2 stream (block size 1 to 9), by libbz2 itself.
Bytes BZip2(const Bytes& data, int blockSize = 9);
// data unpacked by libbz2 itself (at most limit bytes); throws on any failure.
Bytes BUnzip2(const Bytes& data, size_t limit);
// data as one zlib stream (RFC 1950), by zlib itself.
Bytes ZLib(const Bytes& data);

// The 16 digest bytes of data.
inline Bytes Md5(const Bytes& data) {
    NMD5Stream md5;
    md5.Write(data.data(), static_cast<int32_t>(data.size()));
    md5.Finish();
    NMemoryStream digest;
    md5.WriteDigest(digest);
    digest.Seek(0, NStream::FromStart);
    Bytes out(16);
    digest.Read(out.data(), 16);
    return out;
}

inline void AppendLittleEndian(Bytes& out, uint64_t value, int count) {
    for (int i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Packs data as the flags say for the given bit (entries or index).
inline Bytes PackAs(const Bytes& data, uint32_t flags, uint32_t bit) {
    if ((flags & bit) == 0) return data;
    return (flags & NLargeResourceLibrary::FlagBZip2) != 0 ? BZip2(data) : ZLib(data);
}

// Appends the tail after the stored index: digest, P and flags, as given.
inline void AppendTail(Bytes& library, const Bytes& digest, uint64_t packedSize, uint32_t flags) {
    library.insert(library.end(), digest.begin(), digest.end());
    AppendLittleEndian(library, packedSize, 8);
    AppendLittleEndian(library, flags, 4);
}

struct Entry {
    std::string name;
    Bytes content;
};

// A library file: the entries (packed as the flags say) back to back from
// offset 0, then an index "<install>" with one "file" element per entry
// (attributes "name", "filestart", "filesize"), packed as the flags say,
// then the tail.
struct Library {
    Bytes bytes;
    std::string index;       // the unpacked index
    int64_t indexStart = 0;  // where the stored index begins
};

inline std::string IndexOf(const std::vector<Entry>& entries, const std::vector<int64_t>& starts) {
    std::string index = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<install title=\"Test\">\n";
    for (size_t i = 0; i < entries.size(); ++i)
        index += "\t<file name=\"" + entries[i].name + "\" filestart=\"" + std::to_string(starts[i]) +
                 "\" filesize=\"" + std::to_string(entries[i].content.size()) + "\"/>\n";
    return index + "</install>\n";
}

// Stored entries, then the index as given (packed as the flags say) and its tail.
inline Bytes WithIndex(Bytes stored, const std::string& index, uint32_t flags) {
    const Bytes plain = ToBytes(index);
    const Bytes packed = PackAs(plain, flags, NLargeResourceLibrary::FlagIndexPacked);
    stored.insert(stored.end(), packed.begin(), packed.end());
    AppendTail(stored, Md5(plain), packed.size(), flags);
    return stored;
}

inline Library WriteLibrary(const std::vector<Entry>& entries, uint32_t flags) {
    Library library;
    std::vector<int64_t> starts;
    for (const Entry& entry : entries) {
        starts.push_back(static_cast<int64_t>(library.bytes.size()));
        const Bytes stored = PackAs(entry.content, flags, NLargeResourceLibrary::FlagEntriesPacked);
        library.bytes.insert(library.bytes.end(), stored.begin(), stored.end());
    }
    library.indexStart = static_cast<int64_t>(library.bytes.size());
    library.index = IndexOf(entries, starts);
    library.bytes = WithIndex(std::move(library.bytes), library.index, flags);
    return library;
}

// A program file: the program's bytes, the library, the magic and L.
inline Bytes WithPayload(const Bytes& program, const Bytes& library) {
    Bytes out = program;
    out.insert(out.end(), library.begin(), library.end());
    out.insert(out.end(), NSfx::Magic, NSfx::Magic + 8);
    AppendLittleEndian(out, library.size(), 8);
    return out;
}

inline void WriteBytesToFile(const NString& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(NStringTestSupport::Utf8(path).c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot create " + NStringTestSupport::Utf8(path));
    const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (written != bytes.size()) throw std::runtime_error("cannot write " + NStringTestSupport::Utf8(path));
}

// Everything a stream gives in reads of piece bytes.
inline Bytes ReadAll(NStream& stream, int32_t piece) {
    Bytes out;
    Bytes buffer(static_cast<size_t>(piece));
    for (;;) {
        const int32_t n = stream.Read(buffer.data(), piece);
        if (n <= 0) return out;
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    }
}

// Patterned bytes that compress but are not trivial.
inline Bytes Pattern(size_t size, uint32_t seed) {
    Bytes out(size);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<uint8_t>((i % 7 == 0) ? (x >> 16) : ('a' + (i / 13) % 26));
    }
    return out;
}

}  // namespace NLargeResourceLibraryTestSupport
