#include "graphics/bitmaps/NBitmap.h"

#include <gtest/gtest.h>

#include <string>

#include "core/NException.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/bitmaps/NBitmapTestSupport.h"
#include "graphics/raster/NRasterBitmapTestSupport.h"

using NBitmapTestSupport::Rgba;

namespace {

void Fill(NBitmap& bitmap, uint32_t seed) {
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            bitmap.PixelAt(x, y) =
                NColor::FromWord(seed * 0x9E3779B9u + uint32_t(x) * 0x01000193u + uint32_t(y) * 977u);
        }
    }
}

std::unique_ptr<NBitmap> Indexed(NVector2DT<int> size) {
    NColor palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = NColor{uint8_t(i), uint8_t(i / 2), uint8_t(255 - i), uint8_t(i * 3)};
    auto bitmap = std::make_unique<NBitmap>();
    bitmap->ResizeIndexed(size, palette);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) bitmap->IndexAt(x, y) = uint8_t((x + y * size.x) * 11);
    return bitmap;
}

TEST(NBitmap, ResizeGivesTheWholeImageAsClipAndNonPositiveSizesLeaveItEmpty) {
    NBitmap bitmap({5, 3}, false);
    EXPECT_EQ(bitmap.Size(), (NVector2DT<int>{5, 3}));
    EXPECT_EQ(bitmap.ClipRect(), (NRect{0, 0, 4, 2}));
    EXPECT_FALSE(bitmap.IsIndexed());
    for (NVector2DT<int> size : {NVector2DT<int>{0, 5}, NVector2DT<int>{-1, 5}, NVector2DT<int>{5, 0}}) {
        bitmap.Resize(size, true);
        EXPECT_EQ(bitmap.Width(), 0);
        EXPECT_EQ(bitmap.Height(), 0);
        EXPECT_EQ(bitmap.Pixels(), nullptr);
        EXPECT_EQ(bitmap.ClipRect(), (NRect{0, 0, -1, -1}));
    }
}

// The palette an indexed bitmap hands the system is lent, not copied: the block holds the caller's own 1024
// bytes, and releasing the block leaves them where they are (a freed stack array would stop the sanitizer).
TEST(NBitmap, APaletteBufferBorrowsTheCallersEntries) {
    NColor palette[NBitmap::PaletteSize];
    for (int i = 0; i < NBitmap::PaletteSize; ++i) palette[i] = NColor{uint8_t(i), uint8_t(~i), uint8_t(i / 3), 0};
    NDataBlockHolder buffer = MakePaletteBuffer(palette);
    ASSERT_NE(buffer.Get(), nullptr);
    EXPECT_EQ(buffer->references.load(), 1);
    EXPECT_EQ(buffer->data, reinterpret_cast<uint8_t*>(palette));
    EXPECT_EQ(buffer->size, 1024);
    EXPECT_NE(buffer->flags & NDataBlock::Borrowed, 0);
    buffer = NDataBlockHolder();
    EXPECT_EQ(palette[200].Word(), (NColor{200, uint8_t(~200), 66, 0}).Word());
}

TEST(NBitmap, ResizeToTheSameSizeKeepsAPlainBitmapButRemakesAnIndexedOne) {
    NBitmap bitmap({4, 4}, false);
    Fill(bitmap, 1);
    bitmap.SetClipRect(NRect{1, 1, 2, 2});
    const std::string before = Rgba(bitmap);
    bitmap.Resize({4, 4}, true);
    EXPECT_EQ(Rgba(bitmap), before);
    EXPECT_EQ(bitmap.ClipRect(), (NRect{1, 1, 2, 2})) << "nothing happens at all";

    auto indexed = Indexed({4, 4});
    indexed->Resize({4, 4}, false);
    EXPECT_FALSE(indexed->IsIndexed());
    EXPECT_NE(indexed->Pixels(), nullptr);
    EXPECT_EQ(indexed->ClipRect(), (NRect{0, 0, 3, 3}));
}

TEST(NBitmap, SizesBeyondA32BitByteCountAreRefused) {
    NBitmap bitmap;
    try {
        bitmap.Resize({46341, 46341}, false);
        FAIL() << "resized";
    } catch (const NException&) {
    }
    EXPECT_EQ(bitmap.Width(), 0);
    NColor palette[256] = {};
    EXPECT_THROW(bitmap.ResizeIndexed({65536, 65536}, palette), NException);
}

TEST(NBitmap, FreeReleasesEverything) {
    auto bitmap = Indexed({3, 2});
    bitmap->Free();
    EXPECT_EQ(bitmap->Width(), 0);
    EXPECT_FALSE(bitmap->IsIndexed());
    EXPECT_EQ(bitmap->Palette(), nullptr);
    EXPECT_EQ(bitmap->IndexData(), nullptr);
    EXPECT_EQ(bitmap->ClipRect(), NRect{});
}

TEST(NBitmap, CopiesOwnTheirPixelsPaletteAndIndices) {
    for (bool indexed : {false, true}) {
        auto source = indexed ? Indexed({7, 3}) : std::make_unique<NBitmap>(NVector2DT<int>{7, 3}, false);
        if (!indexed) Fill(*source, 2);
        source->SetClipRect(NRect{1, 1, 1, 1});
        const std::string pixels = Rgba(*source);
        NBitmap copy({2, 2}, false);
        copy.CopyFrom(*source);
        source->Free();
        EXPECT_EQ(copy.IsIndexed(), indexed);
        EXPECT_EQ(copy.Size(), (NVector2DT<int>{7, 3}));
        EXPECT_EQ(copy.ClipRect(), (NRect{0, 0, 6, 2}));
        EXPECT_EQ(Rgba(copy), pixels);
    }
}

TEST(NBitmap, FlipVerticalReversesTheRows) {
    for (int height : {1, 2, 5}) {
        NBitmap bitmap({3, height}, false);
        Fill(bitmap, 3);
        NBitmap original;
        original.CopyFrom(bitmap);
        bitmap.FlipVertical();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < 3; ++x) EXPECT_EQ(bitmap.PixelAt(x, y), original.PixelAt(x, height - 1 - y));
        }
    }
    auto indexed = Indexed({3, 3});
    indexed->FlipVertical();
    EXPECT_EQ(indexed->IndexAt(0, 0), uint8_t(6 * 11));
    EXPECT_EQ(indexed->IndexAt(2, 2), uint8_t(2 * 11));
}

TEST(NBitmap, ToAlphaMaskTakesEachPixelsAlpha) {
    NBitmap bitmap({17, 3}, false);
    Fill(bitmap, 4);
    NAlphaMask mask;
    bitmap.ToAlphaMask(mask);
    ASSERT_EQ(mask.Width(), 17);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 17; ++x) EXPECT_EQ(mask.Get(x, y), bitmap.PixelAt(x, y).alpha);
    }
    auto indexed = Indexed({4, 2});
    indexed->ToAlphaMask(mask);
    EXPECT_EQ(mask.Get(3, 1), indexed->Palette()[uint8_t(7 * 11)].alpha);
}

// The area CopyRect should copy, found pixel by pixel: every destination pixel inside the clip
// rectangle whose source pixel lies inside the source.
TEST(NBitmap, CopyRectCopiesExactlyThePixelsInsideClipAndSource) {
    struct Case {
        NRect destination;
        NVector2DT<int> from;
        NRect clip;
        NRect copied;
    };
    const Case cases[] = {
        {{2, 1, 5, 3}, {0, 0}, {0, 0, 9, 7}, {2, 1, 5, 3}},
        {{2, 1, 5, 3}, {-2, -1}, {0, 0, 9, 7}, {4, 2, 5, 3}},  // a negative source point shifts right and down
        {{0, 0, 9, 7}, {3, 2}, {0, 0, 9, 7}, {0, 0, 2, 2}},    // the source (6 x 5) ends first
        {{-3, -2, 4, 4}, {0, 0}, {1, 1, 8, 6}, {1, 1, 2, 2}},  // cut by the clip, the source point moves
        {{5, 5, 4, 6}, {0, 0}, {0, 0, 9, 7}, {5, 5, 4, 6}},    // empty from the start
        {{0, 0, 3, 3}, {6, 0}, {0, 0, 9, 7}, {0, 0, -1, 3}},   // the source point beyond the source
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0}, {0, 0, 9, 7}, {0, 0, -1, -1}},  // extreme values
    };
    for (const Case& c : cases) {
        NBitmap source({6, 5}, false);
        Fill(source, 5);
        NBitmap target({10, 8}, false);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) target.PixelAt(x, y) = NColor{1, 2, 3, 4};
        target.SetClipRect(c.clip);
        NRect r = c.destination;
        target.CopyRect(r, source, c.from);
        if (c.copied.IsEmpty()) {
            EXPECT_TRUE(r.IsEmpty());
        } else {
            EXPECT_EQ(r, c.copied);
        }
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 10; ++x) {
                const int64_t sx = int64_t(c.from.x) + x - c.destination.left;
                const int64_t sy = int64_t(c.from.y) + y - c.destination.top;
                const bool inside =
                    c.destination.Contains(x, y) && c.clip.Contains(x, y) && sx >= 0 && sx < 6 && sy >= 0 && sy < 5;
                const NColor expected = inside ? source.PixelAt(int(sx), int(sy)) : NColor{1, 2, 3, 4};
                EXPECT_EQ(target.PixelAt(x, y), expected) << x << "," << y;
            }
        }
    }
}

// An object that counts its deletions.
struct Counted : NObject {
    explicit Counted(int& deleted) : deleted_(deleted) {}
    ~Counted() override { ++deleted_; }
    int& deleted_;
};

// ScaleTo against the reference stretch: the whole image mapped corner to corner, Copy at full
// opacity, into a new image whose clip rectangle is the whole image.
TEST(NBitmap, ScaleToResamplesTheWholeImage) {
    using namespace NRasterTestSupport;
    struct Case {
        NVector2DT<int> from, to;
    };
    const Case cases[] = {{{2, 2}, {5, 3}}, {{7, 5}, {3, 9}}, {{1, 4}, {6, 1}}, {{6, 6}, {6, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.x) + "x" + std::to_string(c.from.y) + " to " + std::to_string(c.to.x) + "x" +
                     std::to_string(c.to.y));
        RefImage source = Blank(c.from.x, c.from.y);
        source.pixels = RandomPixels(source.pixels.size(), 7);
        NBitmap bitmap(c.from, false);
        NRasterBitmapTestSupport::Load(bitmap, source);
        bitmap.SetClipRect({0, 0, 0, 0});
        bitmap.ScaleTo(c.to);
        RefImage want = Blank(c.to.x, c.to.y);
        RefStretch(want, 3, {0, 0, c.to.x - 1, c.to.y - 1}, source, {true, 0.0f, float(c.from.x - 1)},
                   {true, 0.0f, float(c.from.y - 1)}, 255);
        EXPECT_TRUE(NRasterBitmapTestSupport::Same(bitmap, want));
        EXPECT_EQ(bitmap.ClipRect(), (NRect{0, 0, c.to.x - 1, c.to.y - 1}));
    }
}

TEST(NBitmap, ScaleToEdgeCases) {
    // The same size changes nothing, not even the clip rectangle; 0 x 0 makes a plain copy of the
    // image, whose clip rectangle is the whole image again.
    struct Case {
        NVector2DT<int> size;
        NRect clip;
    };
    for (const Case& c : {Case{{4, 3}, {1, 1, 2, 2}}, Case{{0, 0}, {0, 0, 3, 2}}}) {
        NBitmap bitmap({4, 3}, false);
        Fill(bitmap, 5);
        bitmap.SetClipRect({1, 1, 2, 2});
        bitmap.ScaleTo(c.size);
        NBitmap same({4, 3}, false);
        Fill(same, 5);
        EXPECT_EQ(bitmap.Size(), (NVector2DT<int>{4, 3}));
        EXPECT_EQ(bitmap.ClipRect(), c.clip);
        for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(bitmap.Pixels()[i].Word(), same.Pixels()[i].Word());
    }
    // A size with a side of 0 or below leaves the bitmap empty.
    for (NVector2DT<int> size : {NVector2DT<int>{0, 5}, NVector2DT<int>{-3, 2}}) {
        NBitmap bitmap({4, 3}, false);
        bitmap.ScaleTo(size);
        EXPECT_TRUE(bitmap.IsEmpty());
        EXPECT_EQ(bitmap.Pixels(), nullptr);
    }
    // An empty or indexed image, which the stretch cannot read, gives transparent black, never
    // whatever the new memory held.
    NBitmap empty;
    std::unique_ptr<NBitmap> indexed = Indexed({3, 3});
    for (NBitmap* bitmap : {&empty, indexed.get()}) {
        bitmap->ScaleTo({5, 4});
        ASSERT_EQ(bitmap->Size(), (NVector2DT<int>{5, 4}));
        EXPECT_FALSE(bitmap->IsIndexed());
        for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(bitmap->Pixels()[i].Word(), 0u);
    }
}

TEST(NBitmap, CachedObjectsLiveInEightSlotsAndOwnedOnesDieWithTheImage) {
    int deleted = 0;
    Counted notOwned(deleted);
    {
        NBitmap bitmap;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(bitmap.CachedSlot(i).key, -1);
        EXPECT_TRUE(bitmap.AttachCachedObject(100, &notOwned, false));
        for (int key = 1; key < 8; ++key) EXPECT_TRUE(bitmap.AttachCachedObject(key, new Counted(deleted), true));
        EXPECT_FALSE(bitmap.AttachCachedObject(9, new Counted(deleted), true)) << "all eight in use";
        EXPECT_EQ(deleted, 1) << "an owned object without a slot is deleted at once";
        EXPECT_TRUE(bitmap.AttachCachedObject(3, new Counted(deleted), true)) << "a key already held is replaced";
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(bitmap.FindCachedObject(100)->Payload(), &notOwned);
        EXPECT_TRUE(bitmap.ReleaseCachedObject(5));
        EXPECT_EQ(deleted, 3);
        EXPECT_EQ(bitmap.FindCachedObject(5), nullptr);
        EXPECT_FALSE(bitmap.ReleaseCachedObject(5));
        EXPECT_EQ(bitmap.FindCachedObject(-1), nullptr) << "free slots answer no key";
        EXPECT_TRUE(bitmap.AttachCachedObject(11, new Counted(deleted), true)) << "a released slot is free again";
    }
    EXPECT_EQ(deleted, 3 + 7) << "six owned objects and the last one, not the borrowed one";
}

}  // namespace
