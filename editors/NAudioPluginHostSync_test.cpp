#include "editors/NAudioPluginHostSync.h"

#include <gtest/gtest.h>

#include "editors/EditorsTestSupport.h"

using editorstest::ParseXML;
using editorstest::SaveXML;

TEST(NAudioPluginHostSync, StoreAndNoteFactor) {
    NAudioPluginHostSync sync;
    NXMLItem item("LFO");
    sync.Store(NStorage{true, &item});
    EXPECT_EQ(SaveXML(item), "<LFO Length=\"2\"/>");
    EXPECT_EQ(NAudioPluginHostSync::GetLengthName(9, false), NString("1 / 4"));
    EXPECT_EQ(NAudioPluginHostSync::GetLengthName(0, true), NString("64"));

    struct Case {
        const char* xml;
        bool enabled;
        int32_t length, type;
        double phase, factor;
    };
    const Case cases[] = {
        {"<LFO/>", false, 7, 0, 0.25, 1.0},
        {"<LFO Enabled=\"0\" Length=\"-7\" Type=\"2\"/>", false, 0, 2, 0.25, 1.0 / 128 * 4 / 3},
        {"<LFO Enabled=\"3\" Length=\"7\" Type=\"1\" Phase=\"0.5\"/>", true, 14, 1, 0.5, 192.0},
        {"<LFO Length=\"99999999999\" Type=\"-4\" Phase=\"nan\"/>", false, 14, 0, 0.0, 128.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.xml);
        auto x = ParseXML(k.xml);
        sync.Store(NStorage{false, x.get()});
        EXPECT_EQ(sync.Enabled, k.enabled);
        EXPECT_EQ(sync.LengthIndex, k.length);
        EXPECT_EQ(sync.TypeIndex, k.type);
        EXPECT_EQ(sync.Phase, k.phase);
        EXPECT_DOUBLE_EQ(sync.NoteFactor, k.factor);
    }
}
