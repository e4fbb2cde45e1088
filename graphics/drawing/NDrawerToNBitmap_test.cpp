#include "graphics/drawing/NDrawerToNBitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/containers/NContainersTestSupport.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/text/NFontTestSupport.h"
#include "graphics/drawing/NSystemDrawing.h"
#include "graphics/raster/blits/NBitBltKernels.h"

namespace {

bool SameColor(const NColor& a, const NColor& b) { return a.Word() == b.Word(); }

// The pixels of a canvas: distinct enough that any change shows.
NColor PatternAt(int32_t x, int32_t y, uint32_t seed = 0) {
    const uint32_t v = (uint32_t(x) * 37u + uint32_t(y) * 101u + seed * 13u) & 0xFFu;
    return NColor{uint8_t(v), uint8_t(255 - v), uint8_t(v ^ 0x5A), uint8_t(128 + (v & 63))};
}

// A bitmap of w x h pattern pixels.
struct DrawerCanvas : NBitmap {
    DrawerCanvas(int32_t w, int32_t h, uint32_t seed = 0) : NBitmap(NVector2DT<int>{w, h}, false) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) PixelAt(x, y) = PatternAt(x, y, seed);
    }
};

std::vector<uint32_t> Words(const NBitmap& b) {
    std::vector<uint32_t> w;
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x) w.push_back(b.PixelAt(x, y).Word());
    return w;
}

NPointList Points(std::initializer_list<NVector2DT<int>> ps) {
    NPointList list;
    for (auto p : ps) list.Add(p);
    return list;
}

// ---- The drawer's own rules ------------------------------------------------------------

TEST(NDrawerToNBitmap, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    const NColor red{0, 0, 255, 255};
    const std::vector<Case> cases = {
        {"FillRectangle Alphablend 255 writes the colour's bytes",
         [&] {
             DrawerCanvas b(8, 8);
             NDrawerToNBitmap d(b);
             d.FillRectangle({2, 2, 5, 5}, red, NColorOp::Alphablend);
             EXPECT_TRUE(SameColor(b.PixelAt(3, 3), red));
             EXPECT_TRUE(SameColor(b.PixelAt(1, 3), PatternAt(1, 3)));
         }},
        {"FillRectangle Alphablend 254 blends and keeps the target alpha",
         [&] {
             DrawerCanvas b(8, 8);
             const NColor before = b.PixelAt(3, 3);
             NDrawerToNBitmap d(b);
             d.FillRectangle({2, 2, 5, 5}, NColor{0, 0, 255, 254}, NColorOp::Alphablend);
             EXPECT_EQ(b.PixelAt(3, 3).alpha, before.alpha);
         }},
        {"FillRectangle outside the clip rectangle touches nothing",
         [&] {
             DrawerCanvas b(8, 8);
             NDrawerToNBitmap d(b);
             d.SetClipRect({0, 0, 3, 3});
             for (NColorOp op : {NColorOp::Copy, NColorOp::Alphablend, NColorOp::Add})
                 d.FillRectangle({4, 4, 7, 7}, red, op);
             EXPECT_EQ(Words(b), Words(DrawerCanvas(8, 8)));
         }},
        {"GetPixel right of the clip rectangle is opaque black",
         [&] {
             DrawerCanvas b(100, 50);
             NDrawerToNBitmap d(b);
             d.SetClipRect({0, 0, 49, 49});
             EXPECT_TRUE(SameColor(d.GetPixel({50, 0}), NColor{0, 0, 0, 255}));
             EXPECT_TRUE(SameColor(d.GetPixel({49, 0}), b.PixelAt(49, 0)));
             EXPECT_TRUE(SameColor(d.GetPixel({-1, 0}), NColor{0, 0, 0, 255}));
         }},
        {"SetPixel writes a transparent colour as it is",
         [&] {
             DrawerCanvas b(8, 8);
             NDrawerToNBitmap d(b);
             d.SetPixel({1, 1}, NColor{10, 20, 30, 0});
             EXPECT_TRUE(SameColor(b.PixelAt(1, 1), NColor{10, 20, 30, 0}));
             d.SetPixel({8, 1}, red);  // outside: nothing
             EXPECT_EQ(Words(b)[8 + 1 * 8 - 1], PatternAt(7, 1).Word());
         }},
        {"SetClipRect clamps to the bitmap and keeps a reversed rectangle",
         [&] {
             DrawerCanvas b(100, 50);
             NDrawerToNBitmap d(b);
             d.SetClipRect({-5, -5, 10000, 10000});
             EXPECT_EQ(d.GetClipRect(), (NRect{0, 0, 99, 49}));
             d.SetClipRect({10, 10, 5, 5});
             EXPECT_EQ(d.GetClipRect(), (NRect{10, 10, 5, 5}));
             d.FillRectangle({0, 0, 99, 49}, red, NColorOp::Copy);
             EXPECT_EQ(Words(b), Words(DrawerCanvas(100, 50)));
         }},
        {"BitBlt Copy ignores the alpha and copies all four bytes",
         [&] {
             DrawerCanvas b(8, 8);
             const DrawerCanvas s(4, 4, 7);
             NDrawerToNBitmap d(b);
             d.BitBlt({2, 2, 5, 5}, s, {0, 0}, 0, NColorOp::Copy);
             EXPECT_TRUE(SameColor(b.PixelAt(2, 2), s.PixelAt(0, 0)));
             EXPECT_TRUE(SameColor(b.PixelAt(5, 5), s.PixelAt(3, 3)));
         }},
        {"operations 0 and 17 draw nothing",
         [&] {
             DrawerCanvas b(16, 16);
             const DrawerCanvas s(4, 4, 7);
             NDrawerToNBitmap d(b);
             for (NColorOp op : {NColorOp::None, NColorOp(17)}) {
                 d.FillRectangle({0, 0, 15, 15}, red, op);
                 d.BitBlt({0, 0, 3, 3}, s, {0, 0}, 255, op);
                 d.StretchBlt({0, 0, 15, 15}, s, {0, 0, 3, 3}, 255, op);
                 d.Circle({8, 8}, 5, red, op);
             }
             EXPECT_EQ(Words(b), Words(DrawerCanvas(16, 16)));
         }},
        {"two drawers of one bitmap share clip rectangle and pen",
         [&] {
             DrawerCanvas b(16, 16);
             NDrawerToNBitmap one(b), two(b);
             one.SetClipRect({2, 3, 12, 13});
             EXPECT_EQ(two.GetClipRect(), (NRect{2, 3, 12, 13}));
             one.MoveTo({4, 5});
             two.LineTo({8, 5}, red, NColorOp::Copy);
             EXPECT_TRUE(SameColor(b.PixelAt(4, 5), red));
             EXPECT_TRUE(SameColor(b.PixelAt(8, 5), red));
             EXPECT_EQ(one.bitmap->pen.x, 8);
             one.MoveToF({1.5, 2.5});
             EXPECT_EQ(two.bitmap->floatingPen.x, 1.5);
         }},
        {"an empty source draws nothing",
         [&] {
             DrawerCanvas b(8, 8);
             const NBitmap empty;
             NDrawerToNBitmap d(b);
             for (NColorOp op : {NColorOp::Copy, NColorOp::Alphablend}) {
                 d.BitBlt({0, 0, 7, 7}, empty, {0, 0}, 255, op);
                 d.StretchBlt({0, 0, 7, 7}, empty, {0, 0, 3, 3}, 255, op);
                 d.PatBlt({0, 0, 7, 7}, empty, {0, 0, 3, 3}, 255, op);
             }
             EXPECT_EQ(Words(b), Words(DrawerCanvas(8, 8)));
         }},
        {"the gradient's first and last lines are the colours scaled by 255/256",
         [&] {
             DrawerCanvas b(4, 3);
             NDrawerToNBitmap d(b);
             d.FillRectangleGradient({0, 0, 3, 2}, NColor{0, 0, 0, 255}, NColor{255, 255, 255, 255}, 2, NColorOp::Copy);
             EXPECT_TRUE(SameColor(b.PixelAt(3, 0), NColor{0, 0, 0, 254}));
             EXPECT_TRUE(SameColor(b.PixelAt(0, 1), NColor{126, 126, 126, 254}));  // t = 127
             EXPECT_TRUE(SameColor(b.PixelAt(0, 2), NColor{254, 254, 254, 254}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

// Every drawing method of the drawer, each drawing across a 32 x 32 canvas with the operation it is given
// (captures the members: not to be copied).
struct DrawerMethods {
    DrawerMethods() {
        mask.SetSize(40, 40);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x) mask.Set(x, y, uint8_t(40 + (x * 5 + y * 3) % 200));
    }
    DrawerMethods(const DrawerMethods&) = delete;
    DrawerMethods& operator=(const DrawerMethods&) = delete;

    const NColor colour{40, 90, 200, 230};
    const DrawerCanvas source{10, 10, 3};
    NAlphaMask mask;
    NFontTestSupport::FixedFont font;
    const NPointList line = Points({{2, 2}, {30, 12}, {4, 29}, {28, 29}});
    using Method = std::function<void(NDrawerToNBitmap&, NColorOp)>;
    const std::vector<std::pair<const char*, Method>> methods = {
        {"PatBlt",
         [&](auto& d, NColorOp op) {
             d.PatBlt({0, 0, 31, 31}, source, {1, 1, 6, 6}, 200, op);
         }},
        {"BitBlt",
         [&](auto& d, NColorOp op) {
             d.BitBlt({2, 2, 29, 29}, source, {-3, 0}, 200, op);
         }},
        {"AlphaMask",
         [&](auto& d, NColorOp op) {
             d.AlphaMask({-4, -4, 35, 35}, mask, {0, 0}, colour, op);
         }},
        {"StretchBlt",
         [&](auto& d, NColorOp op) {
             d.StretchBlt({0, 3, 31, 28}, source, {0, 0, 9, 9}, 200, op);
         }},
        {"StretchBltH",
         [&](auto& d, NColorOp op) {
             d.StretchBltH({0, 0, 31, 31}, source, {0, 0, 9, 4}, 200, op);
         }},
        {"StretchBltV",
         [&](auto& d, NColorOp op) {
             d.StretchBltV({0, 0, 31, 31}, source, {0, 0, 4, 9}, 200, op);
         }},
        {"DrawBitmapFitted",
         [&](auto& d, NColorOp op) {
             d.DrawBitmapFitted({0, 0, 31, 31}, source, {0, 0, 9, 9}, 0, 200, op);
         }},
        {"AlignedTextOut",
         [&](auto& d, NColorOp op) {
             d.AlignedTextOut(font, {0, 5, 31, 31}, u"MMMM MMMM", 0, colour, op);
         }},
        {"LineTo",
         [&](auto& d, NColorOp op) {
             d.MoveTo({-3, 1});
             d.LineTo({34, 30}, colour, op);
         }},
        {"LineToF",
         [&](auto& d, NColorOp op) {
             d.MoveToF({-3.5, 30.25});
             d.LineToF({34.75, 2.5}, colour, op);
         }},
        {"Rectangle",
         [&](auto& d, NColorOp op) {
             d.Rectangle({4, 10, 27, 20}, colour, op);
         }},
        {"FillRectangle",
         [&](auto& d, NColorOp op) {
             d.FillRectangle({-2, 4, 40, 27}, colour, op);
         }},
        {"FillRectangleGradient",
         [&](auto& d, NColorOp op) {
             d.FillRectangleGradient({0, 0, 31, 31}, colour, NColor{}, 1, op);
         }},
        {"RoundRectangle",
         [&](auto& d, NColorOp op) {
             d.RoundRectangle({5, 9, 26, 22}, 6, colour, op);
         }},
        {"FillRoundRectangle",
         [&](auto& d, NColorOp op) {
             d.FillRoundRectangle({2, 2, 29, 29}, 6, colour, op);
         }},
        {"Circle",
         [&](auto& d, NColorOp op) {
             d.Circle({16, 16}, 10, colour, op);
         }},
        {"FillCircle",
         [&](auto& d, NColorOp op) {
             d.FillCircle({16, 16}, 12, colour, op);
         }},
        {"PolyLine", [&](auto& d, NColorOp op) { d.PolyLine(line, colour, op); }},
        {"FillPolygon", [&](auto& d, NColorOp op) { d.FillPolygon(line, colour, op); }},
    };
};

// Every method in every operation value stays inside the clip rectangle;
// values outside 1 to 16 draw nothing at all, and Copy draws something.
TEST(NDrawerToNBitmap, GuardPixelsOutsideTheClipRectangle) {
    const NRect clip{8, 8, 23, 23};
    DrawerMethods table;
    const std::vector<uint32_t> original = Words(DrawerCanvas(32, 32));
    for (const auto& [name, method] : table.methods) {
        for (int32_t value = 0; value <= 17; ++value) {
            SCOPED_TRACE(std::string(name) + " op " + std::to_string(value));
            DrawerCanvas b(32, 32);
            NDrawerToNBitmap d(b);
            d.SetClipRect(clip);
            method(d, NColorOp(value));
            const std::vector<uint32_t> after = Words(b);
            bool changedInside = false;
            for (int32_t y = 0; y < 32; ++y)
                for (int32_t x = 0; x < 32; ++x) {
                    const size_t i = size_t(x + y * 32);
                    if (!clip.Contains(x, y) || value == 0 || value == 17) {
                        ASSERT_EQ(after[i], original[i]) << "pixel " << x << "," << y;
                    } else {
                        changedInside |= after[i] != original[i];
                    }
                }
            if (value == int32_t(NColorOp::Copy)) {
                EXPECT_TRUE(changedInside);
            }
        }
    }
}

// What is cached on a bitmap was derived from its pixels: every operation that changes them, through a
// drawer or the bitmap's own members, empties the slots (owned objects deleted); reading leaves them.
TEST(NDrawerToNBitmap, ChangingThePixelsEmptiesTheCacheSlots) {
    DrawerMethods table;
    using Operation = std::function<void(NBitmap&)>;
    std::vector<std::pair<std::string, Operation>> changes;
    for (const auto& [name, method] : table.methods)
        changes.emplace_back(name, [&method = method](NBitmap& b) {
            NDrawerToNBitmap d(b);
            method(d, NColorOp::Copy);
        });
    const DrawerCanvas other(32, 32, 5);
    changes.insert(changes.end(), {{"SetPixel",
                                    [](NBitmap& b) {
                                        NDrawerToNBitmap(b).SetPixel({3, 4}, NColor{1, 2, 3, 4});
                                    }},
                                   {"CopyRect",
                                    [&](NBitmap& b) {
                                        NRect r{0, 0, 9, 9};
                                        b.CopyRect(r, other, {2, 2});
                                    }},
                                   {"CopyFrom", [&](NBitmap& b) { b.CopyFrom(other); }},
                                   {"Resize to the same size", [](NBitmap& b) { b.Resize(b.Size(), false); }},
                                   {"ScaleTo",
                                    [](NBitmap& b) {
                                        b.ScaleTo({16, 16});
                                    }},
                                   {"FlipVertical", [](NBitmap& b) { b.FlipVertical(); }},
                                   {"Colorize",
                                    [](NBitmap& b) {
                                        b.Colorize(NColor{10, 20, 30, 128});
                                    }},
                                   {"ChangeContrast", [](NBitmap& b) { b.ChangeContrast(40, 10); }},
                                   {"UpdateBitmap after writing the pixels",
                                    [](NBitmap& b) {
                                        b.PixelAt(1, 1) = NColor{};
                                        NDrawerToNBitmap::UpdateBitmap(b);
                                    }},
                                   {"Free", [](NBitmap& b) { b.Free(); }}});
    std::vector<std::pair<std::string, Operation>> reads = {
        {"GetPixel",
         [](NBitmap& b) {
             NDrawerToNBitmap(b).GetPixel({3, 4});
         }},
        {"MoveTo and SetClipRect",
         [](NBitmap& b) {
             NDrawerToNBitmap d(b);
             d.MoveTo({5, 5});
             d.SetClipRect({2, 2, 20, 20});
         }},
    };
    constexpr int32_t key = 7;
    for (const auto& [list, cleared] : {std::pair{&changes, true}, std::pair{&reads, false}}) {
        for (const auto& [name, operation] : *list) {
            SCOPED_TRACE(name);
            int live = 0;
            DrawerCanvas b(32, 32);
            ASSERT_TRUE(b.AttachCachedObject(key, new NContainersTestSupport::Counted(&live), true));
            operation(b);
            EXPECT_EQ(b.FindCachedObject(key) == nullptr, cleared);
            EXPECT_EQ(live, cleared ? 0 : 1);
        }
    }
    // A mask's coverage is its pixels.
    int live = 0;
    NAlphaMask mask;
    mask.SetSize(4, 4);
    ASSERT_TRUE(mask.AttachCachedObject(key, new NContainersTestSupport::Counted(&live), true));
    mask.Set(1, 1, 200);
    EXPECT_EQ(mask.FindCachedObject(key), nullptr);
    EXPECT_EQ(live, 0);
}

// ---- The window system's short cuts -------------------------------------------------------

// Holds the bitmaps it is told to and records every call; installed for one test.
class RecordingSystem : public NSystemDrawing {
public:
    RecordingSystem() { SetSystemDrawing(this); }
    ~RecordingSystem() override { SetSystemDrawing(nullptr); }

    bool HasSystemBitmap(const NBitmap& b) override {
        for (const NBitmap* s : system)
            if (s == &b) return true;
        return false;
    }
    bool DrawShape(NBitmap&, const NSystemShapeCall& call) override {
        shapes.push_back(call);
        if (call.points != nullptr) points.push_back(*call.points);
        return !fail;
    }
    bool AlphaBlend(NBitmap&, NRect dest, const NBitmap& source, NRect sourceRect, uint8_t alpha) override {
        blits.push_back({"AlphaBlend", dest, sourceRect, &source, alpha});
        return !fail;
    }
    bool StretchCopy(NBitmap&, NRect dest, const NBitmap& source, NRect sourceRect) override {
        blits.push_back({"StretchCopy", dest, sourceRect, &source, 0});
        return !fail;
    }

    struct Blit {
        std::string kind;
        NRect dest, sourceRect;
        const NBitmap* source;
        uint8_t alpha;
    };
    std::vector<const NBitmap*> system;
    bool fail = false;
    std::vector<NSystemShapeCall> shapes;
    std::vector<NPointList> points;
    std::vector<Blit> blits;
};

TEST(NDrawerToNBitmap, ShapePathChoice) {
    enum Path { System, Kernel, Nothing };
    struct Row {
        NColorOp op;
        uint8_t alpha;
        bool systemBitmap, flag, fail;
        Path path;
    };
    const Row rows[] = {
        {NColorOp::Copy, 255, true, true, false, System},
        {NColorOp::Copy, 100, true, true, false, System},   // Copy at any alpha
        {NColorOp::Copy, 255, true, false, false, Kernel},  // the flag holds for every shape, Rectangle too
        {NColorOp::Copy, 255, false, true, false, Kernel},
        {NColorOp::Alphablend, 239, true, true, false, Kernel},
        {NColorOp::Alphablend, 240, true, true, false, System},
        {NColorOp::Alphablend, 240, true, false, false, Kernel},
        {NColorOp::Alphablend, 240, false, true, false, Kernel},
        {NColorOp::Add, 255, true, true, false, Kernel},
        {NColorOp::None, 255, true, true, false, Nothing},
        {NColorOp(17), 255, true, true, false, Nothing},
        {NColorOp::Copy, 255, true, true, true, Kernel},  // a failed system call falls back
    };
    const NPointList points = Points({{3, 3}, {20, 5}, {10, 20}});
    using Shape = std::function<void(NDrawerToNBitmap&, const NColor&, NColorOp)>;
    const std::vector<std::pair<NSystemShape, Shape>> shapes = {
        {NSystemShape::Rectangle,
         [](auto& d, auto& c, NColorOp op) {
             d.Rectangle({2, 2, 20, 14}, c, op);
         }},
        {NSystemShape::RoundRectangle,
         [](auto& d, auto& c, NColorOp op) {
             d.RoundRectangle({2, 2, 20, 14}, 4, c, op);
         }},
        {NSystemShape::FillRoundRectangle,
         [](auto& d, auto& c, NColorOp op) {
             d.FillRoundRectangle({2, 2, 20, 14}, 4, c, op);
         }},
        {NSystemShape::Circle,
         [](auto& d, auto& c, NColorOp op) {
             d.Circle({12, 12}, 6, c, op);
         }},
        {NSystemShape::FillCircle,
         [](auto& d, auto& c, NColorOp op) {
             d.FillCircle({12, 12}, 6, c, op);
         }},
        {NSystemShape::PolyLine, [&](auto& d, auto& c, NColorOp op) { d.PolyLine(points, c, op); }},
        {NSystemShape::FillPolygon, [&](auto& d, auto& c, NColorOp op) { d.FillPolygon(points, c, op); }},
    };
    for (const Row& row : rows) {
        for (const auto& [kind, draw] : shapes) {
            SCOPED_TRACE("shape " + std::to_string(int(kind)) + " op " + std::to_string(int(row.op)) + " alpha " +
                         std::to_string(row.alpha) + " system bitmap " + std::to_string(row.systemBitmap) + " flag " +
                         std::to_string(row.flag) + " fail " + std::to_string(row.fail));
            RecordingSystem system;
            system.fail = row.fail;
            DrawerCanvas b(24, 24);
            if (row.systemBitmap) system.system.push_back(&b);
            NDrawerToNBitmap d(b, row.flag);
            d.SetClipRect({1, 1, 22, 21});
            draw(d, NColor{10, 20, 30, row.alpha}, row.op);
            const bool asked = !system.shapes.empty();
            const bool drawn = Words(b) != Words(DrawerCanvas(24, 24));
            EXPECT_EQ(asked, row.path == System || row.fail);
            EXPECT_EQ(drawn, row.path == Kernel);
            if (!asked) continue;
            const NSystemShapeCall& call = system.shapes[0];
            EXPECT_EQ(call.shape, kind);
            EXPECT_EQ(call.clip, (NRect{1, 1, 22, 21}));
            EXPECT_EQ(call.colour.Word(), (NColor{10, 20, 30, row.alpha}.Word()));
        }
    }
}

// What the system is handed: the open point list and the radius as the kernels take them.
TEST(NDrawerToNBitmap, ShapeArgumentsForTheSystem) {
    RecordingSystem system;
    DrawerCanvas b(24, 24);
    system.system.push_back(&b);
    NDrawerToNBitmap d(b, true);
    const NColor c{1, 2, 3, 255};
    d.RoundRectangle({2, 3, 20, 14}, 4, c, NColorOp::Copy);
    d.FillCircle({12, 11}, 6, c, NColorOp::Copy);
    d.PolyLine(Points({{3, 3}, {20, 5}, {10, 20}}), c, NColorOp::Copy);
    d.PolyLine(NPointList{}, c, NColorOp::Copy);  // nothing to draw, nothing asked
    ASSERT_EQ(system.shapes.size(), 3u);
    EXPECT_EQ(system.shapes[0].rect, (NRect{2, 3, 20, 14}));
    EXPECT_EQ(system.shapes[0].radius, 4);
    EXPECT_EQ(system.shapes[1].rect, (NRect{6, 5, 18, 17}));
    ASSERT_EQ(system.points.size(), 1u);
    EXPECT_EQ(system.points[0].Count(), 3);
    EXPECT_EQ(system.points[0][2].y, 20);
}

// Blits handed to the system carry rectangles already cut to the clip
// rectangle and to the source, of equal size; the kernels would draw the
// same area.
TEST(NDrawerToNBitmap, BlitShortCutsClipTheSource) {
    struct Case {
        NRect dest;
        NVector2DT<int> position;
        NRect cutDest, cutSource;  // empty: no call
    };
    const Case cases[] = {
        {{4, 4, 11, 11}, {0, 0}, {4, 4, 11, 11}, {0, 0, 7, 7}},
        {{4, 4, 19, 19}, {2, 3}, {4, 4, 11, 10}, {2, 3, 9, 9}},    // source ends first
        {{4, 4, 11, 11}, {-2, -3}, {6, 7, 11, 11}, {0, 0, 5, 4}},  // before the source
        {{-5, 0, 6, 30}, {0, 0}, {2, 2, 4, 9}, {7, 2, 9, 9}},      // cut by the clip rectangle
        {{4, 4, 11, 11}, {10, 0}, {}, {}},                         // beyond the source
        {{4, 4, 11, 11}, {INT32_MIN, INT32_MAX}, {}, {}},
    };
    const DrawerCanvas source(10, 10, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dest.left) + "," + std::to_string(c.position.x));
        RecordingSystem system;
        DrawerCanvas b(24, 24);
        system.system.push_back(&b);
        NDrawerToNBitmap d(b);
        d.SetClipRect({2, 2, 21, 21});
        d.BitBlt(c.dest, source, c.position, 180, NColorOp::Alphablend);
        if (c.cutDest.IsEmpty()) {
            EXPECT_TRUE(system.blits.empty());
            continue;
        }
        ASSERT_EQ(system.blits.size(), 1u);
        EXPECT_EQ(system.blits[0].dest, c.cutDest);
        EXPECT_EQ(system.blits[0].sourceRect, c.cutSource);
        EXPECT_EQ(system.blits[0].alpha, 180);
        // The kernel draws exactly that area.
        DrawerCanvas k(24, 24);
        k.SetClipRect({2, 2, 21, 21});
        BitBltKernel<NColorOp::Alphablend>(k, c.dest, source, c.position.x, c.position.y, NColor{0, 0, 0, 180});
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 24; ++x)
                EXPECT_EQ(k.PixelAt(x, y).Word() != PatternAt(x, y).Word(), c.cutDest.Contains(x, y)) << x << "," << y;
    }
    // A failed system blit is drawn by the kernel; a stretched source reaching
    // outside the source goes to the kernel, which cuts it.
    RecordingSystem system;
    system.fail = true;
    DrawerCanvas b(24, 24), k(24, 24);
    system.system = {&b, &source};
    NDrawerToNBitmap d(b);
    d.BitBlt({-5, 0, 6, 30}, source, {0, 0}, 180, NColorOp::Alphablend);
    BitBltKernel<NColorOp::Alphablend>(k, {-5, 0, 6, 30}, source, 0, 0, NColor{0, 0, 0, 180});
    EXPECT_EQ(Words(b), Words(k));
    system.fail = false;
    system.blits.clear();
    d.StretchBlt({0, 0, 15, 15}, source, {-2, 0, 9, 9}, 255, NColorOp::Copy);
    d.StretchBlt({0, 0, 15, 15}, source, {0, 0, 10, 9}, 255, NColorOp::Alphablend);
    EXPECT_TRUE(system.blits.empty());
    d.StretchBlt({0, 0, 15, 15}, source, {0, 0, 9, 9}, 255, NColorOp::Copy);
    d.StretchBlt({0, 0, 15, 15}, source, {0, 0, 9, 9}, 255, NColorOp::Alphablend);
    ASSERT_EQ(system.blits.size(), 2u);
    EXPECT_EQ(system.blits[0].kind, "StretchCopy");
    EXPECT_EQ(system.blits[1].kind, "AlphaBlend");
    EXPECT_EQ(system.blits[1].sourceRect, (NRect{0, 0, 9, 9}));
}

// Strips and tiles of an Alphablend onto a system bitmap: one system blend per piece of the source
// rectangle's size along the repeated axes, anchored at the destination's top-left, the last piece and its
// source cut, pieces outside the clip rectangle left out; a piece the system refuses is drawn by the kernel,
// so the picture is the kernel's.
TEST(NDrawerToNBitmap, StripsAndTilesGoToTheSystemOnePieceEach) {
    enum Kind { Rows, Columns, Tiles };
    struct Piece {
        NRect dest, sourceRect;
    };
    struct Case {
        Kind kind;
        NRect dest;
        std::vector<Piece> pieces;
    };
    const NRect from{1, 1, 6, 4};
    const Case cases[] = {
        {Rows,
         {3, 2, 8, 16},
         {{{3, 2, 8, 5}, from}, {{3, 6, 8, 9}, from}, {{3, 10, 8, 13}, from}, {{3, 14, 8, 16}, {1, 1, 6, 3}}}},
        {Columns, {2, 3, 20, 6}, {{{2, 3, 7, 6}, from}, {{8, 3, 13, 6}, from}, {{14, 3, 19, 6}, from}}},
        {Tiles,
         {1, 2, 17, 12},
         {{{1, 2, 6, 5}, from},
          {{7, 2, 12, 5}, from},
          {{13, 2, 17, 5}, {1, 1, 5, 4}},
          {{1, 6, 6, 9}, from},
          {{7, 6, 12, 9}, from},
          {{13, 6, 17, 9}, {1, 1, 5, 4}},
          {{1, 10, 6, 12}, {1, 1, 6, 3}},
          {{7, 10, 12, 12}, {1, 1, 6, 3}},
          {{13, 10, 17, 12}, {1, 1, 5, 3}}}},
    };
    const DrawerCanvas source(9, 7, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        auto draw = [&](NBitmap& target) {
            NDrawerToNBitmap d(target);
            d.SetClipRect({0, 0, 15, 19});
            if (c.kind == Rows) d.StretchBltH(c.dest, source, from, 180, NColorOp::Alphablend);
            if (c.kind == Columns) d.StretchBltV(c.dest, source, from, 180, NColorOp::Alphablend);
            if (c.kind == Tiles) d.PatBlt(c.dest, source, from, 180, NColorOp::Alphablend);
        };
        DrawerCanvas kernel(24, 20);
        draw(kernel);
        RecordingSystem system;
        DrawerCanvas b(24, 20);
        system.system.push_back(&b);
        draw(b);
        ASSERT_EQ(system.blits.size(), c.pieces.size());
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(system.blits[i].kind, "AlphaBlend") << i;
            EXPECT_EQ(system.blits[i].dest, c.pieces[i].dest) << i;
            EXPECT_EQ(system.blits[i].sourceRect, c.pieces[i].sourceRect) << i;
            EXPECT_EQ(system.blits[i].alpha, 180) << i;
        }
        system.fail = true;
        DrawerCanvas refused(24, 20);
        system.system = {&refused};
        draw(refused);
        EXPECT_EQ(Words(refused), Words(kernel));
    }
}

}  // namespace
