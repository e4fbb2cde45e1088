// The update check: the reply's lines read from memory, damaged replies among them, and whole checks
// against a server thread on 127.0.0.1 with the request it receives and the box each reply ends in.

#include "editor/settings/NUpdateCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/NException.h"
#include "editor/settings/NSettingsTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "streams/NMemoryStream.h"
#include "streams/net/NSocketStream.h"
#include "streams/net/NSocketTestSupport.h"
#include "streams/net/NWebForm.h"

namespace {

using namespace NSettingsTestSupport;
using NSocketTestSupport::ScriptedServer;

TEST(NUpdateCheckReply, VersionsAreComparedAsTexts) {
    const struct {
        std::string reply;
        const char* outcome;  // "newer <version>", "none" or "throws"
    } cases[] = {
        {"OK\n7.06\n", "none"},
        {"OK\r\n7.06\r\n", "none"},
        {"ok\n7.10\n", "newer 7.10"},
        {"OK\n7.00", "newer 7.00"},  // older counts as newer
        {"OK\n7.6\n", "newer 7.6"},  // texts, not numbers
        {"ERROR\n7.10\n", "none"},
        {"OK ", "none"},
        {"OK\n\n", "none"},  // no version named
        {"", "throws"},
        {"OK\n", "throws"},
        {"OK", "throws"},
        {std::string("OK\n\0\x01\xff", 5), "none"},  // the zero byte ends an empty version line
        {std::string("\xff\xfe<html>\n"), "none"},
    };
    for (const auto& c : cases) {
        NMemoryStream reply;
        if (!c.reply.empty()) reply.Write(c.reply.data(), static_cast<int32_t>(c.reply.size()));
        reply.Seek(0, NStream::FromStart);
        NString version;
        std::string outcome;
        try {
            outcome = ReadUpdateReply(reply, NString(UpdateCheckProgramVersion), version)
                          ? "newer " + Utf8(version).substr(0, Utf8(version).find('\x01'))
                          : "none";
        } catch (const NException& e) {
            outcome = "throws";
            EXPECT_EQ(Utf8(e.Message()), "Could not load a line from stream.");
        }
        EXPECT_EQ(outcome, c.outcome) << c.reply;
    }
}

class NUpdateCheckTest : public ::testing::Test {
protected:
    NUpdateCheckTest() : session(new NTestStyle) {
        NTCPClient::SetDefaultTimeoutsMilliseconds(NSocketTestSupport::WaitMs, NSocketTestSupport::WaitMs);
        saved = WebFormSettings();
        savedPort = EditorWebSettings().updatePort;
        editor = NGuiTestSupport::MakeWindow(u"editor", 0, 0, 300, 200);
    }
    ~NUpdateCheckTest() override {
        WebFormSettings() = saved;
        EditorWebSettings().updatePort = savedPort;
        NTCPClient::SetDefaultTimeouts(20, 30);
    }
    // One check against a server answering reply; the request it received.
    std::string Check(const std::string& reply, bool readRequest = true) {
        ScriptedServer server({{reply, false, readRequest}});
        EXPECT_TRUE(server.Ok());
        WebFormSettings().scriptHost = NString("127.0.0.1");
        EditorWebSettings().updatePort = server.Port();
        RunUpdateCheck(editor.get());
        const auto requests = server.WaitForRequests(1);
        return requests.empty() ? std::string() : requests[0];
    }

    NGuiTestSupport::Session session;
    RecordedDialogs dialogs;
    NWebFormSettings saved;
    uint16_t savedPort = 80;
    std::unique_ptr<NWindow> editor;
};

TEST_F(NUpdateCheckTest, ANewerVersionOffersTheDownloadPage) {
    dialogs.log.answerYes = true;
    const std::string request = Check("HTTP/1.0 200 OK\n\nok\n7.10\n");
    EXPECT_EQ(request.rfind("GET /updatecheck.php?cmd=check&product=Quindrel HTTP/1.0", 0), 0u) << request;
    EXPECT_EQ(dialogs.log.entries,
              (std::vector<std::string>{
                  "question: There is a newer version 7.10 available. Would you like to proceed to the download page?",
                  "browser: http://127.0.0.1/updatecheck.php?cmd=redirect&product=Quindrel"}));
    EXPECT_EQ(dialogs.log.parents[0], editor.get());

    dialogs.log.entries.clear();
    dialogs.log.answerYes = false;
    Check("HTTP/1.0 200 OK\n\nOK\n7.00\n");
    ASSERT_EQ(dialogs.log.entries.size(), 1u);  // No: nothing more
    EXPECT_EQ(dialogs.log.entries[0].rfind("question: There is a newer version 7.00", 0), 0u);
}

TEST_F(NUpdateCheckTest, EachReplyEndsInItsBox) {
    const std::string none = "info: No new updates have been found.";
    const std::string failed = "error: Couldn't connect to Orvendel server. Please check your internet connection.";
    const struct {
        std::string reply;
        bool readRequest;
        std::string box;
    } cases[] = {
        {"HTTP/1.0 200 OK\n\nOK\n7.06\n", true, none},
        {"HTTP/1.0 200 OK\n\nERROR\n", true, none},
        {"HTTP/1.0 200 OK\n\n" + std::string(100000, 'A'), true, none},  // read no further than the bound
        {"HTTP/1.0 200 OK\n\nOK\n", true, failed},
        {"HTTP/1.0 200 OK\n\n", true, failed},
        {"HTTP/1.0 404 Not Found\n\nOK\n7.10\n", true, failed},
        {"HTTP/1.0 500 Internal Server Error\n\n", true, failed},
        {"no status line at all\n\n", true, failed},
        {"HTTP/1.0 200 OK\n", true, failed},  // cut off inside the header
        {"", true, failed},
        {"", false, failed},
    };
    for (const auto& c : cases) {
        dialogs.log.entries.clear();
        dialogs.log.parents.clear();
        Check(c.reply, c.readRequest);
        EXPECT_EQ(dialogs.log.entries, std::vector<std::string>{c.box}) << c.reply.substr(0, 40);
        EXPECT_EQ(dialogs.log.parents, std::vector<NControl*>{editor.get()});
    }
}

TEST_F(NUpdateCheckTest, NoServerIsAConnectionError) {
    WebFormSettings().scriptHost = NString("127.0.0.1");
    EditorWebSettings().updatePort = 1;  // nobody listens
    RunUpdateCheck(editor.get());
    EXPECT_EQ(dialogs.log.entries, std::vector<std::string>{"error: Couldn't connect to Orvendel server. Please check "
                                                            "your internet connection."});
}

}  // namespace
