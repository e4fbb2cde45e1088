#include "setup/payload/NSizeStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NFileTestSupport.h"
#include "core/text/NStringTestSupport.h"
#include "gui/help/NHelpTestSupport.h"
#include "setup/payload/NLargeResourceLibraryTestSupport.h"
#include "streams/NMemoryStream.h"

namespace NSizeStreamFx = NLargeResourceLibraryTestSupport;

namespace {

struct NSizeStreamTestFailure {
    std::string message;
    int32_t code = -1;
};

template <typename F>
NSizeStreamTestFailure NSizeStreamTestCatch(F f) {
    try {
        f();
    } catch (const NException& e) {
        return {NStringTestSupport::Utf8(e.Message()), e.Code()};
    }
    return {};
}

// A memory stream that tells when it is deleted.
class NSizeStreamTestTracked : public NMemoryStream {
public:
    explicit NSizeStreamTestTracked(bool& deleted) : deleted_(deleted) {}
    ~NSizeStreamTestTracked() override { deleted_ = true; }

private:
    bool& deleted_;
};

constexpr const char* NSizeStreamTestBytes = "0123456789ABCDEF";

// A window on bytes 4..9 ("456789") of NSizeStreamTestBytes, the inner stream at the window's start.
struct NSizeStreamTestWindow {
    NMemoryStream inner;
    NSizeStream window;
    explicit NSizeStreamTestWindow(bool seekable) {
        inner.Write(NSizeStreamTestBytes, 16);
        inner.Seek(4, NStream::FromStart);
        window.Attach(&inner, seekable, 4, 6);
    }
    std::string Rest() { return NSizeStreamFx::ToText(NSizeStreamFx::ReadAll(window, 100)); }
};

class NSfxTest : public NHelpTestSupport::FolderTest {
protected:
    NString Write(const char* name, const NSizeStreamFx::Bytes& bytes) {
        const NString path = CombinePaths(root, name);
        NSizeStreamFx::WriteBytesToFile(path, bytes);
        return path;
    }
};

}  // namespace

TEST(NSizeStream, ReadsAreCutToTheWindow) {
    NSizeStreamTestWindow w(true);
    EXPECT_TRUE(w.window.IsOpen());
    EXPECT_EQ(w.window.GetSize(), 6);
    EXPECT_EQ(w.window.GetSubstream(), &w.inner);
    char two[2];
    EXPECT_EQ(w.window.Read(two, 2), 2);
    EXPECT_EQ(std::string(two, 2), "45");
    EXPECT_EQ(w.window.GetPosition(), 2);
    char many[100];
    EXPECT_EQ(w.window.Read(many, 100), 4);
    EXPECT_EQ(std::string(many, 4), "6789");
    EXPECT_TRUE(w.window.IsEnd());
    EXPECT_EQ(w.window.Read(many, 100), 0);
    EXPECT_EQ(w.inner.GetPosition(), 10);  // never beyond the window
}

TEST(NSizeStream, SeeksAreClampedToTheWindow) {
    struct Case {
        int64_t before;  // position sought first, from the start
        int64_t offset;
        int32_t origin;
        int64_t position;
    };
    const Case cases[] = {
        {0, 2, NStream::FromStart, 2},       {0, -5, NStream::FromStart, 0},
        {0, 100, NStream::FromStart, 6},     {3, 2, NStream::FromCurrent, 5},
        {3, -10, NStream::FromCurrent, 0},   {3, LLONG_MAX, NStream::FromCurrent, 6},
        {0, -1, NStream::FromEnd, 5},        {0, 4, NStream::FromEnd, 6},
        {0, LLONG_MIN, NStream::FromEnd, 0}, {5, LLONG_MIN, NStream::FromCurrent, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " then " + std::to_string(c.offset) + " from " +
                     std::to_string(c.origin));
        NSizeStreamTestWindow w(true);
        w.window.Seek(c.before, NStream::FromStart);
        w.window.Seek(c.offset, c.origin);
        EXPECT_EQ(w.window.GetPosition(), c.position);
        EXPECT_EQ(w.Rest(), std::string("456789").substr(static_cast<size_t>(c.position)));
    }
}

TEST(NSizeStream, SeekFailures) {
    NSizeStreamTestWindow fixed(false);
    NSizeStreamTestFailure failure = NSizeStreamTestCatch([&] { fixed.window.Seek(1, NStream::FromStart); });
    EXPECT_EQ(failure.message, "Seeking operation is forbidden for the size-stream.");
    EXPECT_EQ(failure.code, NException::StreamFailure);
    EXPECT_EQ(fixed.Rest(), "456789");

    NSizeStreamTestWindow w(true);
    failure = NSizeStreamTestCatch([&] { w.window.Seek(1, 3); });
    EXPECT_EQ(failure.message, "Invalid seek origin.");
    EXPECT_EQ(failure.code, NException::InvalidArgument);
    EXPECT_EQ(NSizeStreamTestCatch([&] { w.window.Truncate(); }).code, NException::NotImplemented);
}

TEST(NSizeStream, AWriteBeyondTheWindowWritesWhatFitsThenFails) {
    NMemoryStream inner;
    inner.Write(NSizeStreamTestBytes, 16);
    inner.Seek(2, NStream::FromStart);
    NSizeStream window(&inner, true, 2, 4);
    window.Write("ab", 2);
    const NSizeStreamTestFailure failure = NSizeStreamTestCatch([&] { window.Write("cdef", 4); });
    EXPECT_EQ(failure.message, "The stream cannot be written, because its size is out of range.");
    EXPECT_EQ(failure.code, NException::StreamFailure);
    EXPECT_EQ(window.GetPosition(), 4);
    inner.Seek(0, NStream::FromStart);
    EXPECT_EQ(NSizeStreamFx::ToText(NSizeStreamFx::ReadAll(inner, 100)), "01abcd6789ABCDEF");
    EXPECT_EQ(NSizeStreamTestCatch([&] { window.Write("x", 1); }).code, NException::StreamFailure);
}

TEST(NSizeStream, OwnsOnlyWhatItIsGiven) {
    bool deleted = false;
    {
        NSizeStream window(std::make_unique<NSizeStreamTestTracked>(deleted), true, 0, 0);
        EXPECT_FALSE(deleted);
        NMemoryStream borrowed;
        window.Attach(&borrowed, true, 0, 0);  // the owned stream goes at once
        EXPECT_TRUE(deleted);
        deleted = false;
        window.Attach(std::make_unique<NSizeStreamTestTracked>(deleted), false, 0, 0);
    }
    EXPECT_TRUE(deleted);

    NSizeStream closed;
    uint8_t byte;
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ(closed.GetSubstream(), nullptr);
    EXPECT_EQ(closed.Read(&byte, 1), 0);
    EXPECT_TRUE(closed.IsEnd());
}

TEST_F(NSfxTest, AProgramWithoutMagicHasNoPayload) {
    const NSizeStreamFx::Bytes program = NSizeStreamFx::Pattern(3000, 1);
    NSizeStreamFx::Bytes shortFile = NSizeStreamFx::ToBytes("NSFXNSFX");  // too short for a trailer
    for (const NSizeStreamFx::Bytes& bytes : {program, shortFile, NSizeStreamFx::Bytes()}) {
        const NString path = Write("plain.exe", bytes);
        NSfx sfx(path);
        EXPECT_FALSE(sfx.IsOpen());
        std::unique_ptr<NStream> stub = sfx.OpenProgramStub();
        EXPECT_EQ(NSizeStreamFx::ReadAll(*stub, 4096), bytes);
    }
    // The test program itself carries none either.
    NSfx running;
    EXPECT_FALSE(running.IsOpen());
}

TEST_F(NSfxTest, FindsThePayloadAndTheProgramStub) {
    const NSizeStreamFx::Bytes program = NSizeStreamFx::Pattern(5000, 2);
    const NSizeStreamFx::Bytes payload = NSizeStreamFx::Pattern(12345, 3);
    for (const NSizeStreamFx::Bytes& stubBytes : {program, NSizeStreamFx::Bytes()}) {
        SCOPED_TRACE(stubBytes.size());
        const NString path = Write("setup.exe", NSizeStreamFx::WithPayload(stubBytes, payload));
        NSfx sfx(path);
        ASSERT_TRUE(sfx.IsOpen());
        EXPECT_EQ(sfx.GetSize(), static_cast<int64_t>(payload.size()));
        EXPECT_EQ(sfx.GetStart(), static_cast<int64_t>(stubBytes.size()));
        EXPECT_EQ(NSizeStreamFx::ReadAll(sfx, 1000), payload);
        sfx.Seek(-10, NStream::FromEnd);
        EXPECT_EQ(NSizeStreamFx::ReadAll(sfx, 1000), NSizeStreamFx::Bytes(payload.end() - 10, payload.end()));

        std::unique_ptr<NStream> stub = sfx.OpenProgramStub();
        EXPECT_EQ(NSizeStreamFx::ReadAll(*stub, 777), stubBytes);
        const NSizeStreamTestFailure failure = NSizeStreamTestCatch([&] { stub->Seek(0, NStream::FromStart); });
        EXPECT_EQ(failure.message, "Seeking operation is forbidden for the size-stream.");
    }
}

TEST_F(NSfxTest, ALengthBeyondTheFileIsRefused) {
    NSizeStreamFx::Bytes bytes =
        NSizeStreamFx::WithPayload(NSizeStreamFx::Pattern(100, 4), NSizeStreamFx::Pattern(50, 5));
    bytes[bytes.size() - 8] = 151;  // L = 151 > 150 bytes before the trailer
    const NSizeStreamTestFailure failure = NSizeStreamTestCatch([&] { NSfx sfx(Write("bad.exe", bytes)); });
    EXPECT_EQ(failure.message, "Could not perform file seek.");
    EXPECT_EQ(failure.code, NException::StreamFailure);
    bytes[bytes.size() - 1] = 0x80;  // a length that is negative as a signed number
    EXPECT_EQ(NSizeStreamTestCatch([&] { NSfx sfx(Write("bad.exe", bytes)); }).message, "Could not perform file seek.");
    bytes[bytes.size() - 8] = 150;
    bytes[bytes.size() - 1] = 0;
    NSfx whole(Write("whole.exe", bytes));
    EXPECT_EQ(whole.GetStart(), 0);
}
