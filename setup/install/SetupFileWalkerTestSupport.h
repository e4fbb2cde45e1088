#pragma once
// A setup definition with stored files in a fresh folder, for the walker's tests: the definition is
// given as text where "$" stands for the test's folder, "'" for '"' and "@name@" for the
// "filestart"/"filesize" pair of the stored entry of that name; the payload is a bzip2 library (flags 7)
// read from memory. Test code only.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/content/NStatic.h"
#include "controls/values/NProgressBar.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "gui/content/NContentData.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/help/NHelpTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "setup/install/SetupFileWalker.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "setup/payload/NLargeResourceLibraryTestSupport.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLTestSupport.h"

namespace SetupFileWalkerTestSupport {

struct Entry {
    std::string name;
    std::string content;
};

class WalkerTest : public NHelpTestSupport::FolderTest {
protected:
    WalkerTest() : session_(new NTestStyle) {}

    void SetUp() override {
        FolderTest::SetUp();
        folder = NXMLTestSupport::Utf8(root);
        window_ = NGuiTestSupport::MakeWindow(u"setup", 0, 0, 400, 200);
        phase = new NStatic(window_.get(), u"Info");  // owned by the window
        operation = new NStatic(window_.get(), u"FileInfo");
        fileBar = new NProgressBar(window_.get(), u"OpProgress");
        totalBar = new NProgressBar(window_.get(), u"TotalProgess");
    }
    void TearDown() override {
        window_.reset();
        FolderTest::TearDown();
    }

    // The library holding the entries, its index the definition.
    void Open(std::string definition, const std::vector<Entry>& entries) {
        namespace Payload = NLargeResourceLibraryTestSupport;
        Payload::Bytes stored;
        for (const Entry& entry : entries) {
            const std::string token = "@" + entry.name + "@";
            const std::string pair = "filestart='" + std::to_string(stored.size()) + "' filesize='" +
                                     std::to_string(entry.content.size()) + "'";
            for (size_t at = definition.find(token); at != std::string::npos; at = definition.find(token))
                definition.replace(at, token.size(), pair);
            const Payload::Bytes packed =
                Payload::PackAs(Payload::ToBytes(entry.content), 7, NLargeResourceLibrary::FlagEntriesPacked);
            stored.insert(stored.end(), packed.begin(), packed.end());
        }
        const Payload::Bytes bytes = Payload::WithIndex(
            std::move(stored), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + Expand(definition), 7);
        source_ = std::make_unique<NMemoryStream>();
        source_->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        source_->Seek(0, NStream::FromStart);
        library = std::make_unique<NLargeResourceLibrary>();
        library->Open(*source_);
    }

    // "$" to the folder, "'" to '"'.
    std::string Expand(const std::string& text) const {
        std::string out;
        for (char c : text) {
            if (c == '$')
                out += folder;
            else
                out += c == '\'' ? '"' : c;
        }
        return out;
    }

    void Install() { walker.ProcessSetupFiles(*library, library.get(), phase, operation, fileBar, totalBar, false); }

    NString Path(const std::string& relative) const { return CombinePaths(root, NXMLTestSupport::N(U16(relative))); }
    static std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }
    bool Exists(const std::string& relative) const { return NFile::Exists(Path(relative)); }
    std::string Read(const std::string& relative) const {
        std::ifstream file(NXMLTestSupport::Utf8(Path(relative)), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void Write(const std::string& relative, const std::string& content) const {
        NFile::CreatePath(NFile::GetDirectory(Path(relative)));
        std::ofstream(NXMLTestSupport::Utf8(Path(relative)), std::ios::binary) << content;
    }
    static std::string Shown(const NControl* control) {
        return NXMLTestSupport::Utf8(control->GetCaptionContent()->GetText());
    }

    std::string folder;
    std::unique_ptr<NLargeResourceLibrary> library;
    SetupFileWalker walker;
    NStatic* phase = nullptr;
    NStatic* operation = nullptr;
    NProgressBar* fileBar = nullptr;
    NProgressBar* totalBar = nullptr;

private:
    NGuiTestSupport::Session session_;
    std::unique_ptr<NWindow> window_;
    std::unique_ptr<NMemoryStream> source_;
};

}  // namespace SetupFileWalkerTestSupport
