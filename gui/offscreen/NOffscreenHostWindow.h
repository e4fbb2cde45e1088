#pragma once
// NOffscreenHostWindow: a host's window on the off-screen window system, which is what a host hands a
// plug-in's editor as its native parent where the plug-in's windows live off-screen (a plug-in built for
// Linux): the off-screen counterpart of a Win32 parent window. The record is plain data of fixed layout, so
// that a host that does not link the window system can make one.
//
// The host owns the record and its pixels and keeps both until the editor is closed (taken out of the
// window). While a window is embedded in it, the window system finds the record by its mark, copies the
// window's picture into the pixels after every paint (at the window's place, clipped to the record's size)
// and leaves the host the means to run its messages: the host calls processMessages(system) from the
// thread that opened the editor, as its message loop would. Taken out of the record, or destroyed, the
// window clears both again.

#include <cstdint>
#include <cstring>

struct NOffscreenHostWindow {
    static constexpr char Mark[16] = {'N', 'O', 'f', 'f', 's', 'c', 'r', 'e', 'e', 'n', 'H', 'o', 's', 't', '0', '1'};

    NOffscreenHostWindow() noexcept { std::memcpy(mark, Mark, sizeof mark); }
    NOffscreenHostWindow(const NOffscreenHostWindow&) = delete;
    NOffscreenHostWindow& operator=(const NOffscreenHostWindow&) = delete;

    char mark[16];
    // The client area the host shows, in pixels, and its picture: width x height words, rows top down, each
    // word blue, green, red and alpha from its lowest byte up. Null pixels: nothing is copied.
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* pixels = nullptr;
    // Set by the window system while one of its windows is embedded, null otherwise.
    void* system = nullptr;
    int32_t (*processMessages)(void* system) = nullptr;
    // How many pictures the window system copied in.
    int32_t paints = 0;
};
