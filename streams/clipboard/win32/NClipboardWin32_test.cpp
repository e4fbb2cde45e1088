#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "core/NException.h"
#include "streams/clipboard/NClipboard.h"

namespace {

// Empties the clipboard, then puts the bytes there under each format given.
void Put(std::initializer_list<std::pair<uint32_t, std::string>> items) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    for (const auto& [format, bytes] : items) {
        NDataBlockHolder block(NDataBlock::Create());
        block->Allocate(int32_t(bytes.size()));
        std::memcpy(block->data, bytes.data(), bytes.size());
        NClipboard::SetData(format, std::move(block));
    }
}

std::string ClipboardUtf8(const NString& s) { return reinterpret_cast<const char*>(s.ToUTF8(true)->data); }

}  // namespace

// The bound by the data's size is tested on the in-process clipboard: the system here may end text data
// with a zero in place (Wine overwrites the last unit), so an unterminated text cannot be set up.
TEST(NClipboardWin32, GetTextReadsTheSystemsTextForms) {
    Put({{NClipboard::UnicodeTextFormat, std::string("A\0\xE9\0\0\0", 6)}});
    EXPECT_EQ(NClipboard::GetText(), NString(u"A\u00E9"));
    // Only 8-bit text still reads as text (the system offers it as UTF-16 too).
    Put({{NClipboard::TextFormat, std::string("xyz\0", 4)}});
    EXPECT_EQ(ClipboardUtf8(NClipboard::GetText()), "xyz");
}

TEST(NClipboardWin32, GetTextWithoutTextThrows) {
    Put({});
    try {
        NClipboard::GetText();
        FAIL() << "no exception";
    } catch (const NException& e) {
        EXPECT_EQ(ClipboardUtf8(e.Message()).rfind("No data present in clipboard. ", 0), 0u)
            << ClipboardUtf8(e.Message());
    }
}
