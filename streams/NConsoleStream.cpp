#include "streams/NConsoleStream.h"

#include <cstring>

#include "core/files/NFileSystem.h"

NConsoleStream::~NConsoleStream() { read_ = write_ = nullptr; }

void NConsoleStream::Write(const void* data, int32_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int32_t i = 0; i < length; ++i) std::putc(bytes[i], write_);
}

int32_t NConsoleStream::Read(void* buffer, int32_t length) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    int32_t count = 0;
    while (count < length) {
        int c = std::getc(read_);
        if (c == EOF) break;
        bytes[count++] = static_cast<unsigned char>(c);
    }
    return count;
}

int32_t NConsoleStream::ReadLineRaw(char* buffer, int32_t size) {
    CheckInitialized();
    if (size < 1 || std::fgets(buffer, size, read_) == nullptr) {
        if (size >= 1) buffer[0] = 0;
        return LineAtEnd;
    }
    if (char* cr = std::strrchr(buffer, '\r')) *cr = 0;
    if (char* lf = std::strrchr(buffer, '\n')) *lf = 0;
    return LineRead;
}

void NConsoleStream::WriteText(const NString& text) { NFileSystem::WriteConsoleText(write_, text); }

void NConsoleStream::WriteLine(const NString& text) {
    WriteText(text);
    std::fputs("\n", write_);
}
