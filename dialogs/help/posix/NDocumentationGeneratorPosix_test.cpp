// The documentation page written over a file that never ends: a named pipe whose writer stays open, so a
// reader that wanted the whole file would wait for ever, as it would run out of memory on a very large
// file. The file is no page of ours, which its first bytes tell; the page replaces it.

#include "dialogs/help/NDocumentationGenerator.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "gui/help/NHelpTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NGuiTestSupport.h"
#include "streams/NStdFileStream.h"

namespace {

using namespace NGuiTestSupport;

class DocumentationGeneratorPosix : public NHelpTestSupport::FolderTest {
protected:
    DocumentationGeneratorPosix() : session(new NTestStyle), system(session.System()) {}
    ~DocumentationGeneratorPosix() override {
        if (pipe >= 0) close(pipe);
    }

    Session session;
    NWindowSystemOffscreen& system;
    int pipe = -1;
};

TEST_F(DocumentationGeneratorPosix, AForeignFileIsJudgedByItsFirstBytes) {
    const NString file = CombinePaths(root, NString("endless.htm"));
    const std::string path = NStringTestSupport::Utf8(file);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Opened for both directions, so that the pipe has a writer that stays for the generator's reads.
    pipe = open(path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(pipe, 0);
    const std::string foreign(512, 'x');
    ASSERT_EQ(write(pipe, foreign.data(), foreign.size()), ssize_t(foreign.size()));

    auto window = MakeWindow(NString("Main"), 0, 0, 40, 30);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    NDocumentationGenerator::GenerateDocumentation(window.get(), file);

    // The page took the pipe's place.
    std::string page;
    {
        NStdFileStream in(file, NStdFileStream::OpenRead);
        char buffer[4096];
        for (int32_t n; (n = in.Read(buffer, sizeof buffer)) > 0;) page.append(buffer, size_t(n));
    }
    EXPECT_EQ(page.rfind("<!DOCTYPE HTML", 0), 0u) << page.substr(0, 64);
}

}  // namespace
