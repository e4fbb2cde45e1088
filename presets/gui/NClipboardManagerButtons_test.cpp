// The clipboard manager's caption buttons: which buttons each request makes and where the gap goes, copy and
// paste through the clipboard, and load and save through the installable file chooser with their errors.

#include "presets/gui/NClipboardManagerButtons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "presets/PresetsTestSupport.h"
#include "presets/gui/PresetsGuiTestSupport.h"
#include "streams/clipboard/NClipboard.h"

namespace {

struct ClipboardButtonsPoint {
    double frequency = 1000;
    double gain = 0;
    void Store(const NStorage& storage) {
        NStorageValues::StoreDouble(storage, "Frequency", frequency, 1000, 3, false);
        NStorageValues::StoreDouble(storage, "Gain", gain, 0, 3, false);
    }
};

struct ClipboardButtonsCounter : NEventTarget {
    void On(NOnNotifyParams*) { ++count; }
    int32_t count = 0;
};

struct ClipboardButtonsChooser {
    static inline std::vector<std::string> calls;
    static inline NString answer;
    static bool Choose(NControl*, const NString& dialogName, bool save, const NString& title, const NString& filterName,
                       const NString& extensions, NString& path) {
        calls.push_back(std::string(save ? "save:" : "open:") + NStringTestSupport::Utf8(dialogName) + "|" +
                        NStringTestSupport::Utf8(title) + "|" + NStringTestSupport::Utf8(filterName) + "|" +
                        NStringTestSupport::Utf8(extensions));
        if (answer.IsEmpty()) return false;
        path = answer;
        return true;
    }
};

class ClipboardButtonsTest : public ::testing::Test {
protected:
    ClipboardButtonsTest() : session(new NTestStyle), system(session.System()) {}
    void SetUp() override {
        window = NGuiTestSupport::MakeWindow(NString("band"), 0, 0, 300, 200);
        clipboard.Target = &point;
        clipboard.Name = "EqBand";
        clipboard.Description = "Equalizer band";
        clipboard.Extensions = "neqb";
        NEventBase::ConnectMember(&clipboard.OnChange, &changes, &ClipboardButtonsCounter::On);
        ClipboardButtonsChooser::calls.clear();
        ClipboardButtonsChooser::answer = NString();
        NClipboardFileDialog::chooser = nullptr;
    }
    void TearDown() override {
        NClipboardFileDialog::chooser = &NFileDialog::Choose;
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    void Click(NCaptionButton* button) {
        NOnItemParams<NCaptionButton*> params;
        params.sender = window.get();
        params.item = button;
        button->OnCaptionButtonClick.CallNow(params);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }

    PresetsTestSupport::TemporaryPresetFolder scratch;
    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    ClipboardButtonsPoint point;
    NClipboardManagerT<ClipboardButtonsPoint> clipboard;
    ClipboardButtonsCounter changes;
};

TEST_F(ClipboardButtonsTest, ButtonsAsAskedWithTheGapOnTheLast) {
    struct Case {
        bool copyPaste, loadSave;
        std::vector<std::string> ids;
        const char* gap;
    };
    const Case cases[] = {
        {true, false, {"copy", "paste"}, "paste"},
        {true, true, {"copy", "paste", "load", "save"}, "save"},
        {false, true, {"load", "save"}, "save"},
        {false, false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.size());
        auto owner = NGuiTestSupport::MakeWindow(NString("owner"), 0, 0, 200, 100);
        NClipboardManagerT<ClipboardButtonsPoint> manager;
        manager.CreateCaptionButtons(owner.get(), c.copyPaste, c.loadSave);
        EXPECT_EQ(manager.Window, owner.get());
        std::vector<std::string> ids;
        for (NCaptionButton* button : owner->captionButtons) {
            ids.push_back(NStringTestSupport::Utf8(button->id));
            EXPECT_EQ((button->flags & NCaptionButton::GapBefore) != 0, ids.back() == c.gap) << ids.back();
            EXPECT_TRUE(button->help.IsEmpty());
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(manager.CopyButton != nullptr, c.copyPaste);
        EXPECT_EQ(manager.PasteButton != nullptr, c.copyPaste);
        EXPECT_EQ(manager.LoadButton != nullptr, c.loadSave);
        EXPECT_EQ(manager.SaveButton != nullptr, c.loadSave);
    }
}

TEST_F(ClipboardButtonsTest, CopyAndPasteCarryThePointThroughTheClipboard) {
    clipboard.CreateCaptionButtons(window.get(), true, false);
    point.frequency = 440;
    point.gain = -6;
    Click(clipboard.CopyButton);
    EXPECT_NE(clipboard.ClipboardFormat, 0);
    NXMLItem copied;
    NXMLItem::LoadFromClipboard(uint32_t(clipboard.ClipboardFormat), copied);
    EXPECT_EQ(NStringTestSupport::Utf8(copied.name), "EqBand");

    point = ClipboardButtonsPoint();
    Click(clipboard.PasteButton);
    EXPECT_EQ(point.frequency, 440);
    EXPECT_EQ(point.gain, -6);
    EXPECT_EQ(changes.count, 1);

    // Bytes that are no document change nothing and announce nothing.
    NClipboard::SetData(uint32_t(clipboard.ClipboardFormat), NString::WidenToUTF16Data(NString("not xml"), true));
    point.gain = 3;
    Click(clipboard.PasteButton);
    EXPECT_EQ(point.gain, 3);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ClipboardButtonsTest, LoadAndSaveGoThroughTheChooserAndReportFailures) {
    clipboard.CreateCaptionButtons(window.get(), false, true);
    // Without a chooser nothing happens.
    Click(clipboard.SaveButton);
    NClipboardFileDialog::chooser = &ClipboardButtonsChooser::Choose;
    Click(clipboard.SaveButton);  // cancelled
    EXPECT_EQ(ClipboardButtonsChooser::calls, (std::vector<std::string>{"save:EqBandio|Save|Equalizer band|neqb"}));

    const NString file = CombinePaths(scratch.folder, NString("band.neqb"));
    ClipboardButtonsChooser::answer = file;
    point.frequency = 250;
    point.gain = 4.5;
    Click(clipboard.SaveButton);
    point = ClipboardButtonsPoint();
    clipboard.LoadCaption = "Load band";
    Click(clipboard.LoadButton);
    EXPECT_EQ(ClipboardButtonsChooser::calls.back(), "open:EqBandio|Load band|Equalizer band|neqb");
    EXPECT_EQ(point.frequency, 250);
    EXPECT_EQ(point.gain, 4.5);
    EXPECT_EQ(changes.count, 1);

    // A broken file: the error box over the window, the point as it was.
    PresetsTestSupport::WriteBytes(file, "garbage");
    PresetsGuiTestSupport::Answers answers(session, {PresetsGuiTestSupport::Answer::Close()});
    Click(clipboard.LoadButton);
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_NE(answers.seen[0].find("Error loading file"), std::string::npos) << answers.seen[0];
    EXPECT_EQ(point.frequency, 250);
    EXPECT_EQ(changes.count, 1);
}

}  // namespace
