#include "streams/clipboard/NClipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "core/NException.h"

namespace {

void Put(uint32_t format, const std::string& bytes) {
    NDataBlockHolder block(NDataBlock::Create());
    block->Allocate(int32_t(bytes.size()));
    std::memcpy(block->data, bytes.data(), bytes.size());
    NClipboard::SetData(format, std::move(block));
}

}  // namespace

// Each text form is read up to a zero or the data's end, never past it (the blocks are exactly as long as
// the data, so the address checks of the test build catch a read beyond). The 8-bit form is read while
// there is no UTF-16 text (the in-process clipboard makes no UTF-16 form of it as the system does), each
// byte one code point.
TEST(NClipboard, GetTextReadsNoFurtherThanTheData) {
    Put(NClipboard::TextFormat, std::string("a\xE9z", 3));
    EXPECT_EQ(NClipboard::GetText(), NString(u"a\u00E9z"));
    Put(NClipboard::TextFormat, std::string("ab\0cd", 5));
    EXPECT_EQ(NClipboard::GetText(), NString(u"ab"));

    // UTF-16 text without a terminating zero, and with an odd last byte.
    Put(NClipboard::UnicodeTextFormat, std::string("Q\0r\0", 4));
    EXPECT_EQ(NClipboard::GetText(), NString(u"Qr"));
    Put(NClipboard::UnicodeTextFormat, std::string("Q\0r\0s", 5));
    EXPECT_EQ(NClipboard::GetText(), NString(u"Qr"));
    Put(NClipboard::UnicodeTextFormat, std::string("Q\0\0\0r\0", 6));
    EXPECT_EQ(NClipboard::GetText(), NString(u"Q"));
}

// After Clear no format holds data: reading text fails as on an empty system clipboard.
TEST(NClipboard, ClearLeavesNothingToRead) {
    Put(NClipboard::TextFormat, std::string("8-bit", 5));
    Put(NClipboard::UnicodeTextFormat, std::string("U\0", 2));
    NClipboard::Clear();
    for (uint32_t format : {NClipboard::TextFormat, NClipboard::UnicodeTextFormat}) {
        NDataBlockHolder block;
        EXPECT_THROW(NClipboard::GetData(format, block), NException) << format;
    }
    try {
        NClipboard::GetText();
        FAIL() << "no exception";
    } catch (const NException& e) {
        EXPECT_EQ(e.Message(), NString("No data present in clipboard. "));
    }
}
