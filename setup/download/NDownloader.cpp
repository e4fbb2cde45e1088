#include "setup/download/NDownloader.h"

#include <algorithm>
#include <memory>

#include "controls/values/NProgressBar.h"
#include "core/NException.h"
#include "core/NRandom.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "core/text/NStringList.h"
#include "core/threads/NPlatformSync.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/NProgressWindow.h"
#include "gui/content/NContentData.h"
#include "setup/app/NSetupApplication.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/update/NSignedDigestList.h"
#include "setup/update/NUpdateServer.h"
#include "streams/NMemoryStream.h"
#include "streams/NStdFileStream.h"
#include "streams/crypto/NMD5Stream.h"
#include "streams/net/NHTTPStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr int32_t downloaderAttempts = 10;
// How often a whole file whose digest does not match is fetched again before the download gives up.
constexpr int32_t downloaderFileRetries = 3;
constexpr int32_t downloaderIndexRedirects = 10;
constexpr int32_t downloaderBlockSize = 65536;
constexpr const char* downloaderNoMirrors = "No mirrors are available. Please check your internet connection.";

NString DownloaderText(const char* text) { return TranslateText(NString(text), NString()); }
NSharedContent DownloaderContent(const NString& text) { return NContentData::CreateSharedFromString(text, 24); }

void DownloaderStartInstaller(const NString& path) { NFile::Execute(path, nullptr, NString(), false); }

// A decimal attribute (default 0); the state is outside data, so a value that is no number reads as 0.
int64_t DownloaderNumber(const NXMLItem& item, const char* name) {
    return item.GetAttributeOrDefault(NString(name), NString("0")).ToInteger(10);
}
void DownloaderSetNumber(NXMLItem& item, const char* name, int64_t value) {
    item.SetAttribute(NString(name), NString::FormatInteger(value, 10));
}
bool DownloaderIsNamed(const NXMLItem& item, const char* name) { return item.name.CompareNoCase(NString(name)) == 0; }

// One GET of a whole address; the body goes to body. False for a final status other than 2xx. A body
// longer than maxBytes throws: a mirror cannot make the program hold more than that.
bool DownloaderFetch(const NString& address, int32_t redirects, int64_t maxBytes, NMemoryStream& body) {
    NHTTPStream http;
    http.ConnectURL(address);
    if (!http.SendRequest(redirects)) return false;
    auto block = std::make_unique<uint8_t[]>(downloaderBlockSize);
    int64_t received = 0;
    for (;;) {
        const int32_t n = http.Read(block.get(), downloaderBlockSize);
        if (n <= 0) break;
        if (n > maxBytes - received) NThrowGeneral(DownloaderText("The download server sent more data than expected."));
        body.Write(block.get(), n);
        received += n;
    }
    return true;
}

NString DownloaderFileDigest(const NString& path) {
    NStdFileStream file(path, NStdFileStream::OpenRead);
    NMD5Stream md5;
    NStream::CopyTo(file, md5);
    md5.Finish();
    return NHashStream::GetDigestText(md5);
}

// One run of the downloader: the folder, the mirrors, the state and the progress window.
class DownloaderRun {
public:
    DownloaderRun(const NString& id, NStringList mirrors, const NString& programPath)
        : id_(id),
          mirrors_(std::move(mirrors)),
          folder_(NFile::RemoveExtension(programPath)),
          statePath_(CombinePaths(folder_, NString("downloader.dat"))),
          listPath_(CombinePaths(folder_, NString("INDEX.DIGESTS"))) {}

    // Shows the window, downloads what is missing and offers the installer; returns early on Cancel.
    void Run() {
        window_ =
            std::make_unique<NProgressWindow>(DownloaderContent(DownloaderText("Connecting the download server...")),
                                              nullptr, 0.0, 1.0, 0.0, true, 1, id_ + DownloaderText(" downloader"));
        // Cancel only marks the request; it is read between parts.
        window_->progressFlags = NProgressWindow::ShowStatistics;
        window_->Show(nullptr);

        NFile::CreatePath(folder_);
        LoadOrFetchState();
        CheckState();
        for (int32_t i = 0; i < state_.SubItemCount(); ++i) {
            const NXMLItem& item = *state_.SubItem(i);
            if (DownloaderIsNamed(item, "Directory")) NFile::CreatePath(CombinePaths(folder_, item.text));
        }

        SetRandomState(NPlatform::MillisecondTimer() * 214013u + 2531011u);
        current_ = static_cast<int32_t>((GetRandomState() >> 16) % static_cast<uint32_t>(mirrors_.Count()));

        size_ = DownloaderNumber(state_, "Size");
        downloaded_ = DownloaderNumber(state_, "Downloaded");
        SetInfo("Downloading files...");
        // An index without "Size" would give the bar an empty range, which shows it full before anything
        // was downloaded.
        window_->bars[0]->SetRange(0.0, static_cast<double>(std::max<int64_t>(size_, 1)),
                                   static_cast<double>(DownloaderNumber(state_, "DownloadedTotal")));
        for (int32_t i = 0; i < state_.SubItemCount(); ++i) {
            NXMLItem& item = *state_.SubItem(i);
            if (!DownloaderIsNamed(item, "File")) continue;
            if (!DownloadFile(item)) return;  // cancelled: state saved, no message
        }
        SaveState();
        window_.reset();
        OfferInstaller();
    }

    void CloseWindow() { window_.reset(); }

private:
    void SetInfo(const char* text) { window_->SetInfo(DownloaderContent(DownloaderText(text)), 0); }
    void SaveState() { NXMLItem::SaveCompressedToFile(state_, statePath_, NString("utf-8")); }

    void LoadOrFetchState() {
        if (NFile::Exists(statePath_)) {
            try {
                NStdFileStream file(statePath_, NStdFileStream::OpenRead);
                NXMLItem::LoadCompressedOrPlain(state_, file);
                if (state_.name.IsEmpty()) NThrowGeneral(DownloaderText("The download state is damaged."));
                // The signed list the index came with, kept beside the state: without it the state starts over.
                NStdFileStream list(listPath_, NStdFileStream::OpenRead);
                digests_.Load(list);
            } catch (const NException&) {
                NFile::Delete(statePath_);
            }
        }
        if (NFile::Exists(statePath_)) return;
        bool fetched = false;
        bool refused = false;
        for (int32_t m = 0; m < mirrors_.Count() && !fetched; ++m) {
            try {
                NMemoryStream body;
                if (!DownloaderFetch(CombinePaths(mirrors_[m], NString("INDEX.ZIP")), downloaderIndexRedirects,
                                     MaxDownloaderIndexSize, body))
                    continue;
                // The index is read only with the maker's signed digest list beside it on the same mirror, and
                // only when it is the index the list names: a mirror is anyone's server.
                NMemoryStream list;
                NSignedDigestList checked;
                refused = true;
                if (!DownloaderFetch(CombinePaths(mirrors_[m], NString("INDEX.DIGESTS")), downloaderIndexRedirects,
                                     MaxDownloaderIndexSize, list))
                    continue;
                checked.Load(list);
                if (!checked.Matches(NString("INDEX.ZIP"), body)) continue;
                refused = false;
                body.Seek(0, NStream::FromStart);
                NXMLItem index;
                NXMLItem::LoadCompressedOrPlain(index, body);
                if (index.name.IsEmpty()) continue;
                refused = true;
                if (!EveryFileListed(index, checked)) continue;
                refused = false;
                state_.CopyFrom(index);
                digests_ = checked;
                {
                    NStdFileStream saved(listPath_, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
                    const NDataBlock* bytes = list.Block();
                    saved.Write(bytes->data, static_cast<int32_t>(list.GetSize()));
                    saved.Flush();
                }
                fetched = true;
            } catch (const NException&) {
            }
        }
        if (!fetched && refused) ThrowNotSignedByMaker();
        if (!fetched)
            NThrowGeneral(
                DownloaderText("Could not connect to any download server. Please check your internet connection."));
        SaveState();
    }

    // The index and the saved state come from outside: every name must stay inside the download folder
    // and be usable in a part's address, and the recorded positions must fit the file on disk.
    void CheckState() {
        for (int32_t i = 0; i < state_.SubItemCount(); ++i) {
            NXMLItem& item = *state_.SubItem(i);
            const bool isFile = DownloaderIsNamed(item, "File");
            if (!isFile && !DownloaderIsNamed(item, "Directory")) continue;
            if (!NSetupDefinition::PathStaysInside(item.text))
                NThrowGeneral(NFormatter(DownloaderText("The download names a file outside its folder ({0})."))
                                  .AddString(item.text)
                                  .GetResult());
            if (!isFile) continue;
            NSignedDigestList::Digest listed;
            if (!digests_.Find(item.text, listed)) ThrowNotSignedByMaker();
            item.GetRequiredAttribute(NString("ID"));
            item.GetRequiredAttribute(NString("md5"));
            int32_t parts = 0;
            for (int32_t k = 0; k < item.SubItemCount(); ++k)
                if (DownloaderIsNamed(*item.SubItem(k), "Part")) {
                    item.SubItem(k)->GetRequiredAttribute(NString("md5"));
                    ++parts;
                }
            const NString path = CombinePaths(folder_, item.text);
            const int64_t index = DownloaderNumber(item, "NextPartIndex");
            const int64_t written = DownloaderNumber(item, "NextPartSize");
            if (item.HasAttribute(NString("Finished")) && !NFile::Exists(path)) {
                // A finished file that has gone is fetched again: "Downloaded" counted its bytes once
                // already and would count them twice, past "Size" and the bar's range.
                const int64_t counted = std::max<int64_t>(DownloaderNumber(state_, "Downloaded") - written, 0);
                DownloaderSetNumber(state_, "Downloaded", counted);
                DownloaderSetNumber(state_, "DownloadedTotal", counted);
                item.RemoveAttribute(NString("Finished"));
            }
            int64_t length = 0;
            if (NFile::Exists(path)) {
                NStdFileStream file(path, NStdFileStream::OpenRead);
                length = file.GetSize();
            }
            if (index < 0 || index > parts || written < 0 || written > length) {
                DownloaderSetNumber(item, "NextPartIndex", 0);
                DownloaderSetNumber(item, "NextPartSize", 0);
            }
        }
    }

    // Stores the position reached in the file and the total in the root, and saves the state.
    void SaveProgress(NXMLItem& item, int64_t partIndex, int64_t written) {
        DownloaderSetNumber(item, "NextPartIndex", partIndex);
        DownloaderSetNumber(item, "NextPartSize", written);
        DownloaderSetNumber(state_, "DownloadedTotal", written + downloaded_);
        SaveState();
    }

    // One file, part by part, until its digest matches; false when the user cancelled. A file that still
    // differs after downloaderFileRetries new downloads throws.
    bool DownloadFile(NXMLItem& item) {
        const NString path = CombinePaths(folder_, item.text);
        const NString fileId = item.GetRequiredAttribute(NString("ID"));
        for (int32_t failures = 0;; ++failures) {
            if (NFile::Exists(path) && item.HasAttribute(NString("Finished"))) return true;
            NStdFileStream file;
            if (NFile::Exists(path))
                file.Open(path, NStdFileStream::OpenWrite);
            else
                file.Open(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
            int64_t partIndex = DownloaderNumber(item, "NextPartIndex");
            int64_t written = DownloaderNumber(item, "NextPartSize");
            file.Seek(written, NStream::FromStart);
            file.Truncate();

            int64_t seen = 0;
            for (int32_t k = 0; k < item.SubItemCount(); ++k) {
                const NXMLItem& part = *item.SubItem(k);
                if (!DownloaderIsNamed(part, "Part")) continue;
                if (seen++ < partIndex) continue;
                NMemoryStream body;
                const uint32_t started = NProgressWindow::clocks.milliseconds();
                FetchPart(fileId, part, body);
                const NDataBlock* block = body.Block();
                const int32_t length = static_cast<int32_t>(body.GetSize());
                if (length > 0) file.Write(block->data, length);
                written += length;
                ++partIndex;
                DownloaderSetNumber(item, "NextPartIndex", partIndex);
                DownloaderSetNumber(item, "NextPartSize", written);
                window_->SetProgress(static_cast<double>(written + downloaded_), 0);
                ShowRate(length, NProgressWindow::clocks.milliseconds() - started, written + downloaded_);
                if (DownloaderHooks().partWritten != nullptr) DownloaderHooks().partWritten(*window_);
                if (window_->IsCancelled()) {
                    file.Close();
                    SaveProgress(item, partIndex, written);
                    return false;
                }
            }
            file.Close();

            SetInfo("Checking file integrity...");
            if (DownloaderFileDigest(path).CompareNoCase(item.GetRequiredAttribute(NString("md5"))) == 0) {
                // The index's MD5 values guard against damage, not against a file made to match them: a file
                // is kept only with the bytes the maker's list names. Otherwise it goes, and the download
                // starts it afresh next time.
                if (!ListedBytes(item.text, path)) {
                    NFile::Delete(path);
                    SaveProgress(item, 0, 0);
                    ThrowNotSignedByMaker();
                }
                SetInfo("Downloading...");
                item.SetAttribute(NString("Finished"), NString("1"));
                downloaded_ += written;
                DownloaderSetNumber(state_, "Downloaded", downloaded_);
                DownloaderSetNumber(state_, "DownloadedTotal", downloaded_);
                SaveState();
                return true;
            }
            // The retries are bounded: a server that sends a damaged or wrong file (or an index with a wrong
            // digest) would otherwise have the file fetched again and again, loading the server, until the
            // user noticed. After the last one the file's position goes back to its start in the saved
            // state, as for a retry, and the failure is reported like every other; a later run starts the
            // file afresh.
            DownloaderSetNumber(item, "NextPartIndex", 0);
            DownloaderSetNumber(item, "NextPartSize", 0);
            if (failures >= downloaderFileRetries) {
                SaveProgress(item, 0, 0);
                NThrowGeneral(NFormatter(DownloaderText("The downloaded file {0} is damaged. Please try again later."))
                                  .AddString(item.text)
                                  .GetResult());
            }
            SetInfo("Download failed, retrying...");
            if (window_->IsCancelled()) {
                SaveProgress(item, 0, 0);
                return false;
            }
        }
    }

    // Up to ten attempts, moving to the next mirror after each failure; the body of the first answer whose
    // digest matches. After the last failure the position is saved and the failure raised.
    void FetchPart(const NString& fileId, const NXMLItem& part, NMemoryStream& body) {
        const NString address = fileId + NString(".") + part.text + NString(".zip");
        const NString expected = part.GetRequiredAttribute(NString("md5"));
        for (int32_t attempt = 0; attempt < downloaderAttempts; ++attempt) {
            try {
                body.Clear();
                if (DownloaderFetch(mirrors_[current_] + address, 0, MaxDownloaderPartSize, body)) {
                    const NDataBlock* block = body.Block();
                    const int32_t length = static_cast<int32_t>(body.GetSize());
                    const NString digest =
                        NMD5Stream::HashData(length > 0 ? block->data : nullptr, std::max<int32_t>(length, 0));
                    if (digest.CompareNoCase(expected) == 0) return;
                }
            } catch (const NException&) {
            }
            current_ = (current_ + 1) % mirrors_.Count();
        }
        NXMLItem& item = *part.Parent();
        SaveProgress(item, DownloaderNumber(item, "NextPartIndex"), DownloaderNumber(item, "NextPartSize"));
        NThrowGeneral(DownloaderText(downloaderNoMirrors));
    }

    // One rate per part; the shown speed is the mean of each four.
    void ShowRate(int32_t length, uint32_t elapsedMs, int64_t done) {
        const double seconds = std::max(static_cast<double>(elapsedMs) / 1000.0, 0.0001);
        rateSum_ += static_cast<double>(length) / seconds;
        if (++rateCount_ < 4) return;
        const int64_t speed = static_cast<int64_t>(rateSum_ / 4.0);
        rateSum_ = 0.0;
        rateCount_ = 0;
        window_->customStatistics = NFormatter(DownloaderText("Speed: {0}/s\nDownloaded: {1}\nTotal size: {2}"))
                                        .AddString(FormatByteSize(speed))
                                        .AddString(FormatByteSize(done))
                                        .AddString(FormatByteSize(size_))
                                        .GetResult();
        window_->UpdateStatistics();
    }

    // Whether the file at path holds the bytes the signed list names under name.
    bool ListedBytes(const NString& name, const NString& path) const {
        if (!NFile::Exists(path)) return false;
        NStdFileStream file(path, NStdFileStream::OpenRead);
        return digests_.Matches(name, file);
    }

    // Whether the signed list names every file of index: one it does not name is never downloaded.
    static bool EveryFileListed(const NXMLItem& index, const NSignedDigestList& list) {
        NSignedDigestList::Digest listed;
        for (int32_t i = 0; i < index.SubItemCount(); ++i)
            if (DownloaderIsNamed(*index.SubItem(i), "File") && !list.Find(index.SubItem(i)->text, listed))
                return false;
        return true;
    }

    // The state's finished file at path, or null: only those have a digest to check.
    NXMLItem* FinishedFile(const NString& path) {
        for (int32_t i = 0; i < state_.SubItemCount(); ++i) {
            NXMLItem& item = *state_.SubItem(i);
            if (DownloaderIsNamed(item, "File") && item.HasAttribute(NString("Finished")) &&
                CombinePaths(folder_, item.text).CompareNoCase(path) == 0)
                return &item;
        }
        return nullptr;
    }

    void OfferInstaller() {
        NStringList names;
        NFile::GetFileList(false, true, folder_, folder_, false, names, nullptr);
        names.Sort();
        for (int32_t i = 0; i < names.Count(); ++i) {
            if (NFile::GetExtension(names[i]).CompareNoCase(NString("exe")) != 0) continue;
            if (names[i].FindNoCase(NString("setup")) < 0) continue;
            const NString path = CombinePaths(folder_, names[i]);
            // Only a file of the index is started, and only while it still matches its digest.
            NXMLItem* item = FinishedFile(path);
            if (item == nullptr) break;
            if (!NMessageDialogWindow::AskQuestion(
                    DownloaderContent(DownloaderText(
                        "The software has successfuly been downloaded. Do you want to run the installer now?")),
                    nullptr, true, NString()))
                return;
            if (DownloaderFileDigest(path).CompareNoCase(item->GetRequiredAttribute(NString("md5"))) != 0)
                NThrowGeneral(DownloaderText("The installer is corrupt, please download it again."));
            // Started only while every file of the download (the installer, and the library it reads beside
            // it) still has the bytes the maker's list names for it.
            for (int32_t f = 0; f < state_.SubItemCount(); ++f) {
                const NXMLItem& file = *state_.SubItem(f);
                if (DownloaderIsNamed(file, "File") && !ListedBytes(file.text, CombinePaths(folder_, file.text)))
                    ThrowNotSignedByMaker();
            }
            DownloaderHooks().startInstaller(path);
            return;
        }
        NMessageDialogWindow::ShowInformation(
            DownloaderContent(DownloaderText("The software has successfuly been downloaded.")), nullptr, NString());
    }

    NString id_;
    NStringList mirrors_;
    NString folder_;
    NString statePath_;
    NString listPath_;
    NSignedDigestList digests_;
    NXMLItem state_;
    std::unique_ptr<NProgressWindow> window_;
    int32_t current_ = 0;
    int64_t size_ = 0;
    int64_t downloaded_ = 0;
    double rateSum_ = 0.0;
    int32_t rateCount_ = 0;
};

}  // namespace

NDownloaderHooks& DownloaderHooks() {
    static NDownloaderHooks hooks{DownloaderStartInstaller, nullptr};
    return hooks;
}

NString DownloaderMirrorEntry(const NString& mirror, const NString& id) {
    NString entry = mirror;
    if (entry.IsEmpty() || entry[entry.Length() - 1] != u'/') entry.Append(u'/');
    return entry + id + NString("/");
}

void RunDownloader(NSetupApplication& application, NStream& source) {
    NXMLItem document;
    NXMLItem::LoadCompressedOrPlain(document, source);
    if (document.name.IsEmpty()) NThrowGeneral(DownloaderText("The downloader document could not be read."));
    std::unique_ptr<DownloaderRun> run;
    try {
        const NString id = document.GetRequiredAttribute(NString("ID"));
        NStringList mirrors;
        for (int32_t i = 0; i < document.SubItemCount(); ++i)
            if (DownloaderIsNamed(*document.SubItem(i), "Mirror"))
                mirrors.Add(DownloaderMirrorEntry(document.SubItem(i)->text, id));
        if (mirrors.IsEmpty()) NThrowGeneral(DownloaderText(downloaderNoMirrors));
        run = std::make_unique<DownloaderRun>(id, std::move(mirrors), application.path);
        run->Run();
    } catch (const NException& e) {
        if (run != nullptr) run->CloseWindow();
        NMessageDialogWindow::ShowError(DownloaderContent(e.Message()), nullptr, NString());
    }
}
