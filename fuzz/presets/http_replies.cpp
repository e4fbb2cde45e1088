// HTTP replies on any bytes, served by a server of the harness on 127.0.0.1: the input's first byte
// chooses the client (a GET read to its end, a form POST, the editor's update check, a web-form message),
// the rest, split at its zero bytes, is the server's reply to each request in turn (a redirect asks for
// the next). Status lines, headers, content lengths and redirects are read within their bounds or
// refused with NException. Replies holding "://" (a redirect to another host) are passed over: the
// harness never reaches outside the machine, and such redirects have tests of their own.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editor/settings/NUpdateCheck.h"
#include "fuzz/FuzzHttpServer.h"
#include "fuzz/FuzzSupport.h"
#include "streams/net/NHTTPStream.h"
#include "streams/net/NWebForm.h"

namespace {

void HttpRepliesReadBody(NHTTPStream& http, NMemoryStream& body) {
    uint8_t buffer[4096];
    int32_t n;
    int64_t total = 0;
    while (total < (1 << 20) && (n = http.Read(buffer, sizeof buffer)) > 0) {
        body.Write(buffer, n);
        total += n;
    }
    body.Seek(0, NStream::FromStart);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return -1;
    static constexpr char scheme[] = "://";
    if (std::search(data, data + size, scheme, scheme + 3) != data + size) return 0;
    // A static object: its destructor ends the server's threads before the process ends.
    static FuzzHttpServer& server = []() -> FuzzHttpServer& {
        NTCPClient::SetDefaultTimeoutsMilliseconds(2000, 2000);
        static FuzzHttpServer s;
        return s;
    }();
    // The replies in turn, whatever the path; an empty one when they are used up.
    auto replies = std::make_shared<std::vector<std::string>>();
    for (const auto& piece : FuzzSupport::Pieces(data + 1, size - 1, 3))
        replies->emplace_back(reinterpret_cast<const char*>(piece.first), piece.second);
    server.SetAnswer([replies, next = size_t{0}](const std::string&) mutable {
        return next < replies->size() ? (*replies)[next++] : std::string();
    });
    const NString host("127.0.0.1");
    NList<NAttribute> fields;
    fields.Add(NAttribute(NString("cmd"), NString("check")));
    switch (data[0] % 4) {
    case 0:
    case 1:
        FuzzSupport::Refusable([&] {
            NHTTPStream http;
            if (data[0] % 4 == 0)
                http.OpenGet(host, NString("/index.php"), &fields, server.port);
            else
                http.OpenPost(host, NString("/form.php"), &fields, server.port);
            const bool ok = http.SendRequest(2);
            FuzzSupport::Check(!ok || (http.Status() >= 200 && http.Status() <= 299), "a success that is no 2xx");
            FuzzSupport::Check(http.ReplyHeaders().Count() <= NHTTPStream::MaxHeaderLines, "too many header lines");
            for (int32_t i = 0; i < http.ReplyHeaders().Count(); ++i)
                FuzzSupport::Refusable([&] { http.GetReplyHeader(http.ReplyHeaders()[i].name); });
            NMemoryStream body;
            HttpRepliesReadBody(http, body);
        });
        break;
    case 2:
        // The editor's update check: its reply's lines.
        FuzzSupport::Refusable([&] {
            NHTTPStream http;
            http.OpenGet(host, NString("/updatecheck.php"), &fields, server.port);
            if (!http.SendRequest(1)) return;
            NMemoryStream body;
            HttpRepliesReadBody(http, body);
            NString version;
            if (ReadUpdateReply(body, NString(UpdateCheckProgramVersion), version))
                FuzzSupport::Check(!version.IsEmpty(), "an update without a version");
        });
        break;
    default:
        FuzzSupport::Refusable([&] {
            SendWebFormMessage(NString::Printf("127.0.0.1:%d/submit.php", server.port), NString("Subject"),
                               NString("check"), NString("A note."), NString("user@example.org"), NString(), NString(),
                               false);
        });
        break;
    }
    // Nothing of this input's connections may run on into the next input or its leak check.
    server.Finish();
    return 0;
}
