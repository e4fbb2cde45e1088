#include "plugin/NPluginConfiguration.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "streams/NStdFileStream.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

namespace {

using NStringTestSupport::Utf8;
using LoadResult = NPluginConfiguration::LoadResult;

const char* const Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// A maker's folder of its own in the temporary folder for each test.
class ConfigurationFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-config-test-%08x%08x", random(), random()));
        maker = CombinePaths(root, NString("Orvendel"));
        NFile::CreatePath(maker);
        config = NPluginConfiguration(maker, NString("Orvendel Quindrel"));
        globalPath = CombinePaths(maker, NString("Orvendel Quindrel/GlobalConfiguration.xml"));
        pluginPath = CombinePaths(maker, NString("NPluginConfiguration.xml"));
        SetTabletModeFlag(false);
    }
    void TearDown() override {
        SetTabletModeFlag(false);
        if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    }

    static std::string Get(const NString& path) {
        NStdFileStream f(path, NStdFileStream::OpenRead);
        std::string bytes(static_cast<size_t>(f.GetSize()), '\0');
        f.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
        return bytes;
    }
    static void Put(const NString& path, const std::string& bytes) {
        NFile::CreatePath(NFile::GetDirectory(path));
        NStdFileStream f(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        f.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    // Every file and folder below the maker's folder, relative, sorted.
    std::string Listing() const {
        NStringList names;
        NFile::GetFileList(true, true, maker, maker, true, names, nullptr);
        names.Sort();
        std::string joined;
        for (int32_t i = 0; i < names.Count(); ++i) joined += Utf8(names[i]) + "|";
        return joined;
    }

    NString root, maker, globalPath, pluginPath;
    NPluginConfiguration config{NString(), NString()};
};

TEST_F(ConfigurationFiles, WithoutFilesEveryKeyHasItsDefaultAndReadingWritesNothing) {
    SetTabletModeFlag(true);
    EXPECT_FALSE(config.IsSurroundEnabled());
    EXPECT_TRUE(config.IsConfirmationEnabled());
    config.IsTabletMode();
    EXPECT_TRUE(GetTabletModeFlag());  // left as it was
    EXPECT_FALSE(config.HasOnlinePresetExchange());
    EXPECT_EQ(config.GetEditorMode(1), 1);
    int32_t width = -1, height = -1;
    config.GetDefaultEditorSize(NString("Quindrel"), width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(config.GetAutomationCompatibilityMode(), 1);
    EXPECT_EQ(config.GetDefaultBandCount(), 3);
    bool called = false;
    EXPECT_FALSE(config.LoadDefaultSettings([&](const NStorage&) { called = true; }));
    EXPECT_FALSE(called);

    NXMLItem document;
    EXPECT_EQ(config.LoadPluginConfiguration(document), LoadResult::Missing);
    EXPECT_EQ(Utf8(document.name), "Configuration");
    // The module's data folder is made when its path is computed; no file is.
    EXPECT_EQ(Listing(), "Orvendel Quindrel|");
}

// Each setter writes its key, in its own file, as the whole document.
TEST_F(ConfigurationFiles, SettersWriteExactlyTheirKeysIntoTheirFiles) {
    config.SetConfirmationEnabled(false);
    EXPECT_EQ(Get(pluginPath), std::string(Declaration) + "<Configuration ConfirmationEnabled=\"0\"/>\n");
    EXPECT_EQ(Listing(), "NPluginConfiguration.xml|");

    config.SetSurroundEnabled(true);
    SetTabletModeFlag(true);
    config.SetTabletMode();
    config.SetOnlinePresetExchange(false);
    EXPECT_EQ(Get(pluginPath), std::string(Declaration) +
                                   "<Configuration ConfirmationEnabled=\"0\" OnlinePresetExchange=\"0\" "
                                   "Surround=\"1\" TabletMode=\"1\"/>\n");

    config.SetEditorMode(2);
    config.SetDefaultEditorSize(NString("Quin drel\t"), 800, 600);
    config.SetAutomationCompatibilityMode(0);
    config.SetDefaultBandCount(5);
    EXPECT_EQ(Get(globalPath), std::string(Declaration) +
                                   "<Configuration AutomationCompatibilityMode=\"0\" DefaultBandCount=\"5\" "
                                   "DefaultSizeQuindrel=\"800,600\" EditorMode=\"Buttons\"/>\n");
    EXPECT_EQ(Listing(), "NPluginConfiguration.xml|Orvendel Quindrel|Orvendel Quindrel/GlobalConfiguration.xml|");

    // And every getter reads back what was set.
    SetTabletModeFlag(false);
    config.IsTabletMode();
    EXPECT_TRUE(GetTabletModeFlag());
    EXPECT_TRUE(config.IsSurroundEnabled());
    EXPECT_FALSE(config.IsConfirmationEnabled());
    EXPECT_TRUE(config.HasOnlinePresetExchange());
    EXPECT_EQ(config.GetEditorMode(1), 2);
    int32_t width = 0, height = 0;
    config.GetDefaultEditorSize(NString("Quindrel"), width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(config.GetAutomationCompatibilityMode(), 0);
    EXPECT_EQ(config.GetDefaultBandCount(), 5);
}

// How stored texts read, written by hand as another program might leave them.
TEST_F(ConfigurationFiles, StoredTextsReadAsTheKeysDefineThem) {
    struct Case {
        const char* attribute;  // attribute text of both roots
        bool surround, confirmation;
        bool tabletBefore, tablet;  // the process-wide flag before and after reading
        int32_t editorMode, width, height;
    };
    const Case cases[] = {
        {"Surround=\"-1\" ConfirmationEnabled=\"256\" TabletMode=\"256\"", true, false, false, true, 1, 0, 0},
        {"Surround=\"1x\" ConfirmationEnabled=\"\" TabletMode=\"0\"", true, false, true, false, 1, 0, 0},
        {"SURROUND=\"abc\" confirmationenabled=\"7\"", false, true, true, true, 1, 0, 0},
        {"EditorMode=\"buttons\" DefaultSizeQuindrel=\"800;600\"", false, true, false, false, 2, 800, 600},
        {"EditorMode=\"\" DefaultSizeQuindrel=\"800x600\"", false, true, false, false, 0, 800, 0},
        {"EditorMode=\"Dials\" DefaultSizeQuindrel=\"-5,7,9\"", false, true, false, false, 0, -5, 7},
        {"editormode=\"KNÖBS\" DefaultSizeQuindrel=\",600\"", false, true, false, false, 1, 0, 0},
        {"EditorMode=\"Sliders\" DefaultSizeQuindrel=\"\"", false, true, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        const std::string document = std::string(Declaration) + "<Configuration " + c.attribute + "/>\n";
        Put(pluginPath, document);
        Put(globalPath, document);
        SetTabletModeFlag(c.tabletBefore);
        config.IsTabletMode();
        EXPECT_EQ(GetTabletModeFlag(), c.tablet);
        EXPECT_EQ(config.IsSurroundEnabled(), c.surround);
        EXPECT_EQ(config.IsConfirmationEnabled(), c.confirmation);
        EXPECT_EQ(config.GetEditorMode(1), c.editorMode);
        int32_t width = -1, height = -1;
        config.GetDefaultEditorSize(NString("Quindrel"), width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// A file that does not parse is read up to the damage, and never written
// over: not by a setter, not by a whole-document save, not by the default
// settings. The user keeps what the file holds.
TEST_F(ConfigurationFiles, DamagedFilesAreNeverWrittenOver) {
    const std::string damagedPlugin =
        std::string(Declaration) + "<Configuration Surround=\"1\" ConfirmationEnabled=\"0\"><a></b>";
    const std::string damagedGlobal = std::string(Declaration) + "<Configuration EditorMode=\"Buttons\"><x></y>";
    Put(pluginPath, damagedPlugin);
    Put(globalPath, damagedGlobal);

    NXMLItem document;
    EXPECT_EQ(config.LoadPluginConfiguration(document), LoadResult::Damaged);
    EXPECT_EQ(Utf8(document.name), "Configuration");
    EXPECT_TRUE(config.IsSurroundEnabled());  // read before the damage
    EXPECT_FALSE(config.IsConfirmationEnabled());
    EXPECT_EQ(config.GetEditorMode(1), 2);

    auto expectRefused = [&](auto&& change, const std::string& path) {
        try {
            change();
            ADD_FAILURE() << "no failure";
        } catch (const NException& e) {
            EXPECT_EQ(Utf8(e.Message()),
                      "Configuration file \"" + path + "\" could not be read; it was left unchanged.");
        }
    };
    expectRefused([&] { config.SetConfirmationEnabled(true); }, Utf8(pluginPath));
    expectRefused([&] { config.SetSurroundEnabled(false); }, Utf8(pluginPath));
    expectRefused([&] { config.SetTabletMode(); }, Utf8(pluginPath));
    expectRefused([&] { config.SavePluginConfiguration(document); }, Utf8(pluginPath));
    expectRefused([&] { config.SetEditorMode(0); }, Utf8(globalPath));
    expectRefused([&] { config.SetDefaultBandCount(2); }, Utf8(globalPath));
    NXMLItem fresh;
    expectRefused([&] { config.SaveGlobalConfiguration(fresh); }, Utf8(globalPath));
    bool stored = false;
    EXPECT_FALSE(config.SetDefaultSettingsToCurrent([&](const NStorage&) { stored = true; }));

    EXPECT_EQ(Get(pluginPath), damagedPlugin);
    EXPECT_EQ(Get(globalPath), damagedGlobal);
    EXPECT_EQ(Listing(), "NPluginConfiguration.xml|Orvendel Quindrel|Orvendel Quindrel/GlobalConfiguration.xml|");

    // Once the user removes the damaged file, changes work again.
    NFile::Delete(pluginPath);
    config.SetConfirmationEnabled(false);
    EXPECT_FALSE(config.IsConfirmationEnabled());
}

// A plug-in state stored as default settings comes back whole; the stored
// text is zlib in upper-case hexadecimal; text that does not decode is no
// default and leaves the plug-in alone.
TEST_F(ConfigurationFiles, DefaultSettingsRoundTripAndBadTextIsIgnored) {
    auto save = [](const NStorage& s) {
        ASSERT_TRUE(s.saving);
        EXPECT_EQ(Utf8(s.item->name), "Settings");
        s.item->SetAttribute("upsampling", "2");
        s.item->AddSubItem("Preset0")->SetAttribute("gain", "0.5");
    };
    config.SetEditorMode(1);
    ASSERT_TRUE(config.SetDefaultSettingsToCurrent(save));

    NXMLItem document;
    ASSERT_EQ(config.LoadGlobalConfiguration(document), LoadResult::Loaded);
    EXPECT_EQ(Utf8(document.GetRequiredAttribute("EditorMode")), "Knobs");  // other keys stay
    const NXMLItem* holder = document.FindSubItem("DefaultSettings");
    ASSERT_NE(holder, nullptr);
    // Inflated by zlib itself, the text is the stored document.
    const std::string hex = Utf8(holder->text);
    ASSERT_EQ(hex.size() % 2, 0u);
    ASSERT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    std::string xml(4096, '\0');
    uLongf length = static_cast<uLongf>(xml.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(xml.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                         static_cast<uLong>(bytes.size())),
              Z_OK);
    xml.resize(length);
    EXPECT_NE(xml.find("<Settings upsampling=\"2\""), std::string::npos) << xml;

    int loads = 0;
    EXPECT_TRUE(config.LoadDefaultSettings([&](const NStorage& s) {
        ++loads;
        EXPECT_FALSE(s.saving);
        EXPECT_EQ(Utf8(s.item->name), "Settings");
        EXPECT_EQ(Utf8(s.item->GetRequiredAttribute("upsampling")), "2");
        ASSERT_NE(s.item->FindSubItem("Preset0"), nullptr);
        EXPECT_EQ(Utf8(s.item->FindSubItem("Preset0")->GetRequiredAttribute("gain")), "0.5");
    }));
    EXPECT_EQ(loads, 1);

    for (const char* bad : {"", "ZZ", "789C00", "0011223344"}) {
        SCOPED_TRACE(bad);
        Put(globalPath, std::string(Declaration) + "<Configuration><defaultsettings>" + bad +
                            "</defaultsettings></Configuration>\n");
        bool called = false;
        EXPECT_FALSE(config.LoadDefaultSettings([&](const NStorage&) { called = true; }));
        EXPECT_FALSE(called);
    }
}

// Threads of one process changing keys of one file at the same time: every
// read in between finds a whole document, and no change is lost.
TEST_F(ConfigurationFiles, ConcurrentWritersNeverTearTheFileNorLoseChanges) {
    constexpr int writers = 6, rounds = 40;
    std::atomic<int> running{writers};
    std::atomic<int> damagedReads{0}, reads{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            const NString product = NString::Printf("P%d", w);
            for (int i = 1; i <= rounds; ++i) config.SetDefaultEditorSize(product, w, i);
            --running;
        });
    }
    std::thread reader([&] {
        while (running.load() > 0) {
            NXMLItem document;
            if (config.LoadGlobalConfiguration(document) == LoadResult::Damaged) ++damagedReads;
            ++reads;
        }
    });
    for (auto& t : threads) t.join();
    reader.join();
    EXPECT_EQ(damagedReads.load(), 0);
    for (int w = 0; w < writers; ++w) {
        int32_t width = -1, height = -1;
        config.GetDefaultEditorSize(NString::Printf("P%d", w), width, height);
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, rounds);
    }
    EXPECT_EQ(Listing(), "Orvendel Quindrel|Orvendel Quindrel/GlobalConfiguration.xml|");
}

// Without a maker's folder given, the files lie in the system's per-user
// application-data folder of the maker (on Linux the XDG data folder, on
// Windows the shell's application-data folder). Only paths are compared:
// nothing is created there.
TEST(NPluginConfiguration, FilesLieInTheMakersApplicationDataFolder) {
    const NString maker = NFile::GetSystemPath(1);
    EXPECT_EQ(Utf8(NFile::GetFileName(maker)), "Orvendel");
    NPluginConfiguration config(NString("Orvendel Quindrel"));
    EXPECT_EQ(Utf8(config.GetMakerPath()), Utf8(maker));
    EXPECT_EQ(Utf8(config.GetPluginConfigurationPath()), Utf8(maker) + "/NPluginConfiguration.xml");
}

}  // namespace
