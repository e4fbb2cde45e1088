#pragma once
// NXMLDocument: XML item trees where documents live (files, streams, memory,
// the clipboard), plain or zlib-compressed, and binary values kept in an
// item's text.
//
// Compressed document: the zlib format (level 9) of the whole compact output
// of NXMLItem::Save, declaration line included.
// Binary value: two upper-case hexadecimal digits per byte, high digit
// first, nothing between; the compressed form is the same text of the
// level-9 zlib form of the bytes. The text does not say which form it
// holds: callers keep that themselves. Reading accepts 0-9, A-F and a-f.
//
// Every operation builds its streams on the stack and ends them before it
// returns; files are closed on the way out, also on failure. Reader,
// writer, stream and zlib failures pass through.

#include <cstdint>

#include "core/text/NString.h"

class NStream;
class NXMLItem;

class NXMLDocument {
public:
    NXMLDocument() = delete;

    // ---- Files ---------------------------------------------------------------

    // Replaces the file at path by the document (NXMLItem::Save).
    static void SaveToFile(const NXMLItem& item, const NString& path, bool compact, const NString& encoding);
    // Writes the document (NXMLItem::Save) to a new file in path's folder,
    // puts it on the disk and moves it over path in one step: readers and a
    // crash at any moment find the old file or the whole new one, never a
    // part. Concurrent savers each write their own new file; the last move
    // wins. On failure the new file is removed and path is left as it was.
    static void SaveToFileAtomically(const NXMLItem& item, const NString& path, bool compact, const NString& encoding);
    // Reads the file at path into item; a file without markup leaves the item
    // emptied, unreported.
    static void LoadFromFile(NXMLItem& item, const NString& path);
    // Replaces the file at path by the compressed document.
    static void SaveCompressedToFile(const NXMLItem& item, const NString& path, const NString& encoding);

    // ---- Streams ---------------------------------------------------------------

    // Writes the compressed document at the stream's position. A writer
    // failure propagates as it is; the output is then incomplete (no zlib end).
    static void SaveCompressed(const NXMLItem& item, NStream& stream, const NString& encoding);
    // Reads a compressed document from the stream's position; when that
    // fails or finds no markup, reads the same bytes again as plain XML. Only
    // the plain attempt's failures reach the caller. A compressed document
    // cut short between two tags loads up to the break. Needs GetPosition and
    // a backward Seek.
    static void LoadCompressedOrPlain(NXMLItem& item, NStream& stream);

    // ---- Clipboard ---------------------------------------------------------------

    // Puts the indented UTF-8 document (no terminating zero) on the
    // clipboard under format.
    static void SaveToClipboard(uint32_t format, const NXMLItem& item);
    // Reads the clipboard data of format into item; a document without
    // markup leaves the item emptied, unreported. Clipboard failures pass
    // through ("No data present in clipboard. ").
    static void LoadFromClipboard(uint32_t format, NXMLItem& item);

    // ---- Binary values -----------------------------------------------------------

    // item.text becomes the binary value of the whole stream, from its start.
    static void WriteBinary(NXMLItem& item, NStream& stream, bool compressed);
    // Decodes item.text into the stream at its position, then seeks the
    // stream back there. Plain: a last odd digit is ignored; a character that
    // is no digit throws "Invalid character to be converted to a number."
    // after the bytes before it were written. Compressed: the zlib failures.
    static void ReadBinary(const NXMLItem& item, NStream& stream, bool compressed);
    // item.text becomes the binary value of the length bytes.
    static void WriteBinaryBlock(NXMLItem& item, const void* bytes, int32_t length, bool compressed);
    // Decodes item.text into buffer, never past length bytes. Plain: the
    // first length bytes of a longer value are kept, a shorter one fills
    // what it has (every digit of the text is still checked). Compressed: a
    // value that inflates to fewer than length bytes throws "Value doesn't
    // have correct format."; a longer one fills the buffer.
    static void ReadBinaryBlock(const NXMLItem& item, void* buffer, int32_t length, bool compressed);
    // target.text becomes the binary value of the indented UTF-8 document of
    // source (a document kept inside another document).
    static void WriteXMLAsBinary(NXMLItem& target, const NXMLItem& source, bool compressed);
};
