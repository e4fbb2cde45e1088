// The module's folders, configuration files and documentation texts, with the user's data folder
// moved into a fresh temporary folder (XDG_DATA_HOME).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "hosts/module/NModule.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

std::string ServicesUtf8(const NString& s) {
    NDataBlockHolder b = s.ToUTF8(false);
    return std::string(reinterpret_cast<const char*>(b->data), static_cast<size_t>(b->size));
}

std::string ReadFile(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

class NModuleServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qd-module-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const char* old = std::getenv("XDG_DATA_HOME");
        saved = old != nullptr ? old : "";
        hadOld = old != nullptr;
        setenv("XDG_DATA_HOME", root.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld)
            setenv("XDG_DATA_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        NFile::ForEachInTree(NString::CopyText(root.c_str()), NFile::DeleteTreeEntry, 0, false);
    }
    std::string root, saved;
    bool hadOld = false;
};

TEST_F(NModuleServicesTest, FoldersAreCreatedOnDemand) {
    const std::string u = root + "/Orvendel";
    EXPECT_EQ(ServicesUtf8(NModule::GetGlobalDataPath()), u + "/Data");
    EXPECT_TRUE(NFile::IsDirectory(NString::CopyText((u + "/Data").c_str())));
    EXPECT_EQ(ServicesUtf8(NModule::GetDataPath("Product")), u + "/Product");
    EXPECT_TRUE(NFile::IsDirectory(NString::CopyText((u + "/Product").c_str())));
    EXPECT_EQ(ServicesUtf8(NModule::GetPluginConfigurationPath()), u + "/NPluginConfiguration.xml");
}

TEST_F(NModuleServicesTest, ConfigurationsAreWrittenAsConfigurationDocuments) {
    NModule module;
    module.name = "Quindrel";
    NXMLItem global;
    global.name = "anything";
    global.SetAttribute("EditorMode", "Knobs");
    module.SaveGlobalConfiguration(global);  // the own data folder does not exist yet
    const std::string written = ReadFile(root + "/Orvendel/Quindrel/GlobalConfiguration.xml");
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << written;
    EXPECT_NE(written.find("<Configuration EditorMode=\"Knobs\""), std::string::npos) << written;

    NXMLItem shared;
    shared.SetAttribute("Surround", "1");
    NModule::SavePluginConfiguration(shared);
    EXPECT_NE(ReadFile(root + "/Orvendel/NPluginConfiguration.xml").find("<Configuration Surround=\"1\""),
              std::string::npos);
}

// A file that is there but cannot be read keeps the user's settings: saving over it fails and leaves it
// as it was, while a missing file is written.
TEST_F(NModuleServicesTest, SavingLeavesAnUnreadableFileAlone) {
    struct Case {
        const char* name;
        bool global;
        const char* onDisk;  // null: no file
        bool written;
    };
    const Case cases[] = {
        {"global, cut short", true, "<Configuration EditorMode=\"Kno", false},
        {"plug-in, mismatched", false, "<Configuration><a></b></Configuration>", false},
        {"global, missing", true, nullptr, true},
        {"plug-in, missing", false, nullptr, true},
    };
    NModule module;
    module.name = "Quindrel";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            ServicesUtf8(c.global ? module.GetGlobalConfigurationPath() : NModule::GetPluginConfigurationPath());
        std::remove(path.c_str());
        if (c.onDisk != nullptr) {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(c.onDisk, f);
            std::fclose(f);
        }
        NXMLItem document;
        document.SetAttribute("Surround", "1");
        bool threw = false;
        try {
            if (c.global)
                module.SaveGlobalConfiguration(document);
            else
                NModule::SavePluginConfiguration(document);
        } catch (const NException&) {
            threw = true;
        }
        EXPECT_EQ(threw, !c.written);
        const std::string now = ReadFile(path);
        if (c.written)
            EXPECT_NE(now.find("<Configuration Surround=\"1\""), std::string::npos) << now;
        else
            EXPECT_EQ(now, c.onDisk);
    }
}

TEST_F(NModuleServicesTest, DocumentationTexts) {
    NModule module;
    EXPECT_TRUE(module.LoadDocumentation("Missing").IsEmpty());
    NFile::CreatePath(NString::CopyText((root + "/Orvendel/Data/Doc").c_str()));
    std::FILE* f = std::fopen((root + "/Orvendel/Data/Doc/Topic.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("line one\r\nline two", f);
    std::fclose(f);
    EXPECT_EQ(ServicesUtf8(module.LoadDocumentation("Topic")), "line one\nline two");
}

}  // namespace
