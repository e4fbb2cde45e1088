#include "editor/settings/NUpdateCheck.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/NException.h"
#include "core/containers/NList.h"
#include "core/text/format/NFormatter.h"
#include "editor/settings/NSettingsPluginLink.h"
#include "streams/NMemoryStream.h"
#include "streams/NStream.h"
#include "streams/net/NHTTPStream.h"
#include "streams/net/NWebForm.h"

bool ReadUpdateReply(NStream& reply, const NString& programVersion, NString& newestVersion) {
    NString status;
    NStream::LoadLine(reply, status);
    if (status.CompareNoCase(NString("OK")) != 0) return false;
    NString version;
    NStream::LoadLine(reply, version);
    // An empty version line names no version: offered as newer, it would ask about version "".
    if (version.IsEmpty() || version.CompareNoCase(programVersion) == 0) return false;
    newestVersion = version;
    return true;
}

NString MakeUpdateRedirectAddress() {
    return MakeMakerAddress(NString("/updatecheck.php?cmd=redirect&product=") +
                            EncodeURLValue(NString(UpdateCheckProductName)));
}

namespace {

// The reply body, at most limit bytes of it and what arrives within seconds, as a stream of its own:
// a server that never stops sending, or sends a byte now and then, cannot hold the editor.
void NUpdateCheckReadBody(NHTTPStream& http, NMemoryStream& body, int32_t limit, int32_t seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<char> buffer(4096);
    int32_t total = 0;
    while (total < limit && std::chrono::steady_clock::now() < deadline) {
        const int32_t wanted = std::min<int32_t>(static_cast<int32_t>(buffer.size()), limit - total);
        const int32_t n = http.Read(buffer.data(), wanted);
        if (n <= 0) break;
        body.Write(buffer.data(), n);
        total += n;
    }
    body.Seek(0, NStream::FromStart);
}

}  // namespace

void RunUpdateCheck(NControl* editorWindow) {
    const NSettingsDialogs& dialogs = SettingsDialogs();
    bool newer = false;
    NString version;
    try {
        NList<NAttribute> fields;
        fields.Add(NAttribute(NString("cmd"), NString("check")));
        fields.Add(NAttribute(NString("product"), NString(UpdateCheckProductName)));
        NHTTPStream http;
        http.OpenGet(WebFormSettings().scriptHost, NString("/updatecheck.php"), &fields,
                     EditorWebSettings().updatePort);
        // A refusal (an error page, a missing script) tells nothing about updates: it is a failed check.
        if (!http.SendRequest(1)) NThrowGeneral(NString("The update server refused the request."));
        NMemoryStream body;
        NUpdateCheckReadBody(http, body, EditorWebSettings().maxUpdateReplyBytes,
                             EditorWebSettings().maxUpdateReplySeconds);
        newer = ReadUpdateReply(body, NString(UpdateCheckProgramVersion), version);
    } catch (const NException&) {
        dialogs.showError(
            TranslateText(NString("Couldn't connect to Orvendel server. Please check your internet connection.")),
            editorWindow);
        return;
    }
    if (!newer) {
        dialogs.showInformation(TranslateText(NString("No new updates have been found.")), editorWindow);
        return;
    }
    NFormatter question(TranslateText(
        NString("There is a newer version {0} available. Would you like to proceed to the download page?")));
    question.AddString(version);
    if (dialogs.askQuestion(question.GetResult(), editorWindow)) dialogs.openBrowser(MakeUpdateRedirectAddress());
}
