#pragma once
// Test helpers for the documentation pictures and pages: a folder of its own in the temporary folder,
// and the PNG check by pngcheck where the test executable can start it. Test code only.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "streams/xml/NXMLTestSupport.h"

namespace NHelpTestSupport {

// A new folder for each test, deleted with everything in it afterwards.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-help-test-%08x%08x", random(), random()));
        NFile::CreatePath(root);
    }
    void TearDown() override {
        if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    }

    NString root;
};

// The file names a help page refers to in "images/", in order.
inline std::vector<std::string> PagePictures(const std::string& page) {
    std::vector<std::string> names;
    const std::string head = "src=\"images/";
    for (size_t at = page.find(head); at != std::string::npos; at = page.find(head, at + 1)) {
        const size_t start = at + head.size();
        names.push_back(page.substr(start, page.find('"', start) - start));
    }
    return names;
}

// Whether pngcheck finds the file sound; true (with a note) where pngcheck cannot be started.
inline bool PassesPngcheck(const NString& path) {
    if (!NXMLTestSupport::CanRun("pngcheck -h")) {
        std::printf("%s\n", NXMLTestSupport::ToolOutOfReach("pngcheck").c_str());
        return true;
    }
    return NXMLTestSupport::CanRun("pngcheck -q \"" + NStringTestSupport::Utf8(path) + "\"");
}

}  // namespace NHelpTestSupport
