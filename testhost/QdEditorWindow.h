#pragma once
// The host's own window into which a plug-in's editor is embedded, as a host embeds it: on Windows a
// top-level Win32 window whose HWND is the editor's parent; elsewhere an off-screen host window record
// (gui/offscreen/NOffscreenHostWindow.h), the parent a plug-in that draws off-screen takes. One
// implementation per system (win32/, posix/).
//
// GUI thread: the thread that creates the window runs it and opens the editor in it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A picture of the window's client area: width x height words, rows top down, each word blue, green, red
// and alpha from its lowest byte up.
struct QdPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

class QdEditorWindow {
public:
    // A shown window titled title with a client area of width x height; null with the reason in error.
    static std::unique_ptr<QdEditorWindow> Create(const std::string& title, int32_t width, int32_t height,
                                                  std::string& error);
    virtual ~QdEditorWindow() = default;

    // The parent handed to the plug-in (VST2 effEditOpen, VST3 IPlugView::attached).
    virtual void* NativeParent() = 0;
    // Gives the client area a new size (a plug-in that asks its host to resize it).
    virtual void Resize(int32_t width, int32_t height) = 0;
    // Runs the window system's messages for about ms milliseconds, calling idle every 20 ms: what a host's
    // message loop and its idle timer do while the editor shows.
    virtual void Run(int32_t ms, const std::function<void()>& idle) = 0;
    // The client area as it shows now: on Windows read from the screen, elsewhere what the plug-in's
    // window system copied into the record. False with the reason in error.
    virtual bool Capture(QdPicture& picture, std::string& error) = 0;
};
