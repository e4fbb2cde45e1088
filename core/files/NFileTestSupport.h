#pragma once
// Test helpers that differ per system (core/files/posix/NFileTestSupportPosix_test.cpp,
// core/files/win32/NFileTestSupportWin32_test.cpp). Test code only.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/files/NFileSystem.h"
#include "core/text/NString.h"
#include "core/text/NStringList.h"

namespace NFileTestSupport {

// The running test executable.
NString ExecutablePath();
// The arguments this process was started with, the program first, as the
// system's own parser splits them.
void ProcessArguments(NStringList& arguments);
// Makes a file read-only (Windows attribute, POSIX permission bits).
void MakeReadOnly(const NString& path);

// A whole file's bytes; empty when the file cannot be opened.
inline std::string ReadFileBytes(const NString& path) {
    std::string bytes;
    std::FILE* f = NFileSystem::OpenCFile(path, "rb");
    if (f == nullptr) return bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// Writes a whole file (an existing one is replaced); a file that cannot be made fails the test.
inline void WriteFileBytes(const NString& path, const std::string& bytes) {
    std::FILE* f = NFileSystem::OpenCFile(path, "wb");
    if (f == nullptr) {
        ADD_FAILURE() << "cannot write a test file";
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace NFileTestSupport
