// The downloader's inputs on any bytes: the input, split at its zero bytes, is the index a mirror sends
// ("INDEX.ZIP"), the resumable state "downloader.dat" left by an earlier run (empty: none, the index is
// fetched) and the body the mirror sends for every part. The downloader runs on a document naming the
// harness's mirror on 127.0.0.1, with its boxes answered at once and the installer never started; a run
// is cancelled after a few parts. Inputs whose names could leave the download folder
// (FuzzSupport::CouldLeaveFolder) are passed over. A file that never matches its digest (one without
// parts, say) is fetched again a few times only and ends the run with its failure.

#include <memory>
#include <string>

#include "core/files/NFile.h"
#include "dialogs/NProgressWindow.h"
#include "fuzz/FuzzGuiSupport.h"
#include "fuzz/FuzzHttpServer.h"
#include "fuzz/FuzzSupport.h"
#include "setup/app/NSetupApplication.h"
#include "setup/download/NDownloader.h"
#include "streams/net/NHTTPStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

int32_t downloaderParts = 0;

// A reply to every request of the current input: the index, or the part body.
std::string DownloaderReply(const std::string& body) {
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Whether the downloader would take the document as its state and write outside the download folder.
bool DownloaderPassOver(const uint8_t* data, size_t size) {
    NXMLItem state;
    NMemoryStream stream;
    FuzzSupport::AttachInput(stream, data, size);
    if (!FuzzSupport::Refusable([&] { NXMLItem::LoadCompressedOrPlain(state, stream); })) return false;
    return FuzzSupport::CouldLeaveFolder(state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return -1;
    // A static object: its destructor ends the server's threads before the process ends.
    static FuzzHttpServer& server = []() -> FuzzHttpServer& {
        FuzzGuiSupport::System();
        NTCPClient::SetDefaultTimeoutsMilliseconds(2000, 2000);
        DownloaderHooks().startInstaller = [](const NString&) {};
        DownloaderHooks().partWritten = [](NProgressWindow& window) {
            if (++downloaderParts >= 8) *window.cancelFlag = true;
        };
        static FuzzHttpServer s;
        return s;
    }();
    const auto pieces = FuzzSupport::Pieces(data, size, 3);
    const bool resumed = pieces.size() > 1 && pieces[1].second > 0;
    if (DownloaderPassOver(pieces[resumed ? 1 : 0].first, pieces[resumed ? 1 : 0].second)) return 0;

    static const NString program = CombinePaths(FuzzSupport::ProcessFolder("downloader"), NString("Product.exe"));
    const NString folder = NFile::RemoveExtension(program);
    if (NFile::Exists(folder)) NFile::ForEachInTree(folder, NFile::DeleteTreeEntry, 0, false);
    NFile::CreatePath(folder);
    if (resumed)
        FuzzSupport::WriteFile(CombinePaths(folder, NString("downloader.dat")), pieces[1].first, pieces[1].second);

    const std::string index(reinterpret_cast<const char*>(pieces[0].first), pieces[0].second);
    const std::string part =
        pieces.size() > 2 ? std::string(reinterpret_cast<const char*>(pieces[2].first), pieces[2].second) : "";
    server.SetAnswer([index, part](const std::string& path) {
        return DownloaderReply(path.size() >= 9 && path.compare(path.size() - 9, 9, "INDEX.ZIP") == 0 ? index : part);
    });
    const std::string document = "<downloader ID=\"prod\"><Mirror>http://127.0.0.1:" + std::to_string(server.port) +
                                 "/base</Mirror></downloader>";
    NMemoryStream source;
    source.Write(document.data(), static_cast<int32_t>(document.size()));
    source.Seek(0, NStream::FromStart);
    downloaderParts = 0;
    NSetupApplication application;
    application.path = program;
    FuzzSupport::Refusable([&] { RunDownloader(application, source); });
    FuzzGuiSupport::Settle();
    return 0;
}
