#pragma once
// Fixtures and views for the image tests: the files of graphics/tests/data (made by make_fixtures.py
// there) and the pixels of a bitmap as red, green, blue, alpha bytes, whatever its form.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "graphics/bitmaps/NBitmap.h"
#include "core/files/NSourceFixtureTestSupport.h"
#include "streams/NMemoryStream.h"

namespace NBitmapTestSupport {

// The bytes of graphics/tests/data/<name>.
inline std::string Fixture(const std::string& name) { return NSourceFixture::Read("graphics/tests/data/" + name); }

// A memory stream holding a copy of bytes.
class BytesStream : public NMemoryStream {
public:
    explicit BytesStream(const std::string& bytes) {
        Write(bytes.data(), int32_t(bytes.size()));
        Seek(0, FromStart);
    }
};

// The bitmap's pixels as R, G, B, A bytes, rows from the top (indexed form through its palette).
inline std::string Rgba(const NBitmap& bitmap) {
    std::string out;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const NColor c = bitmap.IsIndexed() ? bitmap.Palette()[bitmap.IndexAt(x, y)] : bitmap.PixelAt(x, y);
            out += char(c.red);
            out += char(c.green);
            out += char(c.blue);
            out += char(c.alpha);
        }
    }
    return out;
}

}  // namespace NBitmapTestSupport
