#include "core/NException.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> g_messages;

void RecordMessage(const NString& text) {
    std::u16string units;
    for (int32_t i = 0; i < text.Length(); ++i) units += text[i];
    g_messages.push_back(units);
}

// Installs the recording sink for one test.
class NCatchAllTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        previous_ = SetDebugMessageSink(&RecordMessage);
    }
    void TearDown() override { SetDebugMessageSink(previous_); }
    NDebugMessageSink previous_ = nullptr;
};

}  // namespace

TEST(NException, CarriesSharedTextsAndCode) {
    NString message(u"Could not open.");
    NException e(NString(), message, NException::OpenFailure);
    EXPECT_EQ(e.Message().RawText(), message.RawText());  // shared, not copied
    EXPECT_EQ(e.Context().Length(), 0);
    EXPECT_EQ(e.Code(), 257);
    NException copy(e);
    EXPECT_EQ(copy.Message().RawText(), message.RawText());
    EXPECT_EQ(message.ReferenceCount(), 3);
    EXPECT_EQ(NException(NString(), "x").Code(), 0);
}

TEST(NException, TranslateTextReturnsTheSameText) {
    for (const NString& text : {NString("Out of memory."), NString(u"\u00C9t\u00E9"), NString()}) {
        NString translated = TranslateText(text, "some context");
        EXPECT_EQ(translated, text);
        EXPECT_EQ(translated.RawText(), text.RawText());
    }
}

TEST(NException, StandardFailures) {
    try {
        NThrowIndexOutOfRange();
        FAIL();
    } catch (const NException& e) {
        EXPECT_EQ(e.Message(), NString("Index out of range."));
        EXPECT_EQ(e.Code(), 0);
        EXPECT_EQ(e.Context().Length(), 0);
    }
    try {
        NThrowOutOfMemory();
        FAIL();
    } catch (const NException& e) {
        EXPECT_EQ(e.Message(), NString("Out of memory."));
        EXPECT_EQ(e.Code(), 0);
    }
}

TEST_F(NCatchAllTest, NExceptionIsDroppedSilentlyAndTheFailureValueReturned) {
    int result =
        NCatchAll("NModule::DLLLoaded", -1, []() -> int { throw NException(NString(), "Could not acquire mutex."); });
    EXPECT_EQ(result, -1);
    bool completed = NCatchAll("NThreadProc", [] { NThrowIndexOutOfRange(); });
    EXPECT_FALSE(completed);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(NCatchAllTest, OtherExceptionsAreReportedOnceWithTheQualifiedName) {
    int* p = NCatchAll("NControlInvalidator::Process", nullptr, []() -> int* { throw std::runtime_error("fault"); });
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], u"SYSTEM EXCEPTION! NControlInvalidator::Process");

    bool completed = NCatchAll("NThreadProc", [] { throw 42; });
    EXPECT_FALSE(completed);
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_EQ(g_messages[1], u"SYSTEM EXCEPTION! NThreadProc");
}

TEST_F(NCatchAllTest, ABodyThatCompletesReturnsItsValue) {
    EXPECT_EQ(NCatchAll("A::B", 0, [] { return 7; }), 7);
    int calls = 0;
    EXPECT_TRUE(NCatchAll("A::B", [&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(g_messages.empty());
}

TEST(NException, LogDebugMessageIsSilentWithoutASink) {
    NDebugMessageSink previous = SetDebugMessageSink(nullptr);
    LogDebugMessage("nothing happens");
    EXPECT_EQ(SetDebugMessageSink(previous), nullptr);
}
