// The documentation page and the window picture export on the off-screen window system, into a folder of
// the test's own: the page of a small window with nested help, its pictures, hostile names and texts, a
// write failure shown in the error box, and the help window's browser button writing and opening the page.

#include "dialogs/help/NDocumentationGenerator.h"

#include <gtest/gtest.h>

#include "core/text/NTranslationTable.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "core/files/NFile.h"
#include "core/files/NFileExecute.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "dialogs/help/NControlHelp.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/help/NViewerWindow.h"
#include "dialogs/files/NFileDialog.h"
#include "controls/buttons/NButton.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/help/NHelpTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLItem.h"
#include "styles/textured/NTexturedStyle.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

std::string DocGenTestRead(const NString& path) {
    NStdFileStream file(path, NStdFileStream::OpenRead);
    std::string bytes;
    char buffer[4096];
    for (int32_t n; (n = file.Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
    return bytes;
}

void DocGenTestWrite(const NString& path, const std::string& bytes) {
    NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    file.Write(bytes.data(), int32_t(bytes.size()));
}

// The documentation texts the test program has.
std::map<std::string, std::string> docGenTestTexts;
NString DocGenTestLoad(const NString& topic) {
    const auto found = docGenTestTexts.find(Utf8(topic));
    return found != docGenTestTexts.end() ? NString(found->second.c_str()) : NString();
}
NString docGenTestFolder;
NString DocGenTestFolder() { return docGenTestFolder; }
NString docGenTestChosen;
NString DocGenTestAsk(NControl*) { return docGenTestChosen; }

std::vector<std::string> docGenTestOpened;
bool DocGenTestOpener(const NString& address) {
    docGenTestOpened.push_back(Utf8(address));
    return true;
}

// A control of a kind that describes its general usage.
struct DocGenTestKnob : NControl {
    DocGenTestKnob(NControl* parent, const NString& id) : NControl(parent, id) {}
    void GetHelpInfo(NXMLItem& info) override {
        NControl::GetHelpInfo(info);
        info.SetAttribute(NString("controlname"), NString("Knob"));
        info.SetAttribute(NString("control"), NString("Knobs <control>turn</control> when dragged."));
        info.AddSubItem(NString("controlitem"))->text = NString("Drag it up.");
    }
};

class DocumentationGenerator : public NHelpTestSupport::FolderTest {
protected:
    DocumentationGenerator() : session(new NTestStyle), system(session.System()) {
        docGenTestTexts.clear();
        docGenTestOpened.clear();
        savedOpener = NFileExecute::SetOpener(&DocGenTestOpener);
        savedAsk = NDocumentationGenerator::askDocumentationFile;
    }
    void SetUp() override {
        FolderTest::SetUp();
        developer = CombinePaths(root, NString("developer"));
        NFile::CreatePath(developer);
        docGenTestFolder = developer;
        NDocumentationGenerator::Install(&DocGenTestLoad, &DocGenTestFolder, nullptr);
        pages = CombinePaths(root, NString("pages"));
        NFile::CreatePath(pages);
        page = CombinePaths(pages, NString("Main_documentation.htm"));
        images = CombinePaths(pages, NString("images"));
    }
    ~DocumentationGenerator() override {
        NFileExecute::SetOpener(savedOpener);
        NControlHelp::generateDocumentation = nullptr;
        NControlHelp::ownDataPath = NString();
        NDocumentationGenerator::loadDocumentation = nullptr;
        NDocumentationGenerator::developerFolder = nullptr;
        NDocumentationGenerator::extraFiles = nullptr;
        NDocumentationGenerator::pictureFolder = NString("C:/");
        NDocumentationGenerator::askDocumentationFile = savedAsk;
        NTexturedStyle::documentationGenerator = nullptr;
        docGenTestFolder = NString();
    }

    // A main window (or a dialog of owner) 120 x 80 with a knob, and a panel holding a control with help.
    std::unique_ptr<NWindow> MakeDocumentedWindow(const char* id, NControl* owner = nullptr) {
        auto window = MakeWindow(NString(id), 0, 0, 120, 80, owner);
        window->SetFlag(NControlFlag::UseStyleDefaultSize, false);
        window->SetHelp(NString("<name>Main window</name> holds the <reference>Gain</reference> knob."));
        auto* knob = AddChild<DocGenTestKnob>(window.get(), "gain", 4, 4, 20, 10);
        knob->controlType = NControlType::Button;
        knob->SetFlag(NControlFlag::UseStyleDefaultSize, false);
        knob->SetHelp(
            NString("<name>Gain</name> sets the <value>level</value>, see <example>0 dB</example>."
                    "<p>Range: <range>-24 to 24 dB</range>, shortcut <shortcut>G</shortcut>."));
        auto* panel = AddChild<NPanel>(window.get(), "box", 30, 4, 60, 40);
        auto* inner = AddChild(panel, "inner", 2, 2, 16, 12);
        inner->controlType = NControlType::Button;
        inner->SetFlag(NControlFlag::UseStyleDefaultSize, false);
        inner->SetHelp(NString("<name>Inner</name> <symbol>x</symbol>"));
        window->Show(owner);
        EXPECT_TRUE(Drain(system));
        return window;
    }

    // Runs call with steps as the idle steps of the modal loops it opens.
    void Run(const std::function<void()>& call, std::vector<std::function<void()>> steps) {
        system.AdvanceClock(1000);
        for (std::function<void()>& step : steps)
            step = [this, inner = std::move(step)] {
                inner();
                system.Wake();
            };
        Script script(system, std::move(steps));
        call();
    }
    // A step that reads the message of the open error box into message and closes the box.
    std::function<void()> CloseErrorBox(std::string& message) {
        return [this, &message] {
            const NList<NControl*>& windows = session.Root().topLevelWindows;
            auto* box = windows.IsEmpty() ? nullptr : dynamic_cast<NMessageDialogWindow*>(windows[windows.Count() - 1]);
            ASSERT_NE(box, nullptr);
            message = Utf8(box->infoControl->GetContent()->GetText());
            NControl* button = box->buttons[0];
            Click(system, button->topWindow, button->windowX + 3, button->windowY + 3);
            ASSERT_TRUE(Drain(system));
        };
    }

    Session session;
    NWindowSystemOffscreen& system;
    NFileExecute::Opener savedOpener = nullptr;
    NString (*savedAsk)(NControl*) = nullptr;
    NString developer;
    NString pages;
    NString page;
    NString images;
};

// The page of a main window: the fixed head with the escaped module name, the texts and developer files in
// their places (copied byte for byte), every control's help with the help tags mapped to HTML, the pictures
// it names written and readable, and the "Control specification" chapter with the kind met.
TEST_F(DocumentationGenerator, MainWindowPage) {
    session.Root().moduleName = NString("Orvendel <Quindrel> & \"Co\"");
    docGenTestTexts = {{"DTAGS", "<meta name=\"x\" />"},
                       {"DBEGIN", "<p>Begin</p>"},
                       {"DBEGINMAIN", "<p>Main editor</p>"},
                       {"DEND", "<p>End</p>"}};
    DocGenTestWrite(CombinePaths(developer, NString("GENDOC_INTRO.txt")), "intro \xE9\r\n");
    DocGenTestWrite(CombinePaths(developer, NString("GENDOC_3.txt")), "three\n");
    DocGenTestWrite(CombinePaths(developer, NString("GENDOC_EXTRA.txt")), "extra\n");
    DocGenTestWrite(CombinePaths(developer, NString("GENDOC_OUTRO.txt")), "outro\n");
    NStringList extra;
    extra.Add(NString("GENDOC_EXTRA.txt"));
    extra.Add(NString("GENDOC_MISSING.txt"));
    NDocumentationGenerator::Install(&DocGenTestLoad, &DocGenTestFolder, &extra);

    for (bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "plug-in editor" : "other window");
        auto window = MakeDocumentedWindow("Main");
        window->SetFlag(NControlFlag::PluginEditor, editor);
        NDocumentationGenerator::GenerateDocumentation(window.get(), page);
        const std::string text = DocGenTestRead(page);

        const std::string head =
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
            "<head>\n"
            "<title>Orvendel &lt;Quindrel&gt; &amp; &quot;Co&quot;</title>\n"
            "<meta name=\"x\" />\n"
            "<link rel=\"stylesheet\" href=\"styles.css\" type=\"text/css\" />\n"
            "</head>\n"
            "<body>\n"
            "intro \xE9\r\n"
            "<p>Begin</p>\n" +
            std::string(editor ? "<p>Main editor</p>\n" : "");
        EXPECT_EQ(text.substr(0, head.size()), head);
        // Sections end without a line break; the files follow as they are.
        const std::string tail = "</p>extra\nthree\n";
        const size_t controls = head.size();
        const size_t after = text.find(tail, controls);
        ASSERT_NE(after, std::string::npos);
        const std::string help = text.substr(controls, after - controls);
        for (const char* piece :
             {"<h1>", "<span class=\"name\">Main window</span> holds the <span class=\"reference\">Gain</span> knob.",
              "<span class=\"name\">Gain</span> sets the <span class=\"value\">level</span>, see "
              "<span class=\"example\">0 dB</span>.",
              "<span class=\"range\">-24 to 24 dB</span>", "<span class=\"shortcut\">G</span>",
              "<span class=\"name\">Inner</span> <span class=\"symbol\">x</span>"})
            EXPECT_NE(help.find(piece), std::string::npos) << piece;
        EXPECT_EQ(help.find("<name>"), std::string::npos);

        const std::string chapter = text.substr(after + tail.size());
        const std::string heading = "\n\n\n\n<br /><h1>Control specification</h1><br />\n\n<p>";
        EXPECT_EQ(chapter.substr(0, heading.size()), heading);
        EXPECT_NE(chapter.find("\n\n<p>Here we will discuss the general properties of all application controls."),
                  std::string::npos);
        EXPECT_NE(chapter.find("<h2>Knob</h2>"), std::string::npos);
        EXPECT_NE(chapter.find("<div class=\"controltypeinfo\">Knobs <span class=\"control\">turn</span>"),
                  std::string::npos);
        const std::string end = "\n\n\n<p>End</p>\noutro\n</body>\n";
        ASSERT_GE(text.size(), end.size());
        EXPECT_EQ(text.substr(text.size() - end.size()), end);
        EXPECT_EQ(text.find("</html>"), std::string::npos);

        // Every picture the page names is a PNG that reads back at the size its control is shown with (the
        // window's: the whole window picture).
        NBitmap whole;
        ASSERT_TRUE(system.CaptureWindowBitmap(window.get(), whole));
        NControl* knob = window->children[0];
        NControl* inner = window->children[1]->children[0];
        const std::map<std::string, std::pair<int, int>> expected = {
            {"Main.png", {whole.Size().x, whole.Size().y}},
            {"Main_gain.png", {knob->ShownWidth(), knob->ShownHeight()}},
            {"controls/Main_gain.png", {knob->ShownWidth(), knob->ShownHeight()}},
            {"Main_box_inner.png", {inner->ShownWidth(), inner->ShownHeight()}},
        };
        const std::vector<std::string> pictures = NHelpTestSupport::PagePictures(text);
        for (const auto& [name, size] : expected) {
            SCOPED_TRACE(name);
            ASSERT_NE(std::find(pictures.begin(), pictures.end(), name), pictures.end());
            const NString path = CombinePaths(images, NString(name.c_str()));
            ASSERT_TRUE(NFile::Exists(path));
            EXPECT_TRUE(NHelpTestSupport::PassesPngcheck(path));
            NStdFileStream file(path, NStdFileStream::OpenRead);
            NBitmap picture;
            picture.LoadPNG(file);
            EXPECT_EQ(std::make_pair(picture.Size().x, picture.Size().y), size);
        }
        for (const std::string& name : pictures)
            EXPECT_TRUE(NFile::Exists(CombinePaths(images, NString(name.c_str())))) << name;
        window.reset();
        ASSERT_TRUE(Drain(system));
    }
}

// A dialog (a window with an owner) is documented without the chapter on the kinds of control; without any
// texts or developer files their lines stay empty. A second page replaces the first page's pictures under
// the same names, and a file of the user's in the images folder stays.
TEST_F(DocumentationGenerator, DialogPageAndFreshImagesFolder) {
    docGenTestFolder = NString();
    auto owner = MakeWindow(NString("owner"), 0, 0, 300, 200);
    owner->Show(nullptr);
    auto dialog = MakeDocumentedWindow("Dialog", owner.get());
    const NString stale = CombinePaths(images, NString("stale.png"));
    std::vector<std::string> firstPictures;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 1) DocGenTestWrite(stale, "old");
        NDocumentationGenerator::GenerateDocumentation(dialog.get(), page);
        const std::string text = DocGenTestRead(page);
        EXPECT_NE(text.find("\n<head>\n<title></title>\n\n<link "), std::string::npos);
        EXPECT_NE(text.find("\n<body>\n\n\n\n<h1>"), std::string::npos);
        EXPECT_NE(text.find("<span class=\"name\">Gain</span>"), std::string::npos);
        EXPECT_EQ(text.find("Control specification"), std::string::npos);
        EXPECT_EQ(text.find("<h2>Knob</h2>"), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - 9), "\n</body>\n");
        const std::vector<std::string> pictures = NHelpTestSupport::PagePictures(text);
        EXPECT_FALSE(pictures.empty());
        if (run == 0) firstPictures = pictures;
        EXPECT_EQ(pictures, firstPictures);
        for (const std::string& name : pictures)
            EXPECT_TRUE(NFile::Exists(CombinePaths(images, NString(name.c_str())))) << name;
    }
    EXPECT_EQ(DocGenTestRead(stale), "old");
}

// Only the pictures a page of the generator at that file names are deleted: a user's own page there, files
// it refers to, names outside the images folder or its "controls" sub-folder and other kinds of file stay.
TEST_F(DocumentationGenerator, ForeignFilesInTheImagesFolderSurvive) {
    docGenTestFolder = NString();
    auto window = MakeDocumentedWindow("Main");
    const std::string ours =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">\n";
    struct Case {
        const char* name;
        std::string oldPage;                   // empty: no page at that file
        std::vector<const char16_t*> kept;     // below the pages' folder
        std::vector<const char16_t*> deleted;  // below the pages' folder
    };
    const Case cases[] = {
        {"no page",
         "",
         {u"images/logo.png", u"images/notes.txt", u"images/controls/mine.png", u"images/sub/a.png"},
         {}},
        {"the user's page",
         "<html><img src=\"images/logo.png\"><img src=\"images/controls/mine.png\">",
         {u"images/logo.png", u"images/controls/mine.png"},
         {}},
        {"our page",
         ours + "<img src=\"images/old \xC3\xA9.png\"><img src=\"images/controls/oldkind.png\">"
                "<img src=\"images/../outside.png\"><img src=\"images/sub/a.png\"><img src=\"images/notes.txt\">"
                "<img src=\"images/controls/sub/b.png\"><img src=\"images/unended.png",
         {u"outside.png", u"images/sub/a.png", u"images/notes.txt", u"images/controls/sub/b.png", u"images/logo.png",
          u"images/unended.png"},
         {u"images/old \u00E9.png", u"images/controls/oldkind.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (NFile::Exists(page)) NFile::Delete(page);
        if (!c.oldPage.empty()) DocGenTestWrite(page, c.oldPage);
        for (const auto* list : {&c.kept, &c.deleted})
            for (const char16_t* name : *list) {
                const NString path = CombinePaths(pages, NString(name));
                NFile::CreatePath(NFile::GetDirectory(path));
                DocGenTestWrite(path, Utf8(NString(name)));
            }
        NDocumentationGenerator::GenerateDocumentation(window.get(), page);
        ASSERT_EQ(DocGenTestRead(page).compare(0, ours.size(), ours), 0);
        for (const char16_t* name : c.kept)
            EXPECT_EQ(DocGenTestRead(CombinePaths(pages, NString(name))), Utf8(NString(name))) << Utf8(NString(name));
        for (const char16_t* name : c.deleted)
            EXPECT_FALSE(NFile::Exists(CombinePaths(pages, NString(name)))) << Utf8(NString(name));
    }
}

// Names made from ids and the module's name stay inside their folders, whatever the text holds.
TEST_F(DocumentationGenerator, HostileNamesStayInsideTheirFolders) {
    NControlHelp::ownDataPath = CombinePaths(root, NString("Orvendel Quindrel"));
    const NString documentations = CombinePaths(root, NString("Documentations"));
    const struct {
        const char16_t* text;
        const char* name;
    } cases[] = {
        {u"../../evil", "....evil"},
        {u"..", "_.."},
        {u".", "_."},
        {u"a/b\\c:d", "abc_d"},
        {u"C:\\Windows", "C_Windows"},
        {u"x\x01y", "x_y"},
        {u"Orvendel ../x", "..x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto control = std::make_unique<NControl>(nullptr, NString(c.text));
        const NString file = NControlHelp::DocumentationFile(control.get());
        const NString folder = NFile::GetDirectory(file);
        EXPECT_EQ(Utf8(NFile::GetDirectory(folder)), Utf8(documentations));
        EXPECT_EQ(Utf8(folder), Utf8(CombinePaths(documentations, NString(c.name))));
        EXPECT_EQ(Utf8(file), Utf8(CombinePaths(folder, NString(c.name) + NString("_documentation.htm"))));

        const NString picture = NDocumentationGenerator::PictureFile(root, NString(c.text));
        EXPECT_EQ(Utf8(NFile::GetDirectory(picture)), Utf8(root));
    }

    // Control ids and help texts of a window do not move its pictures out of the images folder.
    auto window = MakeWindow(NString("../../up"), 0, 0, 80, 60);
    auto* child = AddChild(window.get(), NString("..\\..\\c:evil"), 2, 2, 20, 10);
    child->controlType = NControlType::Button;
    child->SetHelp(NString("<name>../../x</name> <b>bold</b>"));
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    NDocumentationGenerator::GenerateDocumentation(window.get(), page);
    const std::string text = DocGenTestRead(page);
    const std::vector<std::string> pictures = NHelpTestSupport::PagePictures(text);
    ASSERT_FALSE(pictures.empty());
    for (const std::string& name : pictures) {
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_EQ(name.find('\\'), std::string::npos) << name;
        EXPECT_TRUE(NFile::Exists(CombinePaths(images, NString(name.c_str())))) << name;
    }
    EXPECT_FALSE(NFile::Exists(CombinePaths(root, NString("up"))));
}

// A page that cannot be written shows the error box and leaves nothing open; the generator never throws.
TEST_F(DocumentationGenerator, WriteFailureIsShown) {
    auto window = MakeDocumentedWindow("Main");
    const struct {
        const char* name;
        NString file;
    } cases[] = {
        {"missing folder", CombinePaths(CombinePaths(root, NString("missing")), NString("page.htm"))},
        {"folder in the way", pages},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        Run([&] { NDocumentationGenerator::GenerateDocumentation(window.get(), c.file); }, {CloseErrorBox(message)});
        EXPECT_NE(message.find(Utf8(c.file)), std::string::npos) << message;
    }
    EXPECT_FALSE(NFile::Exists(CombinePaths(root, NString("missing"))));
}

// The window picture goes to the module's name less "Orvendel " with the first free number; it reads back
// at the window's size. A folder that cannot be written shows the error; the wait cursor ends either way.
TEST_F(DocumentationGenerator, WindowPictureExport) {
    session.Root().moduleName = NString("orvendel Quindrel");
    NDocumentationGenerator::pictureFolder = root;
    auto window = MakeDocumentedWindow("Main");
    session.Root().applicationCursor = 2;
    for (const char* expected : {"Quindrel00.png", "Quindrel01.png"}) {
        SCOPED_TRACE(expected);
        NDocumentationGenerator::ExportWindowPicture(window.get());
        EXPECT_EQ(session.Root().applicationCursor, -1);
        const NString path = CombinePaths(root, NString(expected));
        ASSERT_TRUE(NFile::Exists(path));
        EXPECT_TRUE(NHelpTestSupport::PassesPngcheck(path));
        NStdFileStream file(path, NStdFileStream::OpenRead);
        NBitmap picture;
        picture.LoadPNG(file);
        NBitmap captured;
        ASSERT_TRUE(system.CaptureWindowBitmap(window.get(), captured));
        EXPECT_EQ(picture.Size().x, captured.Size().x);
        EXPECT_EQ(picture.Size().y, captured.Size().y);
        EXPECT_GE(picture.Size().x, 120);
    }
    // All 100 names taken: the last is used again.
    for (int n = 2; n <= 99; ++n) DocGenTestWrite(CombinePaths(root, NString::Printf("Quindrel%02d.png", n)), "x");
    EXPECT_EQ(Utf8(NDocumentationGenerator::PictureFile(root, NString("Orvendel Quindrel"))),
              Utf8(CombinePaths(root, NString("Quindrel99.png"))));

    NDocumentationGenerator::pictureFolder = CombinePaths(root, NString("missing"));
    session.Root().applicationCursor = 2;
    std::string message;
    Run([&] { NDocumentationGenerator::ExportWindowPicture(window.get()); }, {CloseErrorBox(message)});
    EXPECT_NE(message.find("Quindrel00.png"), std::string::npos) << message;
    EXPECT_EQ(session.Root().applicationCursor, -1);
}

// The help window's "View in web browser" writes the page of the help owner's window into the
// documentation folder and hands it to the opener.
TEST_F(DocumentationGenerator, BrowserButtonWritesTheInstalledPage) {
    NControlHelp::Install(session.Root(), CombinePaths(root, NString("Orvendel Quindrel")));
    NDocumentationGenerator::Install(&DocGenTestLoad, &DocGenTestFolder, nullptr);
    auto window = MakeDocumentedWindow("Orvendel Main");
    NControl* knob = window->children[0];
    const struct {
        const char* name;
        std::function<void()> request;
        const char* owner;  // the help owner, which names the page
    } cases[] = {
        {"help button", [&] { NControlHelp::ShowControlHelp(1, window.get()); }, "Main"},
        {"F1 over the knob",
         [&] {
             Mouse(system, window.get(), NSystemEvent::MouseMove, knob->windowX + 5, knob->windowY + 5);
             Key(system, window.get(), NKeyCode::F1);
             ASSERT_TRUE(Drain(system));
         },
         "gain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        docGenTestOpened.clear();
        Run(c.request, {[&] {
                const NList<NControl*>& windows = session.Root().topLevelWindows;
                auto* help = dynamic_cast<NViewerWindow*>(windows[windows.Count() - 1]);
                ASSERT_NE(help, nullptr);
                NButton* generate = nullptr;
                for (NControl* child : help->children)
                    if (Utf8(child->GetId()) == "Generate") generate = dynamic_cast<NButton*>(child);
                ASSERT_NE(generate, nullptr);
                Click(system, generate->topWindow, generate->windowX + 3, generate->windowY + 3);
                ASSERT_TRUE(Drain(system));
            }});
        const NString name(c.owner);
        const NString file = CombinePaths(CombinePaths(CombinePaths(root, NString("Documentations")), name),
                                          name + NString("_documentation.htm"));
        EXPECT_EQ(docGenTestOpened, std::vector<std::string>{Utf8(file)});
        ASSERT_TRUE(NFile::Exists(file));
        const std::string text = DocGenTestRead(file);
        EXPECT_EQ(text.rfind("<!DOCTYPE HTML PUBLIC", 0), 0u);
        EXPECT_NE(text.find("<span class=\"name\">Gain</span>"), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - 9), "\n</body>\n");
        EXPECT_TRUE(NFile::IsAvailableDirectory(CombinePaths(NFile::GetDirectory(file), NString("images"))));
    }
    session.Root().contextHelp = nullptr;
}

// The caption's help button with Ctrl, Alt and Shift held: a click writes the page into the file the dialog
// gives (nothing when it gives none or there is no dialog), the second handler exports the window picture.
TEST_F(DocumentationGenerator, CaptionHelpShortcut) {
    session.Root().moduleName = NString("Quindrel");
    NDocumentationGenerator::pictureFolder = root;
    auto window = MakeDocumentedWindow("Main");
    ASSERT_EQ(NTexturedStyle::documentationGenerator, &NDocumentationGenerator::OnCaptionHelp);

    NDocumentationGenerator::askDocumentationFile = nullptr;
    NTexturedStyle::documentationGenerator(window.get(), true);
    EXPECT_FALSE(NFile::Exists(page));
    NDocumentationGenerator::askDocumentationFile = &DocGenTestAsk;
    docGenTestChosen = NString();
    NTexturedStyle::documentationGenerator(window.get(), true);
    EXPECT_FALSE(NFile::Exists(page));
    docGenTestChosen = page;
    NTexturedStyle::documentationGenerator(window.get(), true);
    ASSERT_TRUE(NFile::Exists(page));
    EXPECT_NE(DocGenTestRead(page).find("<span class=\"name\">Gain</span>"), std::string::npos);
    EXPECT_FALSE(NFile::Exists(CombinePaths(root, NString("Quindrel00.png"))));

    NTexturedStyle::documentationGenerator(window.get(), false);
    EXPECT_TRUE(NFile::Exists(CombinePaths(root, NString("Quindrel00.png"))));
    docGenTestChosen = NString();
}

// The shortcut's file prompt is the library's file dialog in save mode: Cancel writes nothing; a typed
// name gets the filter's extension and the page is written there.
TEST_F(DocumentationGenerator, ShortcutAsksWithTheFileDialog) {
    auto window = MakeDocumentedWindow("Main");
    const NString chosen = CombinePaths(pages, NString("chosen"));
    struct Seen {
        std::string id, caption, filter;
        bool saveMode = false;
        bool owned = true;
    } seen;
    // A developers' tool: its texts stay as they are under a translation table.
    NTranslationTable table;
    table.Add(NString("Generate documentation"), NString(), NString("Dokumentation erzeugen"));
    table.Add(NString("HTM files"), NString(), NString("HTM-Dateien"));
    SetTranslationTable(&table);
    auto top = [this]() -> NFileDialog* {
        const NList<NControl*>& windows = session.Root().topLevelWindows;
        return windows.IsEmpty() ? nullptr : dynamic_cast<NFileDialog*>(windows[windows.Count() - 1]);
    };
    Run([&] { NTexturedStyle::documentationGenerator(window.get(), true); }, {[&] {
            NFileDialog* dialog = top();
            ASSERT_NE(dialog, nullptr);
            seen = {Utf8(dialog->id), Utf8(dialog->GetCaption()), Utf8(dialog->FilterButton->GetContent()->GetText()),
                    dialog->FileNameEdit != nullptr, dialog->ownerWindow != nullptr};
            NWindow::Close(dialog, 2);
        }});
    SetTranslationTable(nullptr);
    EXPECT_EQ(seen.id, "generatedocumentation");
    EXPECT_FALSE(seen.owned) << "the dialog keeps its own (no) owner";
    EXPECT_EQ(seen.caption, "Generate documentation");
    EXPECT_EQ(seen.filter, "HTM files (htm)");
    EXPECT_TRUE(seen.saveMode);
    EXPECT_FALSE(NFile::Exists(chosen + NString(".htm")));

    Run([&] { NTexturedStyle::documentationGenerator(window.get(), true); }, {[&] {
            NFileDialog* dialog = top();
            ASSERT_NE(dialog, nullptr);
            dialog->FileNameEdit->SetText(chosen);
            system.AdvanceClock(1000);
            NControl* ok = dialog->OkButton;
            Click(system, ok->topWindow, ok->windowX + 3, ok->windowY + 3);
            ASSERT_TRUE(Drain(system));
        }});
    ASSERT_TRUE(NFile::Exists(chosen + NString(".htm")));
    EXPECT_NE(DocGenTestRead(chosen + NString(".htm")).find("<span class=\"name\">Gain</span>"), std::string::npos);
}

}  // namespace
