#pragma once
// The bytes of a fixture file in the source tree, for tests whose executables know the tree's folder
// (QD_SOURCE_DIR, set for every test executable). Test code only.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace NSourceFixture {

// The bytes of <source tree>/<relativePath>; empty, with a test failure, when the file is missing.
inline std::string Read(const std::string& relativePath) {
    const std::string path = std::string(QD_SOURCE_DIR) + "/" + relativePath;
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
    }
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << path;
    return bytes;
}

}  // namespace NSourceFixture
