// Reading the active-presets file.
#include "presets/NActivePresetsFile.h"

#include <gtest/gtest.h>

#include <string>

#include "core/files/NFile.h"
#include "core/text/NStringTestSupport.h"
#include "presets/PresetsTestSupport.h"

namespace {

// The entries read from a file holding text (null: no file), as "name:settings;".
std::string NActivePresetsFileTestRead(const char* text, int32_t* count = nullptr) {
    PresetsTestSupport::TemporaryPresetFolder folder;
    const NString path = ActivePresetsFilePath(NString("QdTest"));
    if (text != nullptr) PresetsTestSupport::WriteBytes(path, text);
    std::string out;
    const int32_t n = ReadActivePresetsFile(path, [&](const NString& name, const NString& settings) {
        out += NStringTestSupport::Utf8(name) + ":" + NStringTestSupport::Utf8(settings) + ";";
    });
    if (count != nullptr) *count = n;
    return out;
}

TEST(NActivePresetsFile, PathIsTheProductsNameInThePresetFolder) {
    PresetsTestSupport::TemporaryPresetFolder folder;
    EXPECT_EQ(ActivePresetsFilePath(NString("Quindrel")),
              CombinePaths(folder.folder, NString("Quindrelpresets.active")));
}

TEST(NActivePresetsFile, EntriesInDocumentOrder) {
    struct Case {
        const char* what;
        const char* file;
        const char* entries;
        int32_t count;
    };
    const Case cases[] = {
        {"entries",
         "<any><preset Name=\"Warm\">789CAB</preset><other Name=\"x\">1</other><preset>3C612F3E</preset>"
         "<preset Name=\"Empty\"/></any>",
         "Warm:789CAB;:3C612F3E;Empty:;", 3},
        {"no presets",
         "<Quindrelpresets><Directory Name=\"D\"><preset Name=\"deep\">00</preset></Directory></Quindrelpresets>", "",
         0},
        {"no file", nullptr, "", 0},
        {"broken off", "<r><preset Name=\"A\">0A</preset><preset Name=\"B\">0B</pre", "A:0A;", -1},
        {"not XML", "\x01\x02garbage", "", 0},
    };
    for (const Case& c : cases) {
        int32_t count = -2;
        const std::string entries = NActivePresetsFileTestRead(c.file, &count);
        if (c.count >= 0) {
            EXPECT_EQ(entries, c.entries) << c.what;
            EXPECT_EQ(count, c.count) << c.what;
        } else {
            // A file that breaks off keeps the entries before the fault, whatever the reader made of the rest.
            EXPECT_EQ(entries.rfind(c.entries, 0), 0u) << c.what << ": " << entries;
        }
    }
}

}  // namespace
