// Labels put in front of controls: the grid they make, the ids, ratios and chaining, and where a shown
// window places them.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "controls/content/NStatic.h"
#include "core/text/NStringTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"

namespace {

class LabelWindow : public ::testing::Test {
protected:
    LabelWindow() : session(new NTestStyle), system(session.System()) {
        window = NGuiTestSupport::MakeWindow(u"window", 0, 0, 300, 200);
    }
    ~LabelWindow() override { window.reset(); }

    // A plain control of the style's default size that labels are put beside.
    NControl* LabelTarget(const char16_t* id) {
        auto* target = new NControl(window.get(), id);  // owned by the window
        target->layoutRatioX = 0;
        target->ApplyStyleDefaultSize();
        return target;
    }

    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
};

TEST_F(LabelWindow, MakesATwoColumnGridAndFillsItRowByRow) {
    NControl* volume = LabelTarget(u"volume");
    NControl* pan = LabelTarget(u"pan");
    const NSharedContent face = NContentData::CreateSharedFromString(u"Volume", 24);
    NStatic* first = NControl::AddLabel(window.get(), face, volume);
    NStatic* second = NControl::AddLabel(window.get(), NContentData::CreateSharedFromString(u"Pan", 24), pan);

    ASSERT_EQ(window->layouts.Count(), 1);
    auto* grid = dynamic_cast<NLayoutGrid*>(window->layouts[0]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->ColumnCount(), 2);
    ASSERT_EQ(grid->RowCount(), 2);
    struct Row {
        NStatic* label;
        NControl* control;
        const char16_t* labelId;
    };
    const Row rows[] = {{first, volume, u"volumeLabel"}, {second, pan, u"panLabel"}};
    for (int32_t r = 0; r < 2; ++r) {
        const Row& row = rows[r];
        ASSERT_NE(row.label, nullptr);
        EXPECT_EQ(grid->Cell(r, 0), row.label) << r;
        EXPECT_EQ(grid->Cell(r, 1), row.control) << r;
        EXPECT_EQ(row.label->id, NString(row.labelId));
        EXPECT_EQ(row.label->parent, window.get());
        EXPECT_EQ(row.label->controlType, NControlType::Static);
        EXPECT_EQ(row.label->layoutRatioX, 0);
        EXPECT_EQ(row.label->layoutRatioY, 0);
        EXPECT_EQ(row.control->layoutRatioX, 100);
        EXPECT_EQ(row.control->chainedControl, row.label);
    }
    // The label shows the face it was given, not a copy.
    EXPECT_EQ(first->GetContent().Get(), face.Get());

    // Chained: disabling the control disables its label.
    volume->SetEnabled(false);
    EXPECT_FALSE(first->GetFlag(NControlFlag::Enabled));
    EXPECT_TRUE(second->GetFlag(NControlFlag::Enabled));
}

TEST_F(LabelWindow, UsesTheParentsLastLayout) {
    auto* top = new NLayoutTop(window.get());
    auto* row = new NLayoutHorizontal(window.get());
    NControl* level = LabelTarget(u"level");
    NStatic* label = NControl::AddLabel(window.get(), NSharedContent(), level);
    ASSERT_EQ(window->layouts.Count(), 2);
    EXPECT_TRUE(top->Controls().IsEmpty());
    ASSERT_EQ(row->Controls().Count(), 2);
    EXPECT_EQ(row->Controls()[0], label);
    EXPECT_EQ(row->Controls()[1], level);
}

TEST_F(LabelWindow, LabelAndControlShareARowWhenShown) {
    NControl* volume = LabelTarget(u"volume");
    NControl* pan = LabelTarget(u"pan");
    NStatic* volumeLabel =
        NControl::AddLabel(window.get(), NContentData::CreateSharedFromString(u"Volume", 24), volume);
    NStatic* panLabel = NControl::AddLabel(window.get(), NContentData::CreateSharedFromString(u"Pan", 24), pan);
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    for (auto [label, control] : {std::pair<NControl*, NControl*>{volumeLabel, volume}, {panLabel, pan}}) {
        EXPECT_LT(label->x + label->width, control->x + 1) << "the label is left of its control";
        EXPECT_LT(label->y, control->y + control->height) << "the two overlap vertically";
        EXPECT_LT(control->y, label->y + label->height);
    }
    EXPECT_GE(pan->y, volume->y + volume->height) << "the second pair is the next row";
    EXPECT_EQ(panLabel->x, volumeLabel->x);
    EXPECT_EQ(pan->x, volume->x);
}

// A label is as wide as its text, however long, and stays so when the window is shown (which puts the
// style's default size back on other controls) and when it fits its sizes to the contents.
TEST_F(LabelWindow, ALabelKeepsTheWidthOfItsWholeText) {
    const char16_t* texts[] = {u"Q", u"Frequency", u"Maximal value of the range"};
    std::vector<std::pair<NStatic*, int32_t>> labels;
    for (const char16_t* text : texts) {
        const NSharedContent face = NContentData::CreateSharedFromString(text, 24);
        NStatic* label = NControl::AddLabel(window.get(), face, LabelTarget(text));
        int32_t textWidth = 0;
        int32_t textHeight = 0;
        label->GetMinimalContentSize(textWidth, textHeight);
        ASSERT_GT(textWidth, 0);
        labels.push_back({label, textWidth});
    }
    const auto check = [&](const char* when) {
        for (const auto& [label, textWidth] : labels) {
            EXPECT_GE(label->width, textWidth) << when << ": " << NStringTestSupport::Utf8(label->id);
            EXPECT_GE(label->minimalWidth, textWidth) << when;
        }
    };
    check("made");
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    check("shown");
    window->AdaptSizes();
    check("fitted");
    // The default size stays with a label that has nothing to show yet.
    NStatic* empty = NControl::AddLabel(window.get(), NSharedContent(), LabelTarget(u"empty"));
    EXPECT_TRUE(empty->GetFlag(NControlFlag::UseStyleDefaultSize));
}

}  // namespace
