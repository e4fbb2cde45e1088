#include "dialogs/help/NDocumentationGenerator.h"

#include <string>
#include <vector>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NUnicode.h"
#include "dialogs/help/NControlHelp.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/files/NFileDialog.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"
#include "gui/help/NControlHelpPage.h"
#include "gui/help/NControlPicture.h"
#include "gui/help/NStringPairHashMap.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/windows/NWindows.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NEntityTable.h"
#include "styles/textured/NTexturedStyle.h"

NString (*NDocumentationGenerator::loadDocumentation)(const NString& topic) = nullptr;
NString (*NDocumentationGenerator::developerFolder)() = nullptr;
const NStringList* NDocumentationGenerator::extraFiles = nullptr;
NString NDocumentationGenerator::pictureFolder("C:/");

namespace {

// The developers' "Generate documentation" dialog: the library's file dialog in save mode, for HTM files. A
// developers' tool: its texts stay untranslated, and the dialog keeps its own owner rather than the window
// whose page it writes.
NString DocumentationGeneratorAskFile(NControl*) {
    NString file;
    if (!NFileDialog::Choose(NWindow::KeepOwner, NString("generatedocumentation"), true,
                             NString("Generate documentation"), NString("HTM files"), NString("htm"), file))
        return NString();
    return file;
}

}  // namespace

NString (*NDocumentationGenerator::askDocumentationFile)(NControl* control) = &DocumentationGeneratorAskFile;

namespace {

// The first two lines of every page; a file that starts otherwise is not one of ours.
const char* const DocumentationGeneratorDocType = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">";
const char* const DocumentationGeneratorHtmlHead =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">";

NString DocumentationGeneratorModuleName() {
    NWindows* root = NWindows::Root();
    return root != nullptr ? root->moduleName : NString();
}

NString DocumentationGeneratorText(const char* topic) {
    return NDocumentationGenerator::loadDocumentation != nullptr
               ? NDocumentationGenerator::loadDocumentation(NString(topic))
               : NString();
}

// Copies a developer's text file into the page as it is; a missing file is skipped.
void DocumentationGeneratorCopyFile(NStream& out, const NString& folder, const NString& name) {
    if (folder.IsEmpty()) return;
    const NString path = CombinePaths(folder, name);
    if (!NFile::Exists(path) || NFile::IsAvailableDirectory(path)) return;
    NStdFileStream in(path, NStdFileStream::OpenRead);
    std::vector<char> buffer(65536);
    for (;;) {
        const int32_t count = in.Read(buffer.data(), int32_t(buffer.size()));
        if (count <= 0) break;
        out.Write(buffer.data(), count);
    }
}

// The pictures an earlier page at file refers to ("images/" sources), when that file is one of our pages:
// names of the picture export, directly in the images folder or in its "controls" sub-folder, ending
// ".png". A user's files beside the page never count, whatever their names.
std::vector<NString> DocumentationGeneratorOldPictures(const NString& file) {
    std::vector<NString> names;
    if (!NFile::Exists(file) || NFile::IsAvailableDirectory(file)) return names;
    const std::string head = std::string(DocumentationGeneratorDocType) + "\n" + DocumentationGeneratorHtmlHead + "\n";
    std::string page;
    {
        NStdFileStream in(file, NStdFileStream::OpenRead);
        // The head alone decides first: any file may be chosen to be replaced, and one that is no page of
        // ours (however large) is never read whole.
        page.resize(head.size());
        size_t got = 0;
        for (int32_t count; got < page.size() && (count = in.Read(page.data() + got, int32_t(page.size() - got))) > 0;)
            got += size_t(count);
        if (got < head.size() || page != head) return names;
        std::vector<char> buffer(65536);
        for (int32_t count; (count = in.Read(buffer.data(), int32_t(buffer.size()))) > 0;)
            page.append(buffer.data(), size_t(count));
    }
    const std::string source = "src=\"images/";
    for (size_t at = page.find(source); at != std::string::npos; at = page.find(source, at + 1)) {
        const size_t start = at + source.size();
        const size_t end = page.find('"', start);
        if (end == std::string::npos) break;
        std::string name = page.substr(start, end - start);
        const std::string leaf = name.rfind("controls/", 0) == 0 ? name.substr(9) : name;
        if (leaf.size() <= 4 || leaf.compare(leaf.size() - 4, 4, ".png") != 0 ||
            leaf.find_first_of("/\\") != std::string::npos)
            continue;
        std::u16string units(name.size(), u'\0');
        const int32_t n =
            NUnicode::DecodeUTF8(reinterpret_cast<const uint8_t*>(name.data()), int32_t(name.size()), units.data());
        names.push_back(NString(units.data(), n));
    }
    return names;
}

// Paints the control's whole window into picture.
void DocumentationGeneratorWindowPicture(NControl* control, NBitmap& picture) {
    NControl* window = control->topWindow != nullptr ? control->topWindow : control;
    if (NWindowSystem* system = NControl::GetWindowSystem()) system->CaptureWindowBitmap(window, picture);
}

void DocumentationGeneratorShowError(const NException& e, NControl* control) {
    NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(e.Message(), 24), control, NString());
}

void DocumentationGeneratorSetCursor(int32_t cursor) { SetApplicationCursor(cursor); }

}  // namespace

void NDocumentationGenerator::GenerateDocumentation(NControl* control, const NString& file) {
    if (control == nullptr) return;
    // The descriptions of the kinds of control met; emptied when the page is done, whatever happened.
    // Also known as ControlKindDescriptions.
    NStringPairHashMap kinds;
    try {
        // The page replaced takes its pictures with it, so that the new page's pictures get the same names;
        // anything else in the images folder (a user's own files) stays: emptying the whole folder would
        // delete files the generator never wrote (lost data). A folder that cannot be made shows
        // up when the first picture is written.
        std::vector<NString> oldPictures;
        try {
            oldPictures = DocumentationGeneratorOldPictures(file);
        } catch (const NException&) {
        }
        NStdFileStream out(file, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        const NString images = CombinePaths(NFile::GetDirectory(file), NString("images"));
        for (const NString& name : oldPictures) {
            const NString path = CombinePaths(images, name);
            try {
                if (NFile::Exists(path) && !NFile::IsAvailableDirectory(path)) NFile::Delete(path);
            } catch (const NException&) {
            }
        }
        try {
            NFile::CreatePath(images);
        } catch (const NException&) {
        }
        NBitmap picture;
        DocumentationGeneratorWindowPicture(control, picture);
        bool editor;
        bool mainWindow;
        {
            auto hold = control->LockShared();
            editor = control->GetFlag(NControlFlag::PluginEditor);
            const NControl* window = control->topWindow != nullptr ? control->topWindow : control;
            mainWindow = window->ownerWindow == nullptr;
        }
        const NString folder = developerFolder != nullptr ? developerFolder() : NString();

        out.WriteLine(NString(DocumentationGeneratorDocType));
        out.WriteLine(NString(DocumentationGeneratorHtmlHead));
        out.WriteLine(NString("<head>"));
        // The module's name is no markup: it is escaped like any text of the page.
        out.WriteLine(NString("<title>") + NEntityTable().Encode(DocumentationGeneratorModuleName()) +
                      NString("</title>"));
        out.WriteLine(DocumentationGeneratorText("DTAGS"));
        out.WriteLine(NString("<link rel=\"stylesheet\" href=\"styles.css\" type=\"text/css\" />"));
        out.WriteLine(NString("</head>"));
        out.WriteLine(NString("<body>"));
        DocumentationGeneratorCopyFile(out, folder, NString("GENDOC_INTRO.txt"));
        out.WriteLine(DocumentationGeneratorText("DBEGIN"));
        if (editor) out.WriteLine(DocumentationGeneratorText("DBEGINMAIN"));
        WriteControlHelpPage(control, out, picture, images, kinds);
        if (extraFiles != nullptr)
            for (const NString& name : *extraFiles) DocumentationGeneratorCopyFile(out, folder, name);
        for (int32_t n = 1; n <= 9; ++n)
            DocumentationGeneratorCopyFile(out, folder, NString::Printf("GENDOC_%d.txt", int(n)));
        if (mainWindow) {
            for (int32_t i = 0; i < 4; ++i) out.WriteLine(NString());
            out.WriteLine(NString("<br /><h1>Control specification</h1><br />"));
            out.WriteLine(NString());
            out.WriteLine(TranslateText(
                NString("<p>Here we will discuss the general properties of all application controls. Press any "
                        "question-mark button, or move the mouse over a control and press the F1 key, to get "
                        "detailed information about it. If F1 does not work, another application may be using "
                        "it: hold Ctrl, Alt, Shift or a combination of them while pressing F1.</p>"),
                NString()));
            // Bucket by bucket, each in the map's own order (sorted by name), which the map's owner fixes.
            for (int32_t bucket = 0; bucket < NStringPairHashMap::BucketCount; ++bucket)
                for (const NAttribute& kind : kinds.Bucket(bucket)) {
                    out.WriteLine(kind.value);
                    out.WriteLine(NString());
                    out.WriteLine(NString());
                }
        }
        out.WriteLine(DocumentationGeneratorText("DEND"));
        DocumentationGeneratorCopyFile(out, folder, NString("GENDOC_OUTRO.txt"));
        out.WriteLine(NString("</body>"));
        out.Close();
    } catch (const NException& e) {
        kinds.Clear();
        DocumentationGeneratorShowError(e, control);
    }
}

NString NDocumentationGenerator::PictureFile(const NString& folder, const NString& moduleName) {
    NString base = moduleName;
    base.ReplaceNoCase(NString("Orvendel "), NString());
    // The name is free text: it must not lead out of the folder.
    base = MakePictureFileStem(base, ControlPictureNameLimit - folder.Length());
    NString candidate;
    for (int32_t n = 0; n <= 99; ++n) {
        candidate = CombinePaths(folder, base + NString::Printf("%02d.png", int(n)));
        if (!NFile::Exists(candidate)) break;
    }
    return candidate;
}

void NDocumentationGenerator::ExportWindowPicture(NControl* control) {
    if (control == nullptr) return;
    try {
        DocumentationGeneratorSetCursor(1);
        NBitmap picture;
        DocumentationGeneratorWindowPicture(control, picture);
        NStdFileStream out(PictureFile(pictureFolder, DocumentationGeneratorModuleName()),
                           NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        picture.SavePNG(out);
        out.Close();
    } catch (const NException& e) {
        DocumentationGeneratorSetCursor(-1);
        DocumentationGeneratorShowError(e, control);
        return;
    }
    DocumentationGeneratorSetCursor(-1);
}

void NDocumentationGenerator::OnCaptionHelp(NControl* control, bool ask) {
    if (control == nullptr) return;
    if (!ask) {
        ExportWindowPicture(control);
        return;
    }
    if (askDocumentationFile == nullptr) return;
    const NString file = askDocumentationFile(control);
    if (!file.IsEmpty()) GenerateDocumentation(control, file);
}

void NDocumentationGenerator::Install(NString (*load)(const NString& topic), NString (*folder)(),
                                      const NStringList* extra) {
    loadDocumentation = load;
    developerFolder = folder;
    extraFiles = extra;
    NControlHelp::generateDocumentation = [](NControl* owner, const NString& file) {
        GenerateDocumentation(owner, file);
    };
    NTexturedStyle::documentationGenerator = &OnCaptionHelp;
}
