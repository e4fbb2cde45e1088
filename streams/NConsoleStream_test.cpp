#include "streams/NConsoleStream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"

namespace {

// The console stream on handles of the test's choosing.
class TestConsole : public NConsoleStream {
public:
    TestConsole(std::FILE* input, std::FILE* output) : NConsoleStream(input, output) {}
};

class NConsoleStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        NString base = NFile::GetSystemPath(15);
        input = CombinePaths(base, NString::Printf("qd-console-in-%08x%08x", random(), random()));
        output = CombinePaths(base, NString::Printf("qd-console-out-%08x%08x", random(), random()));
    }
    void TearDown() override {
        for (const NString& p : {input, output})
            if (NFile::Exists(p)) NFile::Delete(p);
    }
    std::FILE* Input(const std::string& bytes) {
        std::FILE* f = NFileSystem::OpenCFile(input, "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return NFileSystem::OpenCFile(input, "rb");
    }
    std::string Output() {
        std::string bytes;
        std::FILE* f = NFileSystem::OpenCFile(output, "rb");
        int c;
        while ((c = std::fgetc(f)) != EOF)
            if (c != '\r') bytes += static_cast<char>(c);  // text mode on Windows adds them
        std::fclose(f);
        return bytes;
    }
    NString input, output;
};

TEST_F(NConsoleStreamTest, ReadsLinesWithoutTheirEnds) {
    std::FILE* in = Input("abc\r\nsecond line\n\nlast");
    {
        TestConsole console(in, stdout);
        char line[256];
        const char* expected[] = {"abc", "second line", "", "last"};
        for (const char* e : expected) {
            ASSERT_EQ(console.ReadLineRaw(line, sizeof line), NStream::LineRead);
            EXPECT_STREQ(line, e);
        }
        EXPECT_EQ(console.ReadLineRaw(line, sizeof line), NStream::LineAtEnd);
        EXPECT_STREQ(line, "");
    }
    std::fclose(in);  // the console left it open

    in = Input("abcdefg\nxy\n");
    {
        TestConsole console(in, stdout);
        char piece[4];
        const char* expected[] = {"abc", "def", "g", "xy"};
        for (const char* e : expected) {
            ASSERT_EQ(console.ReadLineRaw(piece, sizeof piece), NStream::LineRead);  // never "too long"
            EXPECT_STREQ(piece, e);
        }
        EXPECT_EQ(console.ReadLineRaw(piece, sizeof piece), NStream::LineAtEnd);
    }
    std::fclose(in);
}

TEST_F(NConsoleStreamTest, ReadsBytes) {
    std::FILE* in = Input(std::string("a\0b\r\nc", 6));
    {
        TestConsole console(in, stdout);
        char buffer[16];
        EXPECT_EQ(console.Read(buffer, 4), 4);
        EXPECT_EQ(std::string(buffer, 4), std::string("a\0b\r", 4));
        EXPECT_EQ(console.Read(buffer, 16), 2);
        EXPECT_EQ(console.Read(buffer, 16), 0);
    }
    std::fclose(in);
}

TEST_F(NConsoleStreamTest, Writes) {
    std::FILE* out = NFileSystem::OpenCFile(output, "w");
    {
        TestConsole console(out, out);
        console.Write("raw", 3);
        console.WriteText(NString("text "));
        console.WriteLine(NString("line"));
        console.WriteLine(NString());
        EXPECT_TRUE(console.IsOpen());
    }
    std::fclose(out);
    EXPECT_EQ(Output(), "rawtext line\n\n");
}

TEST(NConsoleStream, IsBoundToTheStandardHandles) {
    NConsoleStream console;
    EXPECT_TRUE(console.IsOpen());
    console.Flush();
}

}  // namespace
