#include "graphics/win32/NGDIObjects.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "core/NException.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/bitmaps/NBitmap.h"

namespace {

[[noreturn]] void ThrowGDI(const char* text, int32_t code = NException::General) {
    NThrowFailure(code, TranslateText(text));
}

[[noreturn]] void ThrowOperationError() { ThrowGDI("GDI operation error.", NException::DrawingFailure); }

void Check(BOOL done) {
    if (!done) ThrowOperationError();
}

COLORREF ColorOf(const NColor& c) noexcept { return COLORREF(c.red | c.green << 8 | c.blue << 16); }

HDC DCOf(const NGDIPreObject& dc) noexcept { return static_cast<HDC>(dc.Handle()); }

// GDI takes points as POINT arrays.
std::vector<POINT> PointsOf(const NVector2DT<int>* points, int32_t count) {
    std::vector<POINT> out(size_t(std::max(count, 0)));
    for (size_t i = 0; i < out.size(); ++i) out[i] = POINT{points[i].x, points[i].y};
    return out;
}

}  // namespace

// ---- Shared handle records --------------------------------------------------------------------

NGDIPreObject::NGDIPreObject(const NGDIPreObject& other) noexcept : NObject(other), record_(other.record_) {
    if (record_ != nullptr) ++record_->references;
}

NGDIPreObject& NGDIPreObject::operator=(const NGDIPreObject& other) noexcept {
    if (other.record_ == record_) return *this;
    Reset();
    record_ = other.record_;
    if (record_ != nullptr) ++record_->references;
    return *this;
}

void NGDIPreObject::Reset() noexcept {
    NGDIHandleRecord* record = record_;
    record_ = nullptr;
    if (record == nullptr || --record->references > 0) return;
    if (record->handle != nullptr && record->owned != 0) ReleaseHandle(*record);
    delete record;
}

void NGDIPreObject::Adopt(NGDIHandle handle, bool owned) {
    Reset();
    record_ = new NGDIHandleRecord{handle, nullptr, owned ? 1 : 0, 0, nullptr, 1};
}

NGDIObject::~NGDIObject() { Reset(); }

void NGDIObject::ReleaseHandle(NGDIHandleRecord& record) noexcept {
    DeleteObject(static_cast<HGDIOBJ>(record.handle));
    record.handle = nullptr;
}

// ---- Pens, brushes, regions --------------------------------------------------------------------

NWin32Pen::NWin32Pen(int32_t width, const NColor& colour, int32_t style) {
    HPEN pen = CreatePen(style, width, ColorOf(colour));
    if (pen == nullptr) ThrowGDI("Could not create system pen.");
    Adopt(pen, true);
}

NWin32Brush::NWin32Brush() {
    HGDIOBJ brush = GetStockObject(NULL_BRUSH);
    if (brush == nullptr) ThrowGDI("Could not create hollow brush.");
    Adopt(brush, false);
}

NWin32Brush::NWin32Brush(const NColor& colour) {
    HBRUSH brush = CreateSolidBrush(ColorOf(colour));
    if (brush == nullptr) ThrowGDI("Could not create solid brush.");
    Adopt(brush, true);
}

NWin32Region::NWin32Region(int32_t left, int32_t top, int32_t right, int32_t bottom, bool rectangular) {
    HRGN region = rectangular ? CreateRectRgn(left, top, right + 1, bottom + 1)
                              : CreateEllipticRgn(left, top, right + 1, bottom + 1);
    if (region == nullptr) ThrowGDI("Could not create rectangular region.");
    Adopt(region, true);
}

void NWin32Region::FromAlphaMask(const NAlphaMask& mask, NWin32Region& region, uint8_t threshold) {
    // The whole mask, then every pixel below the threshold taken out, row by row, one square at a time.
    HRGN made = CreateRectRgn(0, 0, mask.Width(), mask.Height());
    if (made == nullptr) ThrowGDI("Could not create rectangular region.");
    region.Adopt(made, true);
    for (int32_t y = 0; y < mask.Height(); ++y) {
        for (int32_t x = 0; x < mask.Width(); ++x) {
            if (mask.Get(x, y) >= threshold) continue;
            HRGN square = CreateRectRgn(x, y, x + 1, y + 1);
            if (square == nullptr) ThrowGDI("Could not create rectangular region.");
            CombineRgn(made, made, square, RGN_XOR);
            DeleteObject(square);
        }
    }
}

// ---- System bitmaps ----------------------------------------------------------------------------

NSysBitmap::NSysBitmap(NGDIHandle bitmap, bool owned) {
    Adopt(bitmap, owned);
    BITMAP description{};
    if (bitmap != nullptr && GetObjectW(static_cast<HGDIOBJ>(bitmap), sizeof(description), &description) != 0) {
        width = description.bmWidth;
        height = description.bmHeight;
    }
    clip = NRect{0, 0, width - 1, height - 1};
}

void NSysBitmap::GetDC(NWin32DC& dc) {
    dc.CreateMemoryDC();
    dc.SelectObject(*this);
    if (clip.left != 0 || clip.top != 0 || clip.right != width - 1 || clip.bottom != height - 1)
        dc.SelectClipRegion(NWin32Region(clip.left, clip.top, clip.right, clip.bottom, true));
}

// ---- Device contexts ---------------------------------------------------------------------------

NWin32DC::~NWin32DC() { Reset(); }

void NWin32DC::ReleaseHandle(NGDIHandleRecord& record) noexcept {
    if (record.kind == 1)
        ReleaseDC(static_cast<HWND>(record.window), static_cast<HDC>(record.handle));
    else
        DeleteDC(static_cast<HDC>(record.handle));
    record.handle = nullptr;
}

void NWin32DC::CreateMemoryDC() {
    Reset();
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) ThrowGDI("Could not create device context compatible with desktop.");
    Adopt(dc, true);
}

void NWin32DC::CreateCompatibleMemoryDC(const NWin32DC& other) {
    HDC dc = CreateCompatibleDC(DCOf(other));
    if (dc == nullptr) ThrowGDI("Could not close a device context.");
    Adopt(dc, true);
}

void NWin32DC::AttachWindowDC(NGDIHandle window) {
    Reset();
    HDC dc = ::GetDC(static_cast<HWND>(window));
    if (dc == nullptr) ThrowGDI("Could create device context for a window.");
    Adopt(dc, true);
    record_->kind = 1;
    record_->window = window;
}

void NWin32DC::SelectObject(NGDIObject& object) {
    if (object.Record() == nullptr || object.Handle() == nullptr)
        ThrowGDI("Not initialized GDI object specified to select.");
    SetLastError(0);
    HGDIOBJ previous = ::SelectObject(DCOf(*this), static_cast<HGDIOBJ>(object.Handle()));
    // The last error tells a failed selection; a null or error answer is one too, as GDI does not always set
    // the error: taken for a success, it would have RestoreObject select back a handle nothing displaced.
    if (GetLastError() != 0 || previous == nullptr || previous == HGDI_ERROR) ThrowOperationError();
    object.Record()->secondHandle = previous;
}

void NWin32DC::RestoreObject(NGDIObject& object) {
    if (object.Record() == nullptr) ThrowGDI("Not initialized GDI object specified to select.");
    NGDIHandle previous = object.Record()->secondHandle;
    if (previous == nullptr) return;
    ::SelectObject(DCOf(*this), static_cast<HGDIOBJ>(previous));
    object.Record()->secondHandle = nullptr;
}

void NWin32DC::SelectClipRegion(const NWin32Region& region) {
    if (region.Record() == nullptr || region.Handle() == nullptr)
        ThrowGDI("Not initialized clipping region specified to select.");
    if (SelectClipRgn(DCOf(*this), static_cast<HRGN>(region.Handle())) == ERROR) ThrowOperationError();
}

void NWin32DC::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Check(::Rectangle(DCOf(*this), left, top, right + 1, bottom + 1));
}

void NWin32DC::DrawFocusRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const RECT r{left, top, right + 1, bottom + 1};
    Check(::DrawFocusRect(DCOf(*this), &r));
}

void NWin32DC::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth,
                         int32_t cornerHeight) {
    Check(::RoundRect(DCOf(*this), left, top, right + 1, bottom + 1, cornerWidth, cornerHeight));
}

void NWin32DC::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Check(::Ellipse(DCOf(*this), left, top, right + 1, bottom + 1));
}

void NWin32DC::Polygon(const NVector2DT<int>* points, int32_t count) {
    const std::vector<POINT> p = PointsOf(points, count);
    Check(::Polygon(DCOf(*this), p.data(), count));
}

void NWin32DC::PolyLine(const NVector2DT<int>* points, int32_t count) {
    const std::vector<POINT> p = PointsOf(points, count);
    Check(::Polyline(DCOf(*this), p.data(), count));
}

void NWin32DC::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const NWin32DC& source, int32_t sourceX,
                      int32_t sourceY, uint32_t rasterOperation) {
    Check(::BitBlt(DCOf(*this), x, y, width, height, DCOf(source), sourceX, sourceY, rasterOperation));
}

void NWin32DC::StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const NWin32DC& source, int32_t sourceX,
                          int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rasterOperation) {
    Check(::StretchBlt(DCOf(*this), x, y, width, height, DCOf(source), sourceX, sourceY, sourceWidth, sourceHeight,
                       rasterOperation));
}

void NWin32DC::AlphaBlend(const NRect& dest, const NWin32DC& source, const NRect& sourceRect, uint8_t constantAlpha,
                          bool perPixelAlpha) {
    if (dest.IsEmpty()) return;
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, BYTE(perPixelAlpha ? AC_SRC_ALPHA : 0)};
    Check(::AlphaBlend(DCOf(*this), dest.left, dest.top, int(dest.Width()), int(dest.Height()), DCOf(source),
                       sourceRect.left, sourceRect.top, int(sourceRect.right - sourceRect.left + 1),
                       int(sourceRect.bottom - sourceRect.top + 1), blend));
}

void NWin32DC::AlphaBlendTiled(const NRect& dest, const NWin32DC& source, const NRect& sourceRect,
                               uint8_t constantAlpha, bool perPixelAlpha) {
    // An empty source would step by nothing and never leave the loop.
    if (dest.IsEmpty() || sourceRect.IsEmpty()) return;
    const int64_t tileWidth = sourceRect.Width(), tileHeight = sourceRect.Height();
    for (int64_t y = dest.top; y <= dest.bottom; y += tileHeight) {
        const int64_t bottom = std::min<int64_t>(y + tileHeight - 1, dest.bottom);
        for (int64_t x = dest.left; x <= dest.right; x += tileWidth) {
            const int64_t right = std::min<int64_t>(x + tileWidth - 1, dest.right);
            const NRect tile{int32_t(x), int32_t(y), int32_t(right), int32_t(bottom)};
            const NRect part{sourceRect.left, sourceRect.top, int32_t(sourceRect.left + (right - x)),
                             int32_t(sourceRect.top + (bottom - y))};
            AlphaBlend(tile, source, part, constantAlpha, perPixelAlpha);
        }
    }
}

// ---- Cursors and the drag frame ----------------------------------------------------------------

NWin32Cursor::NWin32Cursor(const NBitmap& picture, int16_t hotSpotX, int16_t hotSpotY, uint8_t alphaThreshold) {
    const int32_t width = picture.Width(), height = picture.Height();
    HDC screen = ::GetDC(nullptr);
    HBITMAP mask = nullptr, colour = nullptr;
    if (screen != nullptr && width > 0 && height > 0 && picture.Pixels() != nullptr) {
        HDC maskDC = CreateCompatibleDC(screen);
        HDC colourDC = CreateCompatibleDC(screen);
        mask = CreateCompatibleBitmap(screen, width, height);
        colour = CreateCompatibleBitmap(screen, width, height);
        if (maskDC != nullptr && colourDC != nullptr && mask != nullptr && colour != nullptr) {
            HGDIOBJ oldMask = ::SelectObject(maskDC, mask);
            HGDIOBJ oldColour = ::SelectObject(colourDC, colour);
            for (int32_t x = 0; x < width; ++x) {
                for (int32_t y = 0; y < height; ++y) {
                    const NColor& p = picture.PixelAt(x, y);
                    const bool transparent = p.alpha < alphaThreshold;
                    SetPixel(maskDC, x, y, transparent ? RGB(255, 255, 255) : RGB(0, 0, 0));
                    SetPixel(colourDC, x, y, transparent ? RGB(0, 0, 0) : ColorOf(p));
                }
            }
            ::SelectObject(maskDC, oldMask);
            ::SelectObject(colourDC, oldColour);
            ICONINFO info{};
            info.fIcon = FALSE;
            info.xHotspot = DWORD(uint16_t(hotSpotX));
            info.yHotspot = DWORD(uint16_t(hotSpotY));
            info.hbmMask = mask;
            info.hbmColor = colour;
            cursor_ = CreateIconIndirect(&info);
        }
        if (maskDC != nullptr) DeleteDC(maskDC);
        if (colourDC != nullptr) DeleteDC(colourDC);
    }
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    if (mask != nullptr) DeleteObject(mask);
    if (colour != nullptr) DeleteObject(colour);
    if (cursor_ == nullptr) ThrowGDI("Could not create system cursor.");
}

NWin32Cursor::~NWin32Cursor() {
    if (cursor_ != nullptr) DestroyCursor(static_cast<HCURSOR>(cursor_));
}

void DrawDragFrame(NGDIHandle /*window*/, int32_t x, int32_t y, int32_t width, int32_t height, int32_t /*flag*/) {
    // On the screen, not the window: the frame shows where the window would go, outside it too.
    NWin32DC screen;
    screen.AttachWindowDC(nullptr);
    for (int32_t i = 0; i < 4; ++i) screen.DrawFocusRect(x + i, y + i, x + width - i, y + height - i);
}
