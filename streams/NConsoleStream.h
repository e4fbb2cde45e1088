#pragma once
// NConsoleStream: the file stream bound to the process's standard input
// (reading) and standard output (writing). The handles are never closed.
// Seeking, positions and sizes are those of the file stream on these handles.

#include <cstdio>

#include "streams/NStdFileStream.h"

class NConsoleStream : public NStdFileStream {
public:
    NConsoleStream() noexcept : NStdFileStream(stdin, stdout) {}
    // Lets go of the handles without closing them.
    ~NConsoleStream() override;

    // Byte by byte to the output.
    void Write(const void* data, int32_t length) override;
    // Up to length bytes, byte by byte; fewer at the end of the input.
    int32_t Read(void* buffer, int32_t length) override;
    // One line of at most size - 1 bytes, without its carriage return and
    // line feed. LineRead for every line, also for a piece of a line longer
    // than the buffer (never LineTooLong); LineAtEnd at the end of the input.
    int32_t ReadLineRaw(char* buffer, int32_t size) override;
    // The text through the run time's wide-text output (UTF-8 on POSIX).
    void WriteText(const NString& text) override;
    // WriteText, then "\n".
    void WriteLine(const NString& text) override;

protected:
    // Binds other handles (tests); they are not closed either.
    NConsoleStream(std::FILE* input, std::FILE* output) noexcept : NStdFileStream(input, output) {}
};
