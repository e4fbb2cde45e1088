// The contact form, the mail command and the preset submission against a server thread on 127.0.0.1: the
// fields each posts, the boxes that report the server's answer, and refused, garbled or cut-off replies
// ending in an error box.

#include "editor/settings/NContactForm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/edit/NEdit.h"
#include "dialogs/NNoteWindow.h"
#include "editor/settings/NSettingsTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "streams/net/NSocketStream.h"
#include "streams/net/NSocketTestSupport.h"
#include "streams/net/NWebForm.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NSettingsTestSupport;
using NSocketTestSupport::ScriptedServer;

// The form fields of a request body, decoded, in order: "name=value".
std::vector<std::string> NContactFormFields(const std::string& request) {
    const size_t end = request.find("\n\n");
    const std::string body = end == std::string::npos ? std::string() : request.substr(end + 2);
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < body.size()) {
        size_t amp = body.find('&', start);
        if (amp == std::string::npos) amp = body.size();
        std::string field;
        for (size_t i = start; i < amp; ++i) {
            if (body[i] == '%' && i + 2 < amp + 1) {
                field += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                field += body[i];
            }
        }
        fields.push_back(field);
        start = amp + 1;
    }
    return fields;
}

// The value of a field among fields ("" when missing).
std::string NContactFormField(const std::vector<std::string>& fields, const std::string& name) {
    for (const std::string& f : fields)
        if (f.rfind(name + "=", 0) == 0) return f.substr(name.size() + 1);
    return std::string();
}

class NContactFormTest : public ::testing::Test {
protected:
    NContactFormTest() : session(new NTestStyle), link(plugin, multiBand, files.configuration) {
        NTCPClient::SetDefaultTimeoutsMilliseconds(NSocketTestSupport::WaitMs, NSocketTestSupport::WaitMs);
        saved = WebFormSettings();
        editor = NGuiTestSupport::MakeWindow(u"editor", 0, 0, 300, 200);
        menu = NGuiTestSupport::MakeWindow(u"menu", 0, 0, 100, 100);
        link.editor = editor.get();
    }
    ~NContactFormTest() override {
        WebFormSettings() = saved;
        NTCPClient::SetDefaultTimeouts(20, 30);
    }
    // Points the note script at the server.
    void Serve(const ScriptedServer& server) {
        WebFormSettings().scriptHost = NString("127.0.0.1");
        WebFormSettings().noteFormAddress =
            NString("127.0.0.1:") + NString::FormatInteger(server.Port(), 10) + NString("/submitnoteprog.php");
    }
    // The note window's answer: OK after typing email and note.
    void AnswerNote(const char* email, const char* note) {
        dialogs.log.modal = [email, note](NControl& window) {
            auto* w = dynamic_cast<NNoteWindow*>(&window);
            EXPECT_NE(w, nullptr);
            if (w == nullptr) return 2;
            w->emailEdit->SetText(NString(email));
            w->noteEdit->SetText(NString(note));
            return 1;
        };
    }
    void AnswerAuthor(const char* name, const char* email, const char* website, const char* notes) {
        dialogs.log.modal = [=](NControl& window) {
            auto* w = dynamic_cast<NNoteWindowWithAttachement*>(&window);
            EXPECT_NE(w, nullptr);
            if (w == nullptr) return 2;
            w->nameEdit->SetText(NString(name));
            w->emailEdit->SetText(NString(email));
            w->websiteEdit->SetText(NString(website));
            w->notesEdit->SetText(NString(notes));
            return 1;
        };
    }

    NGuiTestSupport::Session session;
    Files files;
    CountingAdapter plugin;
    NAudioEffectPluginToAudioPluginMultiBandAdapter multiBand;
    RecordingLink link;
    RecordedDialogs dialogs;
    NWebFormSettings saved;
    std::unique_ptr<NWindow> editor;
    std::unique_ptr<NWindow> menu;
};

TEST_F(NContactFormTest, ANotePostsExactlyItsFields) {
    ScriptedServer server({{"HTTP/1.0 200 OK\n\n"}});
    ASSERT_TRUE(server.Ok());
    Serve(server);
    AnswerNote("me@example.org", "Hello & bye");
    OnContactForm(link, menu.get());
    const auto requests = server.WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("POST /submitnoteprog.php HTTP/1.0", 0), 0u);
    const auto fields = NContactFormFields(requests[0]);
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0], "email=me@example.org");
    EXPECT_EQ(fields[1], "text=Hello & bye");
    EXPECT_EQ(fields[2], "subject=QUINDREL (PROG)");
    EXPECT_EQ(fields[3].rfind("hash=", 0), 0u);
    EXPECT_EQ(dialogs.log.entries,
              (std::vector<std::string>{"modal note", "info: Your note has successfully been posted."}));
    EXPECT_EQ(dialogs.log.parents[0], NWindow::KeepOwner);
    EXPECT_EQ(Utf8(ContactFormSubject()), "QUINDREL (PROG)");
}

// Whatever goes wrong on the way, the answer is an error box over the editor window and nothing else.
TEST_F(NContactFormTest, FailedPostsShowAnErrorBox) {
    const struct {
        const char* reply;
        bool readRequest;
        const char* message;  // the start of the error text; "" for any
    } cases[] = {
        {"HTTP/1.0 403 Forbidden\n\n", true, "The server did not accept the message (HTTP status 403)."},
        {"HTTP/1.0 200 OK\n\nDatabase error\x01\n", true, "Database error"},
        {"garbage without a status line\n\n", true, ""},
        {"HTTP/1.0 200", true, ""},
        {"", true, ""},   // closed without a word
        {"", false, ""},  // closed before the request was read
    };
    for (const auto& c : cases) {
        dialogs.log.entries.clear();
        dialogs.log.parents.clear();
        ScriptedServer server({{c.reply, false, c.readRequest}});
        ASSERT_TRUE(server.Ok());
        Serve(server);
        AnswerNote("me@example.org", "note");
        OnContactForm(link, menu.get());
        ASSERT_EQ(dialogs.log.entries.size(), 2u) << c.reply;
        EXPECT_EQ(dialogs.log.entries[1].rfind(std::string("error: ") + c.message, 0), 0u) << dialogs.log.entries[1];
        EXPECT_GT(dialogs.log.entries[1].size(), 7u);
        EXPECT_EQ(dialogs.log.parents[1], editor.get());
    }
}

TEST_F(NContactFormTest, CancelAndAnEmptyNoteSendNothing) {
    WebFormSettings().noteFormAddress = NString("127.0.0.1:1/submitnoteprog.php");  // nobody listens
    OnContactForm(link, menu.get());                                                // the recorder answers Cancel
    EXPECT_EQ(dialogs.log.entries, std::vector<std::string>{"modal note"});

    dialogs.log.entries.clear();
    dialogs.log.parents.clear();
    AnswerNote("me@example.org", "");
    OnContactForm(link, menu.get());
    EXPECT_EQ(dialogs.log.entries, (std::vector<std::string>{"modal note", "error: You did not specify any note."}));
    EXPECT_EQ(dialogs.log.parents[1], editor.get());
}

TEST_F(NContactFormTest, TheMailCommandOpensTheMailClientOrSaysItCannot) {
    OnContactByMail(link, menu.get());
    EXPECT_EQ(dialogs.log.entries,
              std::vector<std::string>{"mail: " + Utf8(EditorWebSettings().contactMailAddress) + " | Quindrel"});
    dialogs.log.entries.clear();
    dialogs.log.parents.clear();
    dialogs.log.mailFails = true;
    OnContactByMail(link, menu.get());
    ASSERT_EQ(dialogs.log.entries.size(), 2u);
    EXPECT_EQ(dialogs.log.entries[1],
              "info: Could not open your mail client. There is probably none configured in your system.");
    EXPECT_EQ(dialogs.log.parents[1], menu.get());
}

// The attachment is the hexadecimal text of the document: the current settings as "preset" and the
// author's details.
TEST_F(NContactFormTest, APresetSubmissionPostsTheSettingsAndTheAuthor) {
    const struct {
        const char *name, *email, *website, *notes;
        const char* presetName;
        std::vector<std::string> author;  // attributes as name=value, then "text=..." when there is text
        const char* text;                 // the message: a line for each field filled in
    } cases[] = {
        {"Ann",
         "ann@example.org",
         "",
         "Hi there",
         "TEST Ann",
         {"Name=Ann", "Email=ann@example.org", "text=Hi there"},
         "TESTING PRESET\nName: Ann\nE-mail: ann@example.org\nNotes: Hi there\n"},
        {"", "", "www.example.org", "", "TEST ", {"WWW=www.example.org"}, "TESTING PRESET\nWWW: www.example.org\n"},
        {"",
         "ann@example.org",
         "",
         "",
         "TEST ",
         {"Email=ann@example.org"},
         "TESTING PRESET\nE-mail: ann@example.org\n"},
        {"Bo",
         "bo@example.org",
         "bo.example.org",
         "All four",
         "TEST Bo",
         {"Name=Bo", "Email=bo@example.org", "WWW=bo.example.org", "text=All four"},
         "TESTING PRESET\nName: Bo\nE-mail: bo@example.org\nWWW: bo.example.org\nNotes: All four\n"},
    };
    for (const auto& c : cases) {
        dialogs.log.entries.clear();
        ScriptedServer server({{"HTTP/1.0 200 OK\n\n"}});
        ASSERT_TRUE(server.Ok());
        Serve(server);
        AnswerAuthor(c.name, c.email, c.website, c.notes);
        SendPreset(link, menu.get());
        EXPECT_EQ(dialogs.log.entries,
                  (std::vector<std::string>{"modal SendPreset", "info: Your preset has successfully been submitted."}));
        const auto requests = server.WaitForRequests(1);
        ASSERT_EQ(requests.size(), 1u);
        const auto fields = NContactFormFields(requests[0]);
        ASSERT_EQ(fields.size(), 6u);
        std::vector<std::string> names;
        for (const std::string& f : fields) names.push_back(f.substr(0, f.find('=')));
        EXPECT_EQ(names,
                  (std::vector<std::string>{"email", "text", "subject", "hash", "attachementname", "attachementhex"}));
        EXPECT_EQ(fields[0], std::string("email=") + c.email);
        EXPECT_EQ(NContactFormField(fields, "text"), c.text);
        EXPECT_EQ(fields[2], "subject=QUINDREL (PRESET)");
        const std::string attachmentName = NContactFormField(fields, "attachementname");
        // "Quindrelpresets2026-12-15 07:03:00.xml"
        ASSERT_EQ(attachmentName.size(), std::string("Quindrelpresets2026-12-15 07:03:00.xml").size())
            << attachmentName;
        EXPECT_EQ(attachmentName.rfind("Quindrelpresets", 0), 0u);
        EXPECT_EQ(attachmentName.substr(25, 1), " ");
        EXPECT_EQ(attachmentName.substr(attachmentName.size() - 4), ".xml");

        NXMLItem holder;
        holder.text = NSocketTestSupport::FromUTF8(NContactFormField(fields, "attachementhex"));
        NXMLItem document;
        LoadXmlFromMemory(holder, document, false);
        EXPECT_EQ(Utf8(document.name), "TESTINGPRESET");
        NXMLItem* preset = document.FindSubItem(NString("preset"));
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(Utf8(preset->GetAttributeOrDefault(NString("name"), NString("(none)"))), c.presetName);
        EXPECT_NE(preset->FindSubItem(NString("LFOs")), nullptr);  // the plug-in's settings
        NXMLItem* author = document.FindSubItem(NString("AUTHOR"));
        ASSERT_NE(author, nullptr);
        std::vector<std::string> seen;
        for (const char* key : {"Name", "Email", "WWW"})
            if (author->HasAttribute(NString(key)))
                seen.push_back(std::string(key) + "=" + Utf8(author->GetAttributeOrDefault(NString(key), NString())));
        if (!author->text.IsEmpty()) seen.push_back("text=" + Utf8(author->text));
        EXPECT_EQ(seen, c.author);
    }
}

TEST_F(NContactFormTest, AFailedOrCancelledSubmissionReportsOrSendsNothing) {
    const struct {
        const char* reply;
        bool readRequest;
        const char* message;  // the start of the error text
    } cases[] = {
        {"HTTP/1.0 500 Internal Server Error\n\n<html>oops</html>", true, "<html>oops</html>"},
        {"HTTP/1.0 200 OK\n\nrejected", true, "rejected"},
        {"\x01\x02\x03", true, ""},
        {"", false, ""},  // closed before the request was read
    };
    for (const auto& c : cases) {
        dialogs.log.entries.clear();
        dialogs.log.parents.clear();
        ScriptedServer server({{c.reply, false, c.readRequest}});
        ASSERT_TRUE(server.Ok());
        Serve(server);
        AnswerAuthor("Ann", "", "", "");
        SendPreset(link, menu.get());
        ASSERT_EQ(dialogs.log.entries.size(), 2u) << c.reply;
        EXPECT_EQ(dialogs.log.entries[1].rfind(std::string("error: ") + c.message, 0), 0u) << dialogs.log.entries[1];
        EXPECT_GT(dialogs.log.entries[1].size(), 7u);
        EXPECT_EQ(dialogs.log.parents[1], menu.get());
    }
    dialogs.log.entries.clear();
    dialogs.log.modal = nullptr;  // Cancel
    WebFormSettings().noteFormAddress = NString("127.0.0.1:1/submitnoteprog.php");
    SendPreset(link, menu.get());
    EXPECT_EQ(dialogs.log.entries, std::vector<std::string>{"modal SendPreset"});
    EXPECT_EQ(Utf8(PresetSubmissionSubject()), "QUINDREL (PRESET)");
}

}  // namespace
