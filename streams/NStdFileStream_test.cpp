#include "core/text/NStringTestSupport.h"
#include "streams/NStdFileStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/containers/NDataBlock.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "streams/NStreamTestSupport.h"

namespace {

std::string Show(const NString& s) { return NStringTestSupport::Utf8(s); }

constexpr const char* OpenMessage = "File \"{0}\" could not be open. Make sure it exists.";
constexpr const char* CreateMessage =
    "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.";

std::string Filled(const char* format, const NString& name) {
    std::string s = format;
    return s.replace(s.find("{0}"), 3, Show(name));
}

// Runs f and returns the failure it throws ("" when none, with a test failure).
template <class F>
NException FileFailure(F&& f) {
    try {
        f();
    } catch (const NException& e) {
        return e;
    }
    ADD_FAILURE() << "no failure";
    return NException(NString(), NString(), -1);
}

class NStdFileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-stream-test-%08x%08x", random(), random()));
        NFile::CreatePath(root);
    }
    void TearDown() override {
        if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    }
    NString Path(const char* name) const { return CombinePaths(root, NString(name)); }

    void Put(const NString& path, const std::string& bytes) {
        NStdFileStream f(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        f.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    std::string Get(const NString& path) {
        NStdFileStream f(path, NStdFileStream::OpenRead);
        std::string bytes(static_cast<size_t>(f.GetSize()), '\0');
        EXPECT_EQ(f.Read(bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
        return bytes;
    }

    NString root;
};

// Every combination of the open flags, on an existing and on a missing file.
TEST_F(NStdFileStreamTest, OpenModes) {
    struct Case {
        uint8_t flags;
        bool existing;
        const char* failure;     // null: opens
        const char* afterWrite;  // the file after writing "ab" (null: writing fails)
    };
    const Case cases[] = {
        {1, true, nullptr, nullptr},
        {1, false, OpenMessage, nullptr},
        {2, true, nullptr, "ab23456789"},  // kept, written over from the start
        {2, false, OpenMessage, nullptr},
        {3, true, nullptr, "ab23456789"},
        {3, false, OpenMessage, nullptr},
        {6, true, nullptr, "ab"},  // replaced by a new file
        {6, false, nullptr, "ab"},
        {7, true, nullptr, "ab"},
        {7, false, nullptr, "ab"},
        {5, true, nullptr, nullptr},  // read, with the create bit's message on failure
        {5, false, CreateMessage, nullptr},
        {4, true, CreateMessage, nullptr},  // neither read nor write
        {10, false, nullptr, "ab"},         // a new file only
        {10, true, CreateMessage, nullptr},
        {11, true, CreateMessage, nullptr},
        {0, true, OpenMessage, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << (c.existing ? " existing" : " missing"));
        const NString path = Path("modes.bin");
        if (NFile::Exists(path)) NFile::Delete(path);
        if (c.existing) Put(path, "0123456789");

        NStdFileStream stream;
        if (c.failure != nullptr) {
            NException e = FileFailure([&] { stream.Open(path, c.flags); });
            EXPECT_EQ(Show(e.Message()), Filled(c.failure, path));
            EXPECT_EQ(e.Code(), 257);
            EXPECT_TRUE(e.Context().IsEmpty());
            EXPECT_FALSE(stream.IsOpen());
            EXPECT_EQ(NFile::Exists(path), c.existing);
            if (c.existing) {
                EXPECT_EQ(Get(path), "0123456789");
            }
            continue;
        }
        stream.Open(path, c.flags);
        ASSERT_TRUE(stream.IsOpen());
        EXPECT_EQ(stream.GetPosition(), 0);
        if (c.afterWrite != nullptr) {
            stream.Write("ab", 2);
            stream.Close();
            EXPECT_EQ(Get(path), c.afterWrite);
        } else {
            char first[3] = {};
            EXPECT_EQ(stream.Read(first, 2), 2);
            EXPECT_STREQ(first, "01");
            NException e = FileFailure([&] { stream.Write("ab", 2); });
            EXPECT_EQ(Show(e.Message()), Filled("Error writing to file \"{0}\". Probably disk full.", path));
            EXPECT_EQ(e.Code(), 256);
        }
    }
}

TEST_F(NStdFileStreamTest, CreatingInAMissingFolderFails) {
    const NString path = Path("no/such/folder.bin");
    NException e = FileFailure([&] { NStdFileStream s(path, 6); });
    EXPECT_EQ(Show(e.Message()), Filled(CreateMessage, path));
    EXPECT_EQ(e.Code(), 257);
}

TEST_F(NStdFileStreamTest, SizesPositionsAndTruncation) {
    const NString path = Path("sized.bin");
    NStdFileStream s(path, 6);
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_TRUE(s.IsEnd());
    s.Write("0123456789", 10);
    EXPECT_EQ(s.GetSize(), 10);
    EXPECT_EQ(s.GetPosition(), 10);
    EXPECT_TRUE(s.IsEnd());
    s.Seek(4, NStream::FromStart);
    EXPECT_TRUE(s.IsEnd());  // the size at open (0) does not follow the writing
    s.Truncate();
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(s.GetPosition(), 4);
    s.Close();
    EXPECT_EQ(Get(path), "0123");

    NStdFileStream r(path, 1);
    EXPECT_FALSE(r.IsEnd());
    r.Seek(-1, NStream::FromEnd);
    EXPECT_EQ(r.GetPosition(), 3);
    r.Seek(-2, NStream::FromCurrent);
    EXPECT_EQ(r.GetPosition(), 1);
    for (int32_t origin : {3, -1}) {
        NException e = FileFailure([&] { r.Seek(0, origin); });
        EXPECT_EQ(Show(e.Message()), "Could not perform file seek.");
        EXPECT_EQ(e.Code(), 256);
    }
    NException e = FileFailure([&] { r.Seek(-5, NStream::FromStart); });
    EXPECT_EQ(Show(e.Message()), "Could not perform file seek.");
    EXPECT_EQ(r.GetPosition(), 1);
}

TEST_F(NStdFileStreamTest, ShortReadsAtTheEnd) {
    const NString path = Path("short.bin");
    Put(path, std::string(130, 'x'));
    NStdFileStream s(path, 1);
    s.Seek(-30, NStream::FromEnd);
    char buffer[100];
    EXPECT_EQ(s.Read(buffer, 100), 30);
    EXPECT_EQ(s.Read(buffer, 100), 0);
    EXPECT_TRUE(s.IsEnd());
    EXPECT_EQ(s.Read(buffer, 0), 0);
}

TEST_F(NStdFileStreamTest, ReadingAndWritingTakeTurns) {
    // One handle for both directions: each turn needs a positioning call,
    // which the stream makes itself.
    NStdFileStream s(Path("turns.bin"), 6);
    s.Write("hello", 5);
    s.Seek(0, NStream::FromStart);
    char two[2];
    ASSERT_EQ(s.Read(two, 2), 2);
    s.Write("XY", 2);
    char rest[8] = {};
    EXPECT_EQ(s.Read(rest, 8), 1);
    EXPECT_EQ(rest[0], 'o');
    s.Write("!", 1);
    s.Seek(0, NStream::FromStart);
    char all[16] = {};
    EXPECT_EQ(s.Read(all, 16), 6);
    EXPECT_STREQ(all, "heXYo!");
}

// Flushing or truncating right after a read keeps the position where the
// reading left it, although the handle has read ahead.
TEST_F(NStdFileStreamTest, FlushAndTruncateAfterReadingKeepThePosition) {
    const NString path = Path("after-read.bin");
    Put(path, "0123456789");
    NStdFileStream s(path, 2);
    char b[3];
    ASSERT_EQ(s.Read(b, 3), 3);
    s.Flush();
    EXPECT_EQ(s.GetPosition(), 3);
    ASSERT_EQ(s.Read(b, 1), 1);
    EXPECT_EQ(b[0], '3');
    s.Truncate();
    EXPECT_EQ(s.GetPosition(), 4);
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(s.Read(b, 3), 0);
    s.Write("Z", 1);
    s.Flush();
    EXPECT_EQ(s.GetPosition(), 5);
    s.Close();
    EXPECT_EQ(Get(path), "0123Z");
}

// Bytes still buffered that the system refuses fail the flush, not silently
// the close: a device that is always full takes the write into the buffer,
// then refuses it. (Opened without the create bit: nothing is deleted.)
TEST_F(NStdFileStreamTest, AFlushTheSystemRefusesFails) {
    const NString full("/dev/full");
    if (!NFile::Exists(full)) GTEST_SKIP() << "no always-full device here";
    NStdFileStream s(full, NStdFileStream::OpenWrite);
    s.Write("ab", 2);
    NException e = FileFailure([&] { s.Flush(); });
    EXPECT_EQ(Show(e.Message()), Filled("Error writing to file \"{0}\". Probably disk full.", full));
    EXPECT_EQ(e.Code(), 256);
}

// A directory is not a file: opening it fails as for a missing file, on every
// system, and so does copying it.
TEST_F(NStdFileStreamTest, ADirectoryIsNoFile) {
    NStdFileStream s;
    NException e = FileFailure([&] { s.Open(root, NStdFileStream::OpenRead); });
    EXPECT_EQ(Show(e.Message()), Filled(OpenMessage, root));
    EXPECT_EQ(e.Code(), 257);
    EXPECT_FALSE(s.IsOpen());
    NStreamTestSupport::RecordingStream target;
    EXPECT_EQ(Show(FileFailure([&] { CopyFileToStream(root, target); }).Message()), Filled(OpenMessage, root));
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(NStdFileStreamTest, ClosedStreamsRefuseWork) {
    NStdFileStream s(Path("closed.bin"), 6);
    s.Close();
    s.Close();  // nothing the second time
    EXPECT_FALSE(s.IsOpen());
    char b[1];
    const std::function<void()> operations[] = {
        [&] { s.Write("x", 1); }, [&] { s.Read(b, 1); }, [&] { s.Seek(0, 0); },
        [&] { s.GetPosition(); }, [&] { s.Flush(); },    [&] { s.IsEnd(); },
        [&] { s.Truncate(); },    [&] { s.GetSize(); },  [&] { s.WriteLine(NString("x")); },
    };
    for (const auto& operation : operations) {
        NException e = FileFailure(operation);
        EXPECT_EQ(Show(e.Message()), "File stream is not initialized.");
        EXPECT_EQ(e.Code(), 258);
    }
    NStdFileStream never;
    EXPECT_FALSE(never.IsOpen());
    EXPECT_EQ(FileFailure([&] { never.GetSize(); }).Code(), 258);
}

TEST_F(NStdFileStreamTest, ReopensTheFileNamedBefore) {
    const NString path = Path("again.txt");
    NStdFileStream s(path, 6);
    s.WriteLine(NString("first line"));
    s.WriteText(NString(u"zwei: ä"));
    s.Open(NString(), 1);
    NString line;
    ASSERT_TRUE(NStream::TryLoadLine(s, line));
    EXPECT_EQ(Show(line), "first line");
    EXPECT_EQ(s.GetSize(), 19);

    // A failed open keeps its new name.
    const NString missing = Path("missing.txt");
    EXPECT_EQ(Show(FileFailure([&] { s.Open(missing, 1); }).Message()), Filled(OpenMessage, missing));
    EXPECT_EQ(Show(FileFailure([&] { s.Open(NString(), 1); }).Message()), Filled(OpenMessage, missing));

    NStdFileStream unnamed;
    EXPECT_EQ(Show(FileFailure([&] { unnamed.Open(NString(), 1); }).Message()), Filled(OpenMessage, NString()));
    EXPECT_EQ(Show(FileFailure([&] { unnamed.Open(NString(), 6); }).Message()), Filled(CreateMessage, NString()));
}

TEST_F(NStdFileStreamTest, NonAsciiFileNames) {
    const NString path = CombinePaths(root, NString(u"Grüße 日本 \U0001D11E.txt"));
    Put(path, "content");
    EXPECT_EQ(Get(path), "content");
    NStringList names;
    NFile::GetFileList(false, true, root, root, false, names, nullptr);
    ASSERT_EQ(names.Count(), 1);
    EXPECT_TRUE(names[0] == NFile::GetFileName(path));
}

// Positions beyond 4 GB: the gap is never written, so the file stays sparse
// where the file system allows it.
TEST_F(NStdFileStreamTest, FilesAbove4GB) {
    const int64_t far = (int64_t{5} << 30) + 7;  // 5 GB and a bit
    const NString path = Path("large.bin");
    {
        NStdFileStream s(path, 6);
        s.Write("head", 4);
        s.Seek(far, NStream::FromStart);
        EXPECT_EQ(s.GetPosition(), far);
        s.Write("tail", 4);
        EXPECT_EQ(s.GetSize(), far + 4);
        s.Seek(int64_t{1} << 32, NStream::FromStart);
        EXPECT_EQ(s.GetPosition(), int64_t{1} << 32);
        char zero[2] = {1, 1};
        EXPECT_EQ(s.Read(zero, 2), 2);
        EXPECT_EQ(zero[0], 0);
        EXPECT_EQ(zero[1], 0);
    }
    {
        NStdFileStream s(path, 2);
        EXPECT_EQ(s.GetSize(), far + 4);
        s.Seek(-4, NStream::FromEnd);
        EXPECT_EQ(s.GetPosition(), far);
        char tail[5] = {};
        EXPECT_EQ(s.Read(tail, 4), 4);
        EXPECT_STREQ(tail, "tail");
        EXPECT_TRUE(s.IsEnd());
        s.Seek(far + 2, NStream::FromStart);
        s.Truncate();
        EXPECT_EQ(s.GetSize(), far + 2);
        s.Seek((int64_t{1} << 32) + 1, NStream::FromStart);  // just above 4 GB
        s.Truncate();
        EXPECT_EQ(s.GetSize(), (int64_t{1} << 32) + 1);
        s.Seek(0, NStream::FromStart);
        char head[5] = {};
        EXPECT_EQ(s.Read(head, 4), 4);
        EXPECT_STREQ(head, "head");
    }
    NFile::Delete(path);
}

TEST_F(NStdFileStreamTest, CopiesAFileIntoAStream) {
    NStreamTestSupport::RecordingStream target;
    CopyFileToStream(Path("missing.bin"), target);  // skipped silently
    EXPECT_TRUE(target.calls.empty());

    std::string bytes(2 * 4096 + 5, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    Put(Path("source.bin"), bytes);
    CopyFileToStream(Path("source.bin"), target);
    EXPECT_EQ(target.bytes, bytes);
    EXPECT_EQ(target.calls, (std::vector<int32_t>{4096, 4096, 5}));

    // Exactly one block: a second read returns nothing and writes nothing.
    NStreamTestSupport::RecordingStream exact;
    Put(Path("block.bin"), std::string(4096, 'b'));
    CopyFileToStream(Path("block.bin"), exact);
    EXPECT_EQ(exact.calls, (std::vector<int32_t>{4096}));

    NException e = FileFailure([&] { CopyFileToStream(NString(), target); });
    EXPECT_EQ(Show(e.Message()), Filled(OpenMessage, NString()));
}

}  // namespace
