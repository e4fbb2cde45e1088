#pragma once
// NResourceLibrary: named binary resources (pictures above all) packed into
// one stream: a small XML index followed by one block of data.
//
// Format (numbers unsigned 32-bit little-endian, used as signed 32-bit):
//   0   4  not interpreted; written as 0
//   4   4  index length N
//   8   4  data length M
//   12  N  the index: an XML document, plain or zlib-compressed
//   12+N M the data
// The index root's sub-element "resources" lists the entries: each
// sub-element whose name begins with "resource" (any case) is one, with
// the attributes "id", "offset" and "size" (decimal, offset counted from
// the start of the data) and optionally "compressed" (non-zero: the bytes
// are zlib data).
//
// Entries read the library's data in place: the library must outlive every
// use of its entries' streams. A library is loaded once, then read-only.

#include <cstdint>
#include <memory>

#include "core/containers/NDataBlock.h"
#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"
#include "streams/NZLibStream.h"

class NResourceEntry {
public:
    NResourceEntry() = default;
    NResourceEntry(const NResourceEntry&) = delete;
    NResourceEntry& operator=(const NResourceEntry&) = delete;

    NString identifier;
    // The entry's bytes inside the library's data, borrowed.
    NMemoryStream stream;
    // Unbound until a compressed entry is opened.
    NZLibStream inflater;
    uint8_t compressed = 0;
    // The entry's element inside the library's index.
    NXMLItem* element = nullptr;

    // The entry's memory stream, sought to its start. A compressed entry
    // throws "Attempt to attach compressed resource using memory-stream."
    NMemoryStream& GetMemoryStream();
    // The entry's bytes from their start, whatever the form: the inflater
    // bound to the memory stream for a compressed entry, else the memory
    // stream itself.
    NStream& OpenForReading();
};

class NResourceLibrary {
public:
    // Empty index item, no entries, empty owned data.
    NResourceLibrary();
    // Deletes the entries (ending their inflaters), frees the data unless borrowed.
    ~NResourceLibrary();
    NResourceLibrary(const NResourceLibrary&) = delete;
    NResourceLibrary& operator=(const NResourceLibrary&) = delete;

    // Reads a library from the source's position. A header, index or data
    // shorter than announced throws "Could not read required data from
    // stream." (code 256); an index that is neither zlib data nor XML throws
    // the XML reader's failure; entries as BuildTable.
    void Load(NStream& source);
    // The same format read in place from a memory stream without copying the
    // data: the source's bytes must outlive the library.
    void LoadInPlace(NMemoryStream& source);
    // Writes the library: the index compressed (compact UTF-8, level 9).
    void Save(NStream& target);

    // Builds the entry list from the index. A missing "id", "offset" or
    // "size" throws the required-attribute failure; bytes that do not lie
    // inside the data throw "Resource \"{0}\" lies outside of the library
    // data." (code 256). Entries built before a failure stay in the list.
    void BuildTable();

    // The first entry whose identifier equals id without regard to case, its
    // stream rewound to 0. None throws "Cannot find requested resource ({0})."
    NResourceEntry& GetResource(const NString& id);

    // The index document's root element.
    NXMLItem& Index() noexcept { return index_; }
    int32_t EntryCount() const noexcept { return entries_.Count(); }
    NResourceEntry& Entry(int32_t i) { return *entries_.At(i); }
    const uint8_t* Data() const noexcept { return data_->data; }
    int32_t DataLength() const noexcept { return data_->size; }

private:
    // Deletes the entries and empties the list.
    void DeleteEntries() noexcept;
    // Deletes the entries and empties the index before a new library is read.
    void ClearIndex();
    // Reads the 12-byte header; returns N and M (checked to be 0 or more).
    void ReadHeader(NStream& source, int32_t& indexLength, int32_t& dataLength);

    NXMLItem index_;
    // Freed whole by its own destructor. Also known as NResourceEntryList (its DeleteAll).
    NList<std::unique_ptr<NResourceEntry>> entries_;
    NDataBlockHolder data_;
};
