#include "presets/NClipboardManagerT.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/format/NCommaLocaleTestSupport.h"
#include "presets/PresetsTestSupport.h"

namespace {

using PresetsTestSupport::ReadBytes;
using PresetsTestSupport::WriteBytes;

// A band point: what the equalizer's clipboard manager serves.
struct NClipboardManagerTestPoint {
    double frequency = 1000;
    double gain = 0;
    void Store(const NStorage& storage) {
        NStorageValues::StoreDouble(storage, "Frequency", frequency, 1000, 3, false);
        NStorageValues::StoreDouble(storage, "Gain", gain, 0, 3, false);
    }
};

class NClipboardManagerTest : public PresetsTestSupport::PresetFolder {
protected:
    void SetUp() override {
        PresetFolder::SetUp();
        clipboard.Target = &point;
        clipboard.View = &view;
        clipboard.Name = "EqBand";
        clipboard.Description = "Equalizer band";
        clipboard.Extensions = "neqb";
        file = CombinePaths(folder, "band.neqb");
    }
    NClipboardManagerTestPoint point;
    NClipboardManagerT<NClipboardManagerTestPoint> clipboard;
    NString file;
};

TEST_F(NClipboardManagerTest, SavedFilesLoadBack) {
    point.frequency = 440.5;
    point.gain = -6.25;
    clipboard.SaveToFile(file);
    const std::string bytes = ReadBytes(file);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x78u);  // zlib
    point = NClipboardManagerTestPoint();
    clipboard.LoadFromFile(file);
    EXPECT_EQ(point.frequency, 440.5);
    EXPECT_EQ(point.gain, -6.25);
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_EQ(clipboard.DialogName(), NString("EqBandio"));
    // Plain XML is read too, and a decimal comma locale changes nothing.
    NCommaLocaleScope comma;
    WriteBytes(file, "<EqBand Frequency=\"50.25\" Gain=\"3\"/>");
    clipboard.RefreshAfterLoad = false;
    clipboard.LoadFromFile(file);
    EXPECT_EQ(point.frequency, 50.25);
    EXPECT_EQ(view.refreshes, 1);
}

TEST_F(NClipboardManagerTest, FailuresNameTheFile) {
    for (const std::string& text :
         {std::string("<EqBand"), std::string("\x78\x9c\x01\x02"), std::string(), std::string("words")}) {
        WriteBytes(file, text);
        try {
            clipboard.LoadFromFile(file);
            ADD_FAILURE() << text;
        } catch (const NException& e) {
            EXPECT_EQ(e.Message(), NString("Error loading file \"") + file + NString("\"."));
        }
    }
    EXPECT_EQ(view.refreshes, 0);
    const NString nowhere = CombinePaths(folder, "missing/band.neqb");
    EXPECT_THROW(clipboard.LoadFromFile(nowhere), NException);
    try {
        clipboard.SaveToFile(nowhere);
        ADD_FAILURE();
    } catch (const NException& e) {
        EXPECT_EQ(e.Message(), NString("Error saving file \"") + nowhere + NString("\"."));
    }
}

}  // namespace
