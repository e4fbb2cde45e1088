#pragma once
// The downloader: a setup program whose payload is no setup library but a short document naming a
// download ("ID") and its mirror servers ("Mirror") fetches the download's index ("INDEX.ZIP") from the
// first mirror that answers, keeps it as the resumable state "downloader.dat" in the download folder (the
// program's path without its extension), downloads every file of the index in parts from mirrors chosen
// at random with an MD5 check of each part and of each whole file (a file that fails its check is fetched
// again, three times at most), and then offers to start the installer it downloaded. A run that was
// interrupted continues where it stopped.
//
// Everything a mirror sends is outside data: bodies are read within bounds, file and folder names of the
// index must stay inside the download folder, the saved state is checked against the files on disk, and
// only an installer of the index whose digest matches is started (as a program, never through a shell).
// Plain HTTP/1.0: nothing is encrypted; the digests of the index are what makes the files trustworthy.

#include <cstdint>

#include "core/text/NString.h"

class NProgressWindow;
class NSetupApplication;
class NStream;

// The most an index reply, and one part reply, may hold (both are held in memory whole).
inline constexpr int64_t MaxDownloaderIndexSize = 16 * 1024 * 1024;
inline constexpr int64_t MaxDownloaderPartSize = 64 * 1024 * 1024;

// The downloader's ways out of the process, replaceable by tests.
struct NDownloaderHooks {
    // Starts the installer at path (default: NFile::Execute without arguments, not waiting).
    void (*startInstaller)(const NString& path);
    // Called after each part was written and recorded, before the cancel request is read; null: none.
    void (*partWritten)(NProgressWindow& window);
};
NDownloaderHooks& DownloaderHooks();

// Runs the downloader of the setup application on its payload stream, positioned at the document's start;
// the download folder lies beside the application's program file. Once the document is loaded, every
// failure is shown to the user (an error box) before it returns; a payload that is no XML document leaves
// with the reader's exception.
void RunDownloader(NSetupApplication& application, NStream& source);

// The mirror list of a downloader document: each "Mirror" text, a '/' unless it ends with one, the ID
// and '/'.
NString DownloaderMirrorEntry(const NString& mirror, const NString& id);
