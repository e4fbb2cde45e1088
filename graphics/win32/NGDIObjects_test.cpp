#include "graphics/win32/NGDIObjects.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/NException.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/bitmaps/NBitmap.h"

namespace {

std::string Utf8(const NString& s) { return reinterpret_cast<const char*>(s.ToUTF8(true)->data); }

// Runs f and returns the message and code of the NException it throws ("" and -1 when none).
template <class F>
std::pair<std::string, int32_t> Failure(F f) {
    try {
        f();
    } catch (const NException& e) {
        return {Utf8(e.Message()), e.Code()};
    }
    return {"", -1};
}

// A 32-bit system bitmap filled with colour.
void Fill(NBitmap& bitmap, NColor colour) {
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) bitmap.PixelAt(x, y) = colour;
}

DWORD GdiObjectCount() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

}  // namespace

TEST(NGDIObjects, CopiesShareOneHandleReleasedWithTheLastOfThem) {
    const DWORD before = GdiObjectCount();
    HGDIOBJ handle = nullptr;
    {
        NWin32Pen pen(1, NColor{1, 2, 3, 255}, PS_SOLID);
        handle = static_cast<HGDIOBJ>(pen.Handle());
        ASSERT_EQ(GetObjectType(handle), DWORD(OBJ_PEN));
        {
            NWin32Pen copy = pen;
            NGDIObject assigned;
            assigned = copy;
            EXPECT_EQ(pen.Record(), copy.Record());
            EXPECT_EQ(pen.Record()->references, 3);
        }
        EXPECT_EQ(pen.Record()->references, 1);
        EXPECT_EQ(GetObjectType(handle), DWORD(OBJ_PEN)) << "released while a copy held it";
    }
    EXPECT_EQ(GetObjectType(handle), 0u) << "not released";
    EXPECT_EQ(GdiObjectCount(), before);

    // The stock hollow brush is borrowed: releasing its wrapper leaves it to the system.
    HGDIOBJ hollow = nullptr;
    {
        NWin32Brush brush;
        hollow = static_cast<HGDIOBJ>(brush.Handle());
    }
    EXPECT_EQ(hollow, GetStockObject(NULL_BRUSH));
    EXPECT_EQ(GetObjectType(hollow), DWORD(OBJ_BRUSH));
}

TEST(NGDIObjects, SelectAndRestoreKeepTheDisplacedObjectInTheRecord) {
    NWin32DC dc;
    dc.CreateMemoryDC();
    NWin32Brush brush(NColor{0, 0, 255, 255});
    HGDIOBJ original = GetCurrentObject(static_cast<HDC>(dc.Handle()), OBJ_BRUSH);
    dc.SelectObject(brush);
    EXPECT_EQ(brush.Record()->secondHandle, original);
    EXPECT_EQ(GetCurrentObject(static_cast<HDC>(dc.Handle()), OBJ_BRUSH), brush.Handle());
    dc.RestoreObject(brush);
    EXPECT_EQ(GetCurrentObject(static_cast<HDC>(dc.Handle()), OBJ_BRUSH), original);
    dc.RestoreObject(brush);  // nothing left to restore
}

TEST(NGDIObjects, FailureTexts) {
    NWin32DC dc;
    dc.CreateMemoryDC();
    NWin32Pen released(1, NColor{}, PS_SOLID);
    released.Reset();
    NWin32DC none;
    const struct {
        const char* what;
        std::function<void()> call;
        std::string text;
        int32_t code;
    } rows[] = {
        {"select a released wrapper", [&] { dc.SelectObject(released); },
         "Not initialized GDI object specified to select.", 0},
        {"restore a released wrapper", [&] { dc.RestoreObject(released); },
         "Not initialized GDI object specified to select.", 0},
        {"select an empty region", [&] { dc.SelectClipRegion(NWin32Region()); },
         "Not initialized clipping region specified to select.", 0},
        {"draw without a device context", [&] { none.Rectangle(0, 0, 5, 5); }, "GDI operation error.", 768},
        {"blend without a device context",
         [&] {
             none.AlphaBlend({0, 0, 3, 3}, dc, {0, 0, 3, 3}, 255, true);
         },
         "GDI operation error.", 768},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto [text, code] = Failure(row.call);
        EXPECT_EQ(text, row.text);
        EXPECT_EQ(code, row.code);
    }
    // An empty destination is no call at all.
    EXPECT_EQ(Failure([&] { none.AlphaBlend({5, 0, 4, 3}, dc, {0, 0, 3, 3}, 255, true); }).second, -1);
    EXPECT_EQ(Failure([&] { none.AlphaBlend({0, 5, 3, 4}, dc, {0, 0, 3, 3}, 255, true); }).second, -1);
}

TEST(NGDIObjects, DeviceContextOfASystemBitmapClipsOnlyWhenNarrowed) {
    NBitmap bitmap({20, 10}, true);
    NSysBitmap& section = *bitmap.SystemBitmap();
    EXPECT_EQ(section.width, 20);
    EXPECT_EQ(section.height, 10);
    EXPECT_EQ(section.clip, (NRect{0, 0, 19, 9}));
    for (const NRect clip : {NRect{0, 0, 19, 9}, NRect{2, 3, 11, 8}}) {
        section.clip = clip;
        NWin32DC dc;
        section.GetDC(dc);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        const int has = GetClipRgn(static_cast<HDC>(dc.Handle()), region);
        if (clip.left == 0) {
            EXPECT_EQ(has, 0) << "a clip region for the whole bitmap";
        } else {
            RECT box{};
            ASSERT_EQ(has, 1);
            GetRgnBox(region, &box);
            EXPECT_EQ(box.left, 2);
            EXPECT_EQ(box.top, 3);
            EXPECT_EQ(box.right, 12);
            EXPECT_EQ(box.bottom, 9);
        }
        DeleteObject(region);
        dc.RestoreObject(section);
    }
}

// Ten by ten tiles over 25 x 25: three columns and rows, the last ones 5 pixels, each tile starting at
// the source's top-left corner.
TEST(NGDIObjects, AlphaBlendTiledCutsTheLastColumnAndRow) {
    NBitmap source({10, 10}, false);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) source.PixelAt(x, y) = NColor{uint8_t(x * 20), uint8_t(y * 20), 100, 255};
    source.CreateAlphaSystemBitmap();
    NBitmap target({30, 30}, true);
    Fill(target, NColor{1, 2, 3, 255});
    NWin32DC to, from;
    target.SystemBitmap()->GetDC(to);
    source.AlphaSystemBitmap()->GetDC(from);
    to.AlphaBlendTiled({2, 1, 26, 25}, from, {0, 0, 9, 9}, 255, true);
    GdiFlush();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const NColor p = target.PixelAt(x, y);
            if (x < 2 || x > 26 || y < 1 || y > 25) {
                EXPECT_EQ(p.Word(), (NColor{1, 2, 3, 255}.Word())) << x << "," << y;
                continue;
            }
            const NColor s = source.PixelAt((x - 2) % 10, (y - 1) % 10);
            // The snapshot premultiplies with >> 8.
            EXPECT_EQ(p.blue, (s.blue * 255) >> 8) << x << "," << y;
            EXPECT_EQ(p.green, (s.green * 255) >> 8) << x << "," << y;
        }
    to.RestoreObject(*target.SystemBitmap());
    from.RestoreObject(*source.AlphaSystemBitmap());
}

TEST(NGDIObjects, RegionFromAlphaMask) {
    NAlphaMask mask;
    mask.SetSize(40, 30);
    const auto regionOf = [&](uint8_t threshold) {
        NWin32Region region;
        NWin32Region::FromAlphaMask(mask, region, threshold);
        return region;
    };
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) mask.Set(x, y, 99);
    RECT box{};
    EXPECT_EQ(GetRgnBox(static_cast<HRGN>(regionOf(100).Handle()), &box), NULLREGION);

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) mask.Set(x, y, 100);
    EXPECT_EQ(GetRgnBox(static_cast<HRGN>(regionOf(100).Handle()), &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 40);
    EXPECT_EQ(box.bottom, 30);

    // A disc of radius 12 about (20, 15), sampled at every pixel.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            mask.Set(x, y, (x - 20) * (x - 20) + (y - 15) * (y - 15) <= 144 ? 200 : uint8_t(x));
    const NWin32Region disc = regionOf(100);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ(PtInRegion(static_cast<HRGN>(disc.Handle()), x, y) != 0, mask.Get(x, y) >= 100) << x << "," << y;
}

TEST(NGDIObjects, CursorPixelsAtTheThresholdAreOpaque) {
    NBitmap picture({4, 2}, false);
    const uint8_t alphas[] = {0, 99, 100, 255};
    for (int x = 0; x < 4; ++x) {
        picture.PixelAt(x, 0) = NColor{10, 20, 30, alphas[x]};
        picture.PixelAt(x, 1) = NColor{10, 20, 30, 255};
    }
    NWin32Cursor cursor(picture, 1, 0, 100);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(static_cast<HICON>(cursor.Handle()), &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 1u);
    NBitmap mask;
    const NSysBitmap maskBitmap(info.hbmMask, true);
    const NSysBitmap colourBitmap(info.hbmColor, true);
    ASSERT_TRUE(mask.LoadFromSysBitmap(maskBitmap));
    const bool transparent[] = {true, true, false, false};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(mask.PixelAt(x, 0).red != 0, transparent[x]) << x;
        EXPECT_EQ(mask.PixelAt(x, 1).red, 0) << x;
    }
}

// Under Wine the screen is the X display's: run with xvfb-run when there is none.
TEST(NGDIObjects, DragFrameDrawnTwiceLeavesTheScreenAsItWas) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    const auto capture = [&] {
        NBitmap picture({60, 50}, true);
        NWin32DC dc;
        picture.SystemBitmap()->GetDC(dc);
        ::BitBlt(static_cast<HDC>(dc.Handle()), 0, 0, 60, 50, screen, 0, 0, SRCCOPY);
        dc.RestoreObject(*picture.SystemBitmap());
        GdiFlush();
        std::vector<uint32_t> words;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 60; ++x) words.push_back(picture.PixelAt(x, y).Word() & 0xFFFFFFu);
        return words;
    };
    const std::vector<uint32_t> before = capture();
    DrawDragFrame(nullptr, 5, 6, 40, 30, 0);
    const std::vector<uint32_t> framed = capture();
    DrawDragFrame(nullptr, 5, 6, 40, 30, 0);
    EXPECT_NE(framed, before) << "no frame drawn";
    EXPECT_EQ(capture(), before);
    ReleaseDC(nullptr, screen);
}
