// A full repaint of an 800 x 600 desktop window of 100 controls (9 panels of 10 buttons, the tests' flat
// style): the window's whole client area invalidated and updated, so that its window procedure paints every
// control through the style's renderer into the back buffer and copies it to the screen. Figures are
// frames/s of wall-clock time (part of the copy is the X server's work, in another process). Windows builds
// only; under Wine the screen is Wine's GDI on an X server, not Windows.
//
// The peer is a lower bound, labelled so: GDI filling the same rectangles with the same colours into a DIB
// section of the window's size and copying that to the same window. It keeps no bitmap per control and has
// no control tree, so it does a fraction of the work of a repaint.
//
// Built by a Windows build with -DQD_BENCH=ON and run inside an X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/wine-run.sh build-mingw/bench/NWindowRepaint_bench.exe

#include <windows.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindows.h"
#include "gui/win32/NWindowSystemMSWindows.h"

namespace {

constexpr int32_t windowWidth = 800;
constexpr int32_t windowHeight = 600;
constexpr const char* gdiLabel = "Wine's GDI, not Windows; lower bound: fills the same rectangles, no control bitmaps";

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The window on the screen, 9 panels in a 3 x 3 grid and 10 buttons in each, painted once.
struct Scene {
    Scene() {
        system = new NWindowSystemMSWindows;
        style = new NTestStyle;
        root = std::make_unique<NWindows>(nullptr, style, system);
        NWindows::SetRoot(root.get());
        window = NGuiTestSupport::MakeWindow(NString(u"window"), 40, 40, windowWidth, windowHeight);
        for (int32_t p = 0; p < 9; ++p) {
            auto* panel = NGuiTestSupport::AddChild<NPanel>(window.get(), NString(), 4 + (p % 3) * 264,
                                                            4 + (p / 3) * 198, 256, 190);
            for (int32_t b = 0; b < 10; ++b) {
                auto* button =
                    NGuiTestSupport::AddChild(panel, NString(), 6 + (b % 2) * 124, 6 + (b / 2) * 36, 118, 30);
                button->controlType = NControlType::Button;
            }
        }
        window->Show(nullptr);
        void* native = nullptr;
        system->GetNativeHandle(window.get(), native);
        handle = static_cast<HWND>(native);
        for (int32_t i = 0; i < 20; ++i) {
            Pump();
            Sleep(5);
        }
    }
    ~Scene() {
        window.reset();
        NWindows::SetRoot(nullptr);
        Pump();
    }
    // The rectangles (window coordinates) and colours the style fills, in painting order.
    void Fills(std::vector<RECT>& rects, std::vector<NColor>& colours, NControl& control) {
        rects.push_back(
            RECT{control.windowX, control.windowY, control.windowX + control.width, control.windowY + control.height});
        colours.push_back(NTestStyle::FlatColor(control.controlType, control.GetVisualState()));
        for (int32_t i = 0; i < control.children.Count(); ++i) Fills(rects, colours, *control.children[i]);
    }

    NWindowSystemMSWindows* system;  // owned by the root
    NTestStyle* style;               // owned by the root
    std::unique_ptr<NWindows> root;
    std::unique_ptr<NWindow> window;
    HWND handle = nullptr;
};

void CountFrames(benchmark::State& state) {
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WindowRepaint_Ours(benchmark::State& state) {
    Scene scene;
    if (scene.handle == nullptr) {
        state.SkipWithError("not run: no native window");
        return;
    }
    for (auto _ : state) {
        InvalidateRect(scene.handle, nullptr, FALSE);
        UpdateWindow(scene.handle);
    }
    GdiFlush();
    CountFrames(state);
    state.SetLabel("Wine's GDI, not Windows");
}
BENCHMARK(BM_WindowRepaint_Ours)->UseRealTime();

void BM_WindowRepaint_Gdi(benchmark::State& state) {
    Scene scene;
    if (scene.handle == nullptr) {
        state.SkipWithError("not run: no native window");
        return;
    }
    std::vector<RECT> rects;
    std::vector<NColor> colours;
    scene.Fills(rects, colours, *scene.window);
    std::vector<HBRUSH> brushes;
    for (const NColor& c : colours) brushes.push_back(CreateSolidBrush(RGB(c.red, c.green, c.blue)));
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = windowWidth;
    info.bmiHeader.biHeight = -windowHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC screen = GetDC(scene.handle);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, section);
    for (auto _ : state) {
        for (size_t i = 0; i < rects.size(); ++i) FillRect(memory, &rects[i], brushes[i]);
        BitBlt(screen, 0, 0, windowWidth, windowHeight, memory, 0, 0, SRCCOPY);
    }
    GdiFlush();
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(scene.handle, screen);
    DeleteObject(section);
    for (HBRUSH brush : brushes) DeleteObject(brush);
    CountFrames(state);
    state.SetLabel(gdiLabel);
}
BENCHMARK(BM_WindowRepaint_Gdi)->UseRealTime();

}  // namespace
