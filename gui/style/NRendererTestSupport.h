#pragma once
// What the renderer's tests and benchmark need around a control tree: a window system that only keeps a
// back buffer per window (every other operation does nothing), placing a tree as a layout pass would, and
// painting a whole tree the way a paint pass does (parents before their children). Test and benchmark code
// only.

#include <map>
#include <memory>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/control/NControl.h"
#include "gui/style/NRenderer.h"
#include "gui/windows/NWindowSystem.h"

namespace NRendererTestSupport {

class BackBufferWindowSystem : public NWindowSystem {
public:
    // The window's back buffer, made at the window's size on first use.
    NBitmap& BackBuffer(NControl* window) {
        Buffer& buffer = buffers_[window];
        if (!buffer.bitmap) {
            buffer.bitmap = std::make_unique<NBitmap>(NVector2DT<int>{window->width, window->height}, false);
            buffer.drawer = std::make_unique<NDrawerToNBitmap>(*buffer.bitmap);
        }
        return *buffer.bitmap;
    }

    void GetBackBufferDrawer(NControl* window, NDrawer*& drawer) override {
        BackBuffer(window).ResetClipRect();
        drawer = buffers_[window].drawer.get();
    }

    void GetCapabilities(int32_t& capabilities) override { capabilities = 0; }
    void GetDescription(NWindowSystemDescription&) override {}
    void Initialize(NWindows*) override {}
    void GetWorkArea(NRect& area, const NVector2DT<int>*) override { area = NRect{0, 0, 1023, 767}; }
    void SetOptions(bool, bool) override {}
    bool CreateNativeWindow(NControl*, const NString&, bool, NVector2DT<int>, NVector2DT<int>, int32_t) override {
        return false;
    }
    void DestroyNativeWindow(NControl*) override {}
    void PrepareNativeWindow(NControl*) override {}
    void SetParentWindow(NControl*, NControl*, bool) override {}
    void EmbedWindow(NControl*, void*) override {}
    void GetNativeHandle(NControl*, void*& handle) override { handle = nullptr; }
    void ReservedQuery(NControl*, bool& result) override { result = false; }
    void IsVisible(NControl*, bool& visible) override { visible = false; }
    void SetTitle(NControl*) override {}
    void SetPosition(NControl*, NVector2DT<int>) override {}
    void SetSize(NControl*, NVector2DT<int>) override {}
    void SetRect(NControl*, const NRect&) override {}
    void SetShape(NControl*, const NAlphaMask*) override {}
    void GetRect(NRect& rect, NControl*) override { rect = NRect{}; }
    void Maximize(NControl*) override {}
    void Restore(NControl*) override {}
    void Minimize(NControl*) override {}
    void IsMaximized(NControl*, bool& maximized) override { maximized = false; }
    void IsMinimized(NControl*, bool& minimized) override { minimized = false; }
    void ShowNativeWindow(NControl*) override {}
    void HideNativeWindow(NControl*) override {}
    bool Activate(NControl*) override { return true; }
    void IsForeground(NControl*& window) override { window = nullptr; }
    int32_t ProcessPendingMessages() override { return 0; }
    void RunModal(NControl*) override {}
    bool EndModal(NControl*, int32_t) override { return true; }
    void RunMessageLoop() override {}
    void Quit() override {}
    void Wake() override {}
    void DrawDragFrame(NControl*, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void Invalidate(NControl*, const NRect*, bool) override {}
    void Update(NControl*) override {}
    bool CaptureWindowBitmap(NControl*, NBitmap&) override { return false; }
    void SetMouseCapture(NControl*, bool) override {}
    void SetCursorShape(NControl*, NCursor*, int32_t) override {}
    void GetScreenCursorPos(NVector2DT<int>& position) override { position = {0, 0}; }
    void GetWindowCursorPos(NControl*, NVector2DT<int>& position) override { position = {0, 0}; }
    bool SetWindowCursorPos(NControl*, NVector2DT<int>) override { return false; }
    bool TrackMouseLeave(NControl*, bool) override { return true; }
    void GetInputState(uint8_t& state) override { state = 0; }
    void SetControlTimer(NControl*, int32_t) override {}

private:
    struct Buffer {
        std::unique_ptr<NBitmap> bitmap;
        std::unique_ptr<NDrawerToNBitmap> drawer;
    };
    std::map<NControl*, Buffer> buffers_;
};

// Client rectangles, window positions and clip rectangles of the tree, parents first, as a layout pass
// leaves them for the positions and sizes already set.
inline void Place(NControl& control) {
    control.UpdateClientRects();
    control.UpdateWindowPosition();
    control.UpdateLayout();
    for (int32_t i = 0; i < control.children.Count(); ++i) Place(*control.children[i]);
}

// The benchmarks' window of 100 controls: 9 panels in a 3 x 3 grid (256 x 190) with 10 buttons each
// (118 x 30), filling an 800 x 600 window.
inline void AddPanelsOfButtons(NControl& window) {
    window.width = 800;
    window.height = 600;
    for (int32_t p = 0; p < 9; ++p) {
        NControl* panel = new NPanel(&window, NString());
        panel->x = 4 + (p % 3) * 264;
        panel->y = 4 + (p / 3) * 198;
        panel->width = 256;
        panel->height = 190;
        for (int32_t b = 0; b < 10; ++b) {
            NControl* button = new NControl(panel, NString());
            button->controlType = NControlType::Button;
            button->x = 6 + (b % 2) * 124;
            button->y = 6 + (b / 2) * 36;
            button->width = 118;
            button->height = 30;
        }
    }
}

// Paints every visible control of the tree whole, parents before their children.
inline void PaintTree(NRenderer& renderer, NControl& control) {
    if (!control.GetFlag(NControlFlag::Visible)) return;
    renderer.PaintControl(&control, NRect{0, 0, control.ShownWidth() - 1, control.ShownHeight() - 1});
    for (int32_t i = 0; i < control.children.Count(); ++i) PaintTree(renderer, *control.children[i]);
}

}  // namespace NRendererTestSupport
