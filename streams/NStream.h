#pragma once
// NStream: the abstract byte stream of the class library.
//
// Files, memory, hexadecimal, buffering, digest, cipher, compression, socket
// and HTTP streams derive from it. The base holds no data; it gives working
// defaults for what can be built from other operations (filler output, line
// reading, text output, forward seeking) and, for every operation a stream
// cannot provide by itself, a default that throws NException
// "Service \"<description>\" is not implemented." with code 1.
//
// A stream is used by one thread at a time. A stream that works on another
// stream never owns it unless its own class says so.

#include <cstdint>

#include "core/NObject.h"
#include "core/text/NString.h"

class NStream : public NObject {
public:
    // Seek origins.
    static constexpr int32_t FromStart = 0;
    static constexpr int32_t FromCurrent = 1;
    static constexpr int32_t FromEnd = 2;

    // ReadLineRaw results.
    static constexpr int32_t LineRead = 0;     // a line end was found, or the data ended after >= 1 byte
    static constexpr int32_t LineTooLong = 1;  // the buffer filled up; the rest of the line follows
    static constexpr int32_t LineAtEnd = 2;    // the data ended before any byte was stored

    NStream() = default;
    NStream(const NStream&) = delete;
    NStream& operator=(const NStream&) = delete;
    ~NStream() override = default;

    // ---- Virtual operations, in slot order ------------------------------

    // The stream this one works on. Base: "return substream" not implemented.
    virtual NStream* GetSubstream();
    // Writes length bytes. Base: "write to stream" not implemented.
    virtual void Write(const void* data, int32_t length);
    // Writes count filler bytes (zeros) through Write in pieces of at most
    // 1024; a count of 0 or less writes nothing.
    virtual void WriteFill(int32_t count);
    // Reads up to length bytes; returns the count read (0 at the end).
    // Base: "read from stream" not implemented.
    virtual int32_t Read(void* buffer, int32_t length);
    // Reads one line into buffer (size bytes, always 0-terminated when size
    // >= 1); carriage returns are skipped, a line feed or a 0 byte ends the
    // line and is not stored. Returns LineRead, LineTooLong or LineAtEnd.
    // Base: byte by byte through Read.
    virtual int32_t ReadLineRaw(char* buffer, int32_t size);
    // Writes the text's UTF-8 form through Write, without a terminator.
    virtual void WriteText(const NString& text);
    // WriteText, then one line feed (10).
    virtual void WriteLine(const NString& text);
    // Moves the position (origin FromStart, FromCurrent or FromEnd; another
    // origin throws "Invalid seek origin.", code 2). Base: forward only, by
    // reading and dropping bytes; needs GetPosition for FromStart and also
    // GetSize for FromEnd; a backward move throws "backward seek in a stream"
    // not implemented.
    virtual void Seek(int64_t offset, int32_t origin);
    // Base: "get stream position" not implemented.
    virtual int64_t GetPosition();
    // Base: "flush stream" not implemented.
    virtual void Flush();
    // Base: "end of stream test" not implemented.
    virtual bool IsEnd();
    // Base: "truncate stream" not implemented.
    virtual void Truncate();
    // Base: "stream size detection" not implemented.
    virtual int64_t GetSize();
    // Base: true.
    virtual bool IsOpen();

    // ---- Operations on any stream ---------------------------------------

    // Throws "Could not read required data from stream." (code 256); for
    // readers whose fixed-size field came back short.
    [[noreturn]] static void ThrowReadError();
    // Throws "Service \"{0}\" is not implemented." (code 1) for the service.
    [[noreturn]] static void ThrowServiceNotImplemented(const char* service);

    // Reads one line (pieces of ReadLineRaw joined; bytes widened as signed
    // 8-bit values) into out. False only at the end of the data with nothing read.
    static bool TryLoadLine(NStream& stream, NString& out);
    // As TryLoadLine; at the end of the data throws "Could not load a line
    // from stream." (code 256). Returns out.
    static NString& LoadLine(NStream& stream, NString& out);
    // Copies the rest of source into target in blocks of 4096 bytes.
    static void CopyTo(NStream& source, NStream& target);

    // Fills placeholder {0} of a message format with argument through
    // NFormatter: the one place where the stream and codec messages are filled.
    static NString FillMessage(const NString& format, const NString& argument);
};

// The rest of a stream (all of it after Seek(0, FromStart) when fromStart)
// as 8-bit text into out: bytes 0 become line feeds, then every character
// below 32 except tab and line feed is removed. Returns out.
NString& StreamToText(NStream& stream, NString& out, bool fromStart);

// Reads until count bytes are in or the stream delivers nothing more; returns the count read. For
// readers of streams that may deliver their data in pieces. A count below 1 reads nothing.
int32_t ReadFully(NStream& stream, void* buffer, int32_t count);

// Bytes between the position and the end (0 when the position lies beyond it); the largest int64 when
// the stream cannot tell its size or position, so that only the reads decide. For readers that check
// a size from a file's header against the data behind it before they allocate by that size.
int64_t RemainingBytes(NStream& stream);
