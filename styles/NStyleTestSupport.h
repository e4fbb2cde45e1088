#pragma once
// Test helpers of the styles: TGA pictures and resource libraries made in memory, XML items from text,
// and a drawer that records the calls a style makes.

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/bitmaps/NBitmapTestSupport.h"
#include "graphics/drawing/NDrawer.h"
#include "streams/resources/NResourceLibrary.h"
#include "streams/xml/NXMLItem.h"

namespace NStyleTestSupport {

inline std::string U16(uint32_t v) { return std::string{char(v), char(v >> 8)}; }
inline std::string U32(uint32_t v) { return U16(v) + U16(v >> 16); }

// An uncompressed 32-bit top-down TGA picture of w x h pixels, each pixel(x, y).
template <class Pixel>
std::string Tga(int32_t w, int32_t h, Pixel pixel) {
    std::string out{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    out += U16(uint32_t(w)) + U16(uint32_t(h));
    out += char(32);
    out += char(0x28);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const NColor c = pixel(x, y);
            out += {char(c.blue), char(c.green), char(c.red), char(c.alpha)};
        }
    return out;
}

inline std::string Deflate(const std::string& data) {
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              uLong(data.size()), 9);
    out.resize(size);
    return out;
}

struct Resource {
    std::string id;
    std::string bytes;
    bool compressed = false;
};

// A library holding the resources, loaded from the bytes of its file form.
inline std::unique_ptr<NResourceLibrary> Library(const std::vector<Resource>& resources) {
    std::string entries, data;
    for (const Resource& r : resources) {
        const std::string stored = r.compressed ? Deflate(r.bytes) : r.bytes;
        entries += "<resource id=\"" + r.id + "\" offset=\"" + std::to_string(data.size()) + "\" size=\"" +
                   std::to_string(stored.size()) + "\"" + (r.compressed ? " compressed=\"1\"" : "") + "/>";
        data += stored;
    }
    const std::string index = "<?xml version=\"1.0\"?>\n<lib><resources>" + entries + "</resources></lib>\n";
    NBitmapTestSupport::BytesStream stream(U32(0) + U32(uint32_t(index.size())) + U32(uint32_t(data.size())) + index +
                                           data);
    auto library = std::make_unique<NResourceLibrary>();
    library->Load(stream);
    return library;
}

// The root item of an XML text.
inline std::unique_ptr<NXMLItem> Xml(const std::string& text) {
    auto item = std::make_unique<NXMLItem>();
    NBitmapTestSupport::BytesStream stream("<?xml version=\"1.0\"?>\n" + text);
    EXPECT_TRUE(item->Load(stream)) << text;
    return item;
}

// Records the drawing calls of a style as text lines; blits name their bitmap by the address's
// position in a list of known bitmaps.
class RecordingDrawer : public NDrawer {
public:
    std::vector<std::string> calls;
    std::vector<const NBitmap*> bitmaps;
    NRect clip{0, 0, 999, 999};

    static std::string Text(const NRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    static std::string Text(const NColor& c) {
        return "(" + std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) + " " +
               std::to_string(c.alpha) + ")";
    }
    std::string Name(const NBitmap& b) {
        for (size_t i = 0; i < bitmaps.size(); ++i)
            if (bitmaps[i] == &b) return "bitmap" + std::to_string(i);
        return "unknown bitmap";
    }

    NRect GetClipRect() override { return clip; }
    void SetClipRect(NRect r) override {
        clip = r;
        calls.push_back("SetClipRect " + Text(r));
    }
    void BitBlt(NRect d, const NBitmap& b, NVector2DT<int>, uint8_t alpha, NColorOp op) override {
        calls.push_back("BitBlt " + Name(b) + " " + Text(d) + " a" + std::to_string(alpha) + " op" +
                        std::to_string(int(op)));
    }
    void StretchBlt(NRect d, const NBitmap& b, NRect, uint8_t alpha, NColorOp op) override {
        calls.push_back("StretchBlt " + Name(b) + " " + Text(d) + " a" + std::to_string(alpha) + " op" +
                        std::to_string(int(op)));
    }
    void PatBlt(NRect d, const NBitmap& b, NRect, uint8_t alpha, NColorOp) override {
        calls.push_back("PatBlt " + Name(b) + " " + Text(d) + " a" + std::to_string(alpha));
    }
    void StretchBltH(NRect d, const NBitmap& b, NRect, uint8_t alpha, NColorOp) override {
        calls.push_back("StretchBltH " + Name(b) + " " + Text(d) + " a" + std::to_string(alpha));
    }
    void StretchBltV(NRect d, const NBitmap& b, NRect, uint8_t alpha, NColorOp) override {
        calls.push_back("StretchBltV " + Name(b) + " " + Text(d) + " a" + std::to_string(alpha));
    }
    void DrawBitmapFitted(NRect d, const NBitmap& b, NRect, int32_t fit, uint8_t alpha, NColorOp) override {
        calls.push_back("DrawBitmapFitted " + Name(b) + " " + Text(d) + " fit" + std::to_string(fit) + " a" +
                        std::to_string(alpha));
    }
    void Rectangle(NRect r, const NColor& c, NColorOp op) override {
        calls.push_back("Rectangle " + Text(r) + " " + Text(c) + " op" + std::to_string(int(op)));
    }
    void FillRectangle(NRect r, const NColor& c, NColorOp op) override {
        calls.push_back("FillRectangle " + Text(r) + " " + Text(c) + " op" + std::to_string(int(op)));
    }
    void FillRectangleGradient(NRect r, const NColor& a, const NColor& b, int32_t direction, NColorOp) override {
        calls.push_back("FillRectangleGradient " + Text(r) + " " + Text(a) + " " + Text(b) + " d" +
                        std::to_string(direction));
    }
    void RoundRectangle(NRect r, int32_t radius, const NColor& c, NColorOp) override {
        calls.push_back("RoundRectangle " + Text(r) + " r" + std::to_string(radius) + " " + Text(c));
    }
    void FillRoundRectangle(NRect r, int32_t radius, const NColor& c, NColorOp) override {
        calls.push_back("FillRoundRectangle " + Text(r) + " r" + std::to_string(radius) + " " + Text(c));
    }
};

}  // namespace NStyleTestSupport
