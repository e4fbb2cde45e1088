#include "streams/net/NWebForm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/NException.h"
#include "core/containers/NDataBlock.h"
#include "core/text/NUnicode.h"
#include "streams/net/NSocketStream.h"
#include "streams/net/NSocketTestSupport.h"

using namespace NSocketTestSupport;

namespace {

// The request's body: what follows the empty line.
std::string BodyOf(const std::string& request) {
    const size_t end = request.find("\n\n");
    return end == std::string::npos ? std::string() : request.substr(end + 2);
}

class NWebForm : public ::testing::Test {
protected:
    void SetUp() override { NTCPClient::SetDefaultTimeoutsMilliseconds(WaitMs, WaitMs); }
    void TearDown() override { NTCPClient::SetDefaultTimeouts(20, 30); }

    // Sends one message to a server answering reply; returns the failure
    // message ("" when it succeeded) and the request received.
    std::string Send(const std::string& reply, std::string& request, const char* attachmentName = "",
                     const char* attachmentData = "", bool hex = false) {
        ScriptedServer server({{reply, false, true}});
        EXPECT_TRUE(server.Ok());
        const NString address =
            NString("http://127.0.0.1:") + NString::FormatInteger(server.Port(), 10) + NString("/submitnoteprog.php");
        std::string failure;
        try {
            SendWebFormMessage(address, NString("Note (prog)"), MakeFormCheckCode(2026, 7919),
                               FromUTF8("a&b=c \xC3\xA9\nline"), FromUTF8("jos\xC3\xA9@x.org"),
                               FromUTF8(attachmentName), FromUTF8(attachmentData), hex);
        } catch (const NException& e) {
            failure = Text(e.Message());
            EXPECT_EQ(e.Code(), NException::General);
        }
        const auto requests = server.WaitForRequests(1);
        request = requests.empty() ? std::string() : requests[0];
        return failure;
    }
};

}  // namespace

TEST(NWebFormCheckCode, IsYearTimesMultiplier) {
    EXPECT_EQ(Text(MakeFormCheckCode(2026, 7919)), "16043894");
    EXPECT_EQ(Text(MakeFormCheckCode(2026, 1)), "2026");
    const NString now = MakeFormCheckCode();
    EXPECT_EQ(now.ToInteger(10) % WebFormSettings().checkCodeMultiplier, 0);
}

// "&", "=" and "é" in the message stay inside their field; the hash is the
// MD5 (by Python) of check code, subject and the e-mail's ASCII form.
TEST_F(NWebForm, PostsExactlyTheFourFieldsEncoded) {
    std::string request;
    EXPECT_EQ(Send("HTTP/1.0 200 OK\n\n", request), "");
    const std::string body = BodyOf(request);
    EXPECT_EQ(body,
              "email=jos%C3%A9%40x%2Eorg&text=a%26b%3Dc%20%C3%A9%0Aline&subject=Note%20%28prog%29"
              "&hash=9C9F02124455AF3E47438332CE021680");
    EXPECT_EQ(request.rfind("POST /submitnoteprog.php HTTP/1.0\n", 0), 0u);
    EXPECT_NE(request.find("\nContent-Length: " + std::to_string(body.size()) + "\n"), std::string::npos);

    // Python's own form parser reads the same fields back (native builds;
    // a Windows build under Wine cannot start it).
    if (std::system("python3 -c \"import urllib.parse\"") != 0) GTEST_SKIP() << "python3 is out of reach";
    namespace fs = std::filesystem;
    std::random_device random;
    const fs::path file = fs::temp_directory_path() / ("qd-form-" + std::to_string(random()) + ".txt");
    std::ofstream(file, std::ios::binary) << body;
    const std::string command =
        "python3 -c \"import sys, urllib.parse, hashlib, unicodedata\n"
        "body = open(sys.argv[1], 'rb').read().decode('ascii')\n"
        "pairs = urllib.parse.parse_qsl(body, keep_blank_values=True, strict_parsing=True)\n"
        "q = urllib.parse.parse_qs(body, keep_blank_values=True, strict_parsing=True)\n"
        "email = 'jos\\u00e9@x.org'\n"
        "ascii = unicodedata.normalize('NFKD', email).encode('ascii', 'ignore')\n"
        "digest = hashlib.md5(b'16043894' + b'Note (prog)' + ascii).hexdigest().upper()\n"
        "ok = [k for k, _ in pairs] == ['email', 'text', 'subject', 'hash'] and q == {'email': [email],\n"
        "    'text': ['a&b=c \\u00e9\\nline'], 'subject': ['Note (prog)'], 'hash': [digest]}\n"
        "sys.exit(0 if ok else 1)\" " +
        file.string();
    const int result = std::system(command.c_str());
    fs::remove(file);
    EXPECT_EQ(result, 0);
}

TEST_F(NWebForm, AttachmentFieldsFollowTheHash) {
    std::string request;
    EXPECT_EQ(Send("HTTP/1.0 200 OK\n\n", request, "p.xml", "3C3E", true), "");
    EXPECT_NE(
        BodyOf(request).find("&hash=9C9F02124455AF3E47438332CE021680&attachementname=p%2Exml&attachementhex=3C3E"),
        std::string::npos);
    EXPECT_EQ(Send("HTTP/1.0 200 OK\n\n", request, "n", "a b", false), "");
    EXPECT_NE(BodyOf(request).find("&attachementname=n&attachement=a%20b"), std::string::npos);
    EXPECT_EQ(BodyOf(request).find("attachementhex"), std::string::npos);
}

// Success is a 2xx status with an empty body, nothing else.
TEST_F(NWebForm, ServerAnswersDecideSuccess) {
    struct Case {
        std::string reply;
        std::string failure;
    } cases[] = {
        {"HTTP/1.0 204 No Content\n\n", ""},
        {"HTTP/1.0 500 Internal Server Error\n\n", "The server did not accept the message (HTTP status 500)."},
        {"HTTP/1.0 200 OK\n\nWrong\x01 hash\r\n", "Wrong hash\n"},
        {"HTTP/1.0 404 Not Found\n\nNo script", "No script"},
        {"HTTP/1.0 200 OK\n\n" + std::string(2000, 'x'), std::string(2000, 'x')},  // the whole answer
    };
    for (const Case& c : cases) {
        std::string request;
        EXPECT_EQ(Send(c.reply, request), c.failure) << c.reply.substr(0, 40);
    }
}
