// A control's caption as a content: the caption content when one is set, else the caption text.

#include <gtest/gtest.h>

#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"

namespace {

TEST(WindowCaption, CaptionContentOrTheCaptionText) {
    NControl window(nullptr, NString("w"));
    window.SetCaption(NString("Settings"), NCaptionType::Normal);
    const NSharedContent plain = window.GetCaptionContent();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetText(), NString("Settings"));
    EXPECT_EQ(plain->textFlags, 24);                           // one line, centred
    EXPECT_NE(window.GetCaptionContent().Get(), plain.Get());  // made afresh each time

    const NSharedContent own = NContentData::CreateSharedFromString(NString("Rich"), 8);
    window.SetCaptionContent(own);
    const int32_t before = own->SharedCount();
    const NSharedContent given = window.GetCaptionContent();
    EXPECT_EQ(given.Get(), own.Get());
    EXPECT_EQ(own->SharedCount(), before + 1);
}

}  // namespace
