#pragma once
// For the Win32 tests: handling what the thread's message queue holds, as a program's own loop would
// (not a counted window-system operation), then the GUI queue after it; and the files through which a
// test under Wine talks to a script checking its windows from the X server's side.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/threads/NEvent.h"
#include "graphics/bitmaps/NBitmap.h"
#include "streams/NStdFileStream.h"

namespace NWin32TestSupport {

inline void Pump(int32_t rounds = 3) {
    for (int32_t i = 0; i < rounds; ++i) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        Sleep(5);
    }
}

// A Linux path as Wine's drive Z: names it.
inline std::string WindowsPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

inline bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Writes the text beside path and renames it into place, so that a script waiting for path never reads
// half of it.
inline bool WriteFileInOneStep(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fputs(text.c_str(), file) >= 0;
    return std::fclose(file) == 0 && written && MoveFileA(temporary.c_str(), path.c_str()) != 0;
}

// Pumps until the file exists or timeoutMs went by; true when it exists.
inline bool WaitForFile(const std::string& path, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!FileExists(path) && GetTickCount() - start < timeoutMs) Pump(1);
    return FileExists(path);
}

// The picture as a PNG file at a (Windows) path of 8-bit characters.
inline void SavePicture(const NBitmap& picture, const std::string& path) {
    const std::u16string wide(path.begin(), path.end());
    NStdFileStream file(NString(wide.c_str(), int32_t(wide.size())),
                        NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    picture.SavePNG(file);
}

// What a screen check reads of a window: "window x y w h" (its place on the screen), then for each named
// point "point name x y r g b" with the colour the window's picture has there.
struct NamedPoint {
    const char* name;
    int32_t x, y;
};
inline std::string ScreenReport(int32_t x, int32_t y, int32_t w, int32_t h, const NBitmap& picture,
                                const std::vector<NamedPoint>& points) {
    std::string report = "window " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                         std::to_string(h) + "\n";
    for (const NamedPoint& point : points) {
        const NColor c = picture.PixelAt(point.x, point.y);
        report += std::string("point ") + point.name + " " + std::to_string(point.x) + " " + std::to_string(point.y) +
                  " " + std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) + "\n";
    }
    return report;
}

}  // namespace NWin32TestSupport
