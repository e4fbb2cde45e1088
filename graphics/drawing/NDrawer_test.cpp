#include "graphics/drawing/NDrawer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NException.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/text/NFontTestSupport.h"

namespace {

std::string R(const NRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}
std::string P(NVector2DT<int> p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
std::string C(const NColor& c) { return std::to_string(c.Word()); }
std::string O(NColorOp op) { return "op" + std::to_string(int32_t(op)); }

// A drawer that records every call it gets, and keeps the generic bodies of
// PatBlt, StretchBltH, StretchBltV and DrawBitmapFitted.
class RecordingDrawer : public NDrawer {
public:
    std::vector<std::string> log;
    const NPointList* lastPoints = nullptr;
    NRect clip{5, 6, 150, 90};
    NFontTestSupport::FixedFont font;
    NBitmap styleBitmap;

    int32_t GetWidth() override { return 200; }
    int32_t GetHeight() override { return 100; }
    NBitmap& GetStyleBitmap(int32_t i) override { return Note("GetStyleBitmap " + std::to_string(i)), styleBitmap; }
    NBitmap& GetStyleExtraBitmap(int32_t i) override {
        return Note("GetStyleExtraBitmap " + std::to_string(i)), styleBitmap;
    }
    NFont& GetFont(int32_t i) override { return Note("GetFont " + std::to_string(i)), font; }
    NColor GetColor(int32_t i) override { return Note("GetColor " + std::to_string(i)), NColor{1, 2, 3, 200}; }
    NColor GetRawColor(int32_t i) override { return Note("GetRawColor " + std::to_string(i)), NColor{4, 5, 6, 7}; }
    uint32_t GetStateAlpha() override { return Note("GetStateAlpha"), 0x1234u; }
    int32_t ScaleX(int32_t v) override { return Note("ScaleX " + std::to_string(v)), v * 2; }
    int32_t ScaleY(int32_t v) override { return Note("ScaleY " + std::to_string(v)), v * 3; }
    uint8_t GetFlags() override { return Note("GetFlags"), 5; }
    void SetFlags(int32_t f) override { Note("SetFlags " + std::to_string(f)); }
    NRect GetClipRect() override { return clip; }
    void SetClipRect(NRect r) override { Note("SetClipRect " + R(r)); }
    void BitBlt(NRect d, const NBitmap&, NVector2DT<int> s, uint8_t a, NColorOp op) override {
        Note("BitBlt " + R(d) + " from " + P(s) + " a" + std::to_string(a) + " " + O(op));
    }
    void AlphaMask(NRect d, const NAlphaMask&, NVector2DT<int> s, const NColor& c, NColorOp op) override {
        Note("AlphaMask " + R(d) + " from " + P(s) + " c" + C(c) + " " + O(op));
    }
    void StretchBlt(NRect d, const NBitmap&, NRect s, uint8_t a, NColorOp op) override {
        Note("StretchBlt " + R(d) + " from " + R(s) + " a" + std::to_string(a) + " " + O(op));
    }
    void AlignedTextOut(NFont&, NRect r, const NString& text, uint8_t flags, const NColor& c, NColorOp op) override {
        Note("AlignedTextOut " + R(r) + " len" + std::to_string(text.Length()) + " f" + std::to_string(flags) + " c" +
             C(c) + " " + O(op));
    }
    void MoveTo(NVector2DT<int> p) override { Note("MoveTo " + P(p)); }
    void LineTo(NVector2DT<int> p, const NColor& c, NColorOp op) override {
        Note("LineTo " + P(p) + " c" + C(c) + " " + O(op));
    }
    void MoveToF(NVector2DT<double> p) override { Note("MoveToF " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    void LineToF(NVector2DT<double> p, const NColor& c, NColorOp op) override {
        Note("LineToF " + std::to_string(p.x) + "," + std::to_string(p.y) + " c" + C(c) + " " + O(op));
    }
    void Rectangle(NRect r, const NColor& c, NColorOp op) override {
        Note("Rectangle " + R(r) + " c" + C(c) + " " + O(op));
    }
    void FillRectangle(NRect r, const NColor& c, NColorOp op) override {
        Note("FillRectangle " + R(r) + " c" + C(c) + " " + O(op));
    }
    void FillRectangleGradient(NRect r, const NColor& a, const NColor& b, int32_t dir, NColorOp op) override {
        Note("FillRectangleGradient " + R(r) + " c" + C(a) + " c" + C(b) + " d" + std::to_string(dir) + " " + O(op));
    }
    void RoundRectangle(NRect r, int32_t radius, const NColor& c, NColorOp op) override {
        Note("RoundRectangle " + R(r) + " r" + std::to_string(radius) + " c" + C(c) + " " + O(op));
    }
    void FillRoundRectangle(NRect r, int32_t radius, const NColor& c, NColorOp op) override {
        Note("FillRoundRectangle " + R(r) + " r" + std::to_string(radius) + " c" + C(c) + " " + O(op));
    }
    void Circle(NVector2DT<int> p, int32_t radius, const NColor& c, NColorOp op) override {
        Note("Circle " + P(p) + " r" + std::to_string(radius) + " c" + C(c) + " " + O(op));
    }
    void FillCircle(NVector2DT<int> p, int32_t radius, const NColor& c, NColorOp op) override {
        Note("FillCircle " + P(p) + " r" + std::to_string(radius) + " c" + C(c) + " " + O(op));
    }
    void PolyLine(const NPointList& points, const NColor& c, NColorOp op) override {
        Note("PolyLine " + Points(points) + " c" + C(c) + " " + O(op));
        lastPoints = &points;
    }
    void FillPolygon(const NPointList& points, const NColor& c, NColorOp op) override {
        Note("FillPolygon " + Points(points) + " c" + C(c) + " " + O(op));
        lastPoints = &points;
    }
    NColor GetPixel(NVector2DT<int> p) override { return Note("GetPixel " + P(p)), NColor{9, 9, 9, 9}; }
    void SetPixel(NVector2DT<int> p, const NColor& c) override { Note("SetPixel " + P(p) + " c" + C(c)); }

private:
    void Note(std::string s) { log.push_back(std::move(s)); }
    static std::string Points(const NPointList& points) {
        std::string s;
        for (const auto& p : points) s += "(" + P(p) + ")";
        return s;
    }
};

NBitmap MakeBitmap(int32_t w, int32_t h) { return NBitmap(NVector2DT<int>{w, h}, false); }

using Log = std::vector<std::string>;

}  // namespace

TEST(NDrawerTest, SubDrawerForwardsShiftedByItsOrigin) {
    RecordingDrawer target;
    NDrawer sub(&target, 10, 20);
    NBitmap bitmap(NVector2DT<int>{8, 8}, false);
    NAlphaMask mask;
    const NColor c = NColor::FromWord(0x80112233);
    // Operations outside 1 to 16 pass unchanged too: the target decides.
    const NColorOp op = NColorOp(7), odd = NColorOp(42);

    EXPECT_EQ(sub.GetWidth(), 190);
    EXPECT_EQ(sub.GetHeight(), 80);
    EXPECT_EQ(sub.GetClipRect(), (NRect{-5, -14, 140, 70}));
    EXPECT_EQ(NDrawer(&target, 10, 20, 30, 40).GetWidth(), 30);
    EXPECT_EQ(NDrawer(&target, 10, 20, 30, 40).GetHeight(), 40);

    EXPECT_EQ(&sub.GetStyleBitmap(3), &target.styleBitmap);
    EXPECT_EQ(&sub.GetStyleExtraBitmap(4), &target.styleBitmap);
    EXPECT_EQ(&sub.GetFont(-1), &target.font);
    EXPECT_EQ(sub.GetColor(7), (NColor{1, 2, 3, 200}));
    EXPECT_EQ(sub.GetRawColor(8), (NColor{4, 5, 6, 7}));
    EXPECT_EQ(sub.GetStateAlpha(), 0x1234u);
    EXPECT_EQ(sub.ScaleX(5), 10);
    EXPECT_EQ(sub.ScaleY(5), 15);
    EXPECT_EQ(sub.GetFlags(), 5);
    sub.SetFlags(9);
    sub.SetClipRect(NRect{0, 0, 9, 9});
    sub.BitBlt(NRect{1, 2, 3, 4}, bitmap, {5, 6}, 77, op);
    sub.AlphaMask(NRect{1, 2, 3, 4}, mask, {5, 6}, c, odd);
    sub.StretchBlt(NRect{1, 2, 3, 4}, bitmap, NRect{0, 0, 7, 7}, 77, op);
    sub.AlignedTextOut(target.font, NRect{1, 2, 3, 4}, NString("abc"), 0x13, c, odd);
    sub.MoveTo({1, 2});
    sub.LineTo({3, 4}, c, op);
    sub.MoveToF({0.5, 1.5});
    sub.LineToF({2.5, 3.5}, c, NColorOp::None);
    sub.Rectangle(NRect{1, 2, 3, 4}, c, op);
    sub.FillRectangle(NRect{1, 2, 3, 4}, c, op);
    sub.FillRectangleGradient(NRect{1, 2, 3, 4}, c, NColor{}, 1, op);
    sub.RoundRectangle(NRect{1, 2, 3, 4}, 6, c, op);
    sub.FillRoundRectangle(NRect{1, 2, 3, 4}, 6, c, op);
    sub.Circle({1, 2}, 3, c, op);
    sub.FillCircle({1, 2}, 3, c, op);
    EXPECT_EQ(sub.GetPixel({1, 2}), (NColor{9, 9, 9, 9}));
    sub.SetPixel({1, 2}, c);
    const std::string cc = " c" + C(c);
    const Log expected = {"GetStyleBitmap 3",
                          "GetStyleExtraBitmap 4",
                          "GetFont -1",
                          "GetColor 7",
                          "GetRawColor 8",
                          "GetStateAlpha",
                          "ScaleX 5",
                          "ScaleY 5",
                          "GetFlags",
                          "SetFlags 9",
                          "SetClipRect 10,20,19,29",
                          "BitBlt 11,22,13,24 from 5,6 a77 op7",
                          "AlphaMask 11,22,13,24 from 5,6" + cc + " op42",
                          "StretchBlt 11,22,13,24 from 0,0,7,7 a77 op7",
                          "AlignedTextOut 11,22,13,24 len3 f19" + cc + " op42",
                          "MoveTo 11,22",
                          "LineTo 13,24" + cc + " op7",
                          "MoveToF 10.500000,21.500000",
                          "LineToF 12.500000,23.500000" + cc + " op0",
                          "Rectangle 11,22,13,24" + cc + " op7",
                          "FillRectangle 11,22,13,24" + cc + " op7",
                          "FillRectangleGradient 11,22,13,24" + cc + " c0 d1 op7",
                          "RoundRectangle 11,22,13,24 r6" + cc + " op7",
                          "FillRoundRectangle 11,22,13,24 r6" + cc + " op7",
                          "Circle 11,22 r3" + cc + " op7",
                          "FillCircle 11,22 r3" + cc + " op7",
                          "GetPixel 11,22",
                          "SetPixel 11,22" + cc};
    EXPECT_EQ(target.log, expected);
}

TEST(NDrawerTest, SubDrawerPointListsAreCopiesUnlessTheOriginIsZero) {
    RecordingDrawer target;
    const NColor c{1, 2, 3, 4};
    NPointList points;
    points.Add({1, 2});
    points.Add({-3, 4});
    NDrawer shifted(&target, 10, -20);
    shifted.PolyLine(points, c, NColorOp(3));
    EXPECT_NE(target.lastPoints, &points);
    shifted.FillPolygon(points, c, NColorOp(16));
    EXPECT_NE(target.lastPoints, &points);
    EXPECT_EQ(points[1], (NVector2DT<int>{-3, 4}));  // the caller's list is left alone
    NDrawer unshifted(&target);
    unshifted.PolyLine(points, c, NColorOp(3));
    EXPECT_EQ(target.lastPoints, &points);
    const std::string cc = " c" + C(c);
    EXPECT_EQ(target.log, (Log{"PolyLine (11,-18)(7,-16)" + cc + " op3", "FillPolygon (11,-18)(7,-16)" + cc + " op16",
                               "PolyLine (1,2)(-3,4)" + cc + " op3"}));
}

TEST(NDrawerTest, DrawerWithoutTarget) {
    NDrawer lone;
    try {
        lone.GetColor(1);
        ADD_FAILURE() << "no exception";
    } catch (const NException& e) {
        EXPECT_TRUE(e.Message() == NString("Service \"GetColor\" is not implemented."));
    }
    lone.FillRectangle(NRect{0, 0, 5, 5}, NColor{}, NColorOp::Copy);  // draws nowhere, fails nothing
    EXPECT_EQ(lone.GetWidth(), 0);
}

TEST(NDrawerTest, GenericTilingAndStripBodies) {
    NBitmap bitmap = MakeBitmap(64, 64);
    {
        RecordingDrawer d;
        d.PatBlt(NRect{0, 0, 39, 19}, bitmap, NRect{4, 8, 19, 23}, 200, NColorOp(6));
        EXPECT_EQ(d.log, (Log{"BitBlt 0,0,15,15 from 4,8 a200 op6", "BitBlt 16,0,31,15 from 4,8 a200 op6",
                              "BitBlt 32,0,39,15 from 4,8 a200 op6", "BitBlt 0,16,15,19 from 4,8 a200 op6",
                              "BitBlt 16,16,31,19 from 4,8 a200 op6", "BitBlt 32,16,39,19 from 4,8 a200 op6"}));
    }
    {
        RecordingDrawer d;
        d.StretchBltH(NRect{10, 0, 99, 24}, bitmap, NRect{0, 0, 9, 9}, 255, NColorOp(1));
        EXPECT_EQ(d.log,
                  (Log{"StretchBlt 10,0,99,9 from 0,0,9,9 a255 op1", "StretchBlt 10,10,99,19 from 0,0,9,9 a255 op1",
                       "StretchBlt 10,20,99,24 from 0,0,9,4 a255 op1"}));
    }
    {
        RecordingDrawer d;
        d.StretchBltV(NRect{0, 5, 14, 50}, bitmap, NRect{2, 3, 11, 12}, 255, NColorOp(1));
        EXPECT_EQ(d.log,
                  (Log{"StretchBlt 0,5,9,50 from 2,3,11,12 a255 op1", "StretchBlt 10,5,14,50 from 2,3,6,12 a255 op1"}));
    }
    {
        // Through a sub-drawer the tiles are the sub-drawer's, shifted once.
        RecordingDrawer d;
        NDrawer sub(&d, 100, 200);
        sub.PatBlt(NRect{0, 0, 20, 5}, bitmap, NRect{0, 0, 15, 15}, 9, NColorOp(2));
        EXPECT_EQ(d.log, (Log{"BitBlt 100,200,115,205 from 0,0 a9 op2", "BitBlt 116,200,120,205 from 0,0 a9 op2"}));
    }
    {
        // An empty bitmap or an empty source rectangle gives nothing (an empty
        // source would otherwise never end the loop).
        RecordingDrawer d;
        NBitmap empty;
        d.PatBlt(NRect{0, 0, 39, 19}, empty, NRect{0, 0, 15, 15}, 255, NColorOp(1));
        d.PatBlt(NRect{0, 0, 39, 19}, bitmap, NRect{5, 0, 4, 15}, 255, NColorOp(1));
        d.StretchBltH(NRect{0, 0, 39, 19}, bitmap, NRect{0, 5, 15, 4}, 255, NColorOp(1));
        d.StretchBltV(NRect{0, 0, 39, 19}, bitmap, NRect{5, 0, 4, 15}, 255, NColorOp(1));
        d.StretchBltV(NRect{0, 0, 39, 19}, empty, NRect{0, 0, 15, 15}, 255, NColorOp(1));
        EXPECT_TRUE(d.log.empty());
        // Tiles at the end of the coordinate range stop there.
        d.PatBlt(NRect{0x7FFFFFF0, 0, 0x7FFFFFFF, 0}, bitmap, NRect{0, 0, 9, 0}, 255, NColorOp(1));
        EXPECT_EQ(d.log.size(), 2u);
    }
}

TEST(NDrawerTest, DrawBitmapFitted) {
    NBitmap bitmap = MakeBitmap(200, 200);
    const struct {
        NRect dest, source;
        int32_t flags;
        const char* call;
    } cases[] = {
        // 100 x 50 into 50 x 50: 50 x 25 pixels, centred down.
        {{0, 0, 49, 49}, {0, 0, 99, 49}, 0, "StretchBlt 0,12,49,36 from 0,0,99,49"},
        {{0, 0, 49, 49}, {0, 0, 99, 49}, NDrawer::FitTop, "StretchBlt 0,0,49,24 from 0,0,99,49"},
        {{0, 0, 49, 49}, {0, 0, 99, 49}, NDrawer::FitBottom, "StretchBlt 0,25,49,49 from 0,0,99,49"},
        {{0, 0, 49, 49}, {0, 0, 99, 49}, NDrawer::FitHeight, "StretchBlt 0,0,49,49 from 0,0,99,49"},
        // 50 x 100 into 50 x 50: 25 x 50, centred across, or to a side.
        {{10, 10, 59, 59}, {0, 0, 49, 99}, 0, "StretchBlt 22,10,46,59 from 0,0,49,99"},
        {{10, 10, 59, 59}, {0, 0, 49, 99}, NDrawer::FitLeft, "StretchBlt 10,10,34,59 from 0,0,49,99"},
        {{10, 10, 59, 59}, {0, 0, 49, 99}, NDrawer::FitRight, "StretchBlt 35,10,59,59 from 0,0,49,99"},
        {{10, 10, 59, 59}, {0, 0, 49, 99}, NDrawer::FitWidth, "StretchBlt 10,10,59,59 from 0,0,49,99"},
        // A picture that fits is never enlarged and is drawn unscaled.
        {{0, 0, 99, 99}, {3, 4, 22, 13}, 0, "BitBlt 40,45,59,54 from 3,4"},
        {{0, 0, 99, 99}, {3, 4, 22, 13}, NDrawer::FitLeft | NDrawer::FitBottom, "BitBlt 0,90,19,99 from 3,4"},
        {{0, 0, 99, 99}, {3, 4, 22, 13}, NDrawer::FitWidth, "StretchBlt 0,45,99,54 from 3,4,22,13"},
        // Nothing for single-pixel differences.
        {{0, 0, 0, 99}, {0, 0, 9, 9}, 0, nullptr},
        {{0, 0, 99, 99}, {0, 0, 9, 0}, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(R(c.dest) + " " + R(c.source) + " flags " + std::to_string(c.flags));
        RecordingDrawer d;
        d.DrawBitmapFitted(c.dest, bitmap, c.source, c.flags, 128, NColorOp(5));
        if (c.call == nullptr)
            EXPECT_TRUE(d.log.empty());
        else
            EXPECT_EQ(d.log, (Log{std::string(c.call) + " a128 op5"}));
    }
}

TEST(NDrawerTest, DrawBitmapByLayout) {
    NBitmap bitmap = MakeBitmap(8, 8);
    const NRect dest{0, 0, 9, 7}, source{0, 0, 7, 7};
    RecordingDrawer d;
    DrawBitmapByLayout(d, dest, bitmap, source, NBitmapFill::Stretch, 1, NColorOp(1));
    DrawBitmapByLayout(d, dest, bitmap, source, NBitmapFill::HPattern, 1, NColorOp(1));  // stretched down
    DrawBitmapByLayout(d, dest, bitmap, source, NBitmapFill::VPattern, 1, NColorOp(1));  // stretched across
    DrawBitmapByLayout(d, dest, bitmap, source, NBitmapFill::Pattern, 1, NColorOp(1));
    EXPECT_EQ(d.log, (Log{"StretchBlt 0,0,9,7 from 0,0,7,7 a1 op1", "StretchBlt 0,0,7,7 from 0,0,7,7 a1 op1",
                          "StretchBlt 8,0,9,7 from 0,0,1,7 a1 op1", "StretchBlt 0,0,9,7 from 0,0,7,7 a1 op1",
                          "BitBlt 0,0,7,7 from 0,0 a1 op1", "BitBlt 8,0,9,7 from 0,0 a1 op1"}));
    try {
        DrawBitmapByLayout(d, dest, bitmap, source, NBitmapFill(4), 1, NColorOp(1));
        ADD_FAILURE() << "no exception";
    } catch (const NException& e) {
        EXPECT_TRUE(e.Message() == NString("Invalid bitmap layout flags specified for processing."));
    }
    NBitmap empty;
    DrawBitmapByLayout(d, dest, empty, source, NBitmapFill(4), 1, NColorOp(1));  // no exception
    EXPECT_EQ(d.log.size(), 6u);
}

TEST(NDrawerTest, DrawBitmapWithBorders) {
    NBitmap bitmap = MakeBitmap(30, 30);
    const NRect source{0, 0, 29, 19};
    const NBitmapFill st = NBitmapFill::Stretch;
    const struct {
        NRect dest;
        NVector2DT<int> border;
        Log calls;
    } cases[] = {
        {{5, 5, 34, 24}, {4, 3}, {"BitBlt 5,5,34,24 from 0,0"}},
        {{0, 0, 49, 39},
         {4, 3},
         {"StretchBlt 4,0,45,2 from 4,0,25,2", "StretchBlt 4,37,45,39 from 4,17,25,19", "BitBlt 0,0,3,2 from 0,0",
          "BitBlt 0,37,3,39 from 0,17", "BitBlt 46,0,49,2 from 26,0", "BitBlt 46,37,49,39 from 26,17",
          "StretchBlt 0,3,3,36 from 0,3,3,16", "StretchBlt 46,3,49,36 from 26,3,29,16",
          "StretchBlt 4,3,45,36 from 4,3,25,16"}},
        // Only a top and bottom border: no corners, no side strips.
        {{0, 0, 49, 39},
         {0, 3},
         {"StretchBlt 0,0,49,2 from 0,0,29,2", "StretchBlt 0,37,49,39 from 0,17,29,19",
          "StretchBlt 0,3,49,36 from 0,3,29,16"}},
        // Only side borders.
        {{0, 0, 49, 39},
         {4, 0},
         {"StretchBlt 0,0,3,39 from 0,0,3,19", "StretchBlt 46,0,49,39 from 26,0,29,19",
          "StretchBlt 4,0,45,39 from 4,0,25,19"}},
        {{0, 0, 49, 39}, {0, 0}, {"StretchBlt 0,0,49,39 from 0,0,29,19"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(R(c.dest) + " border " + P(c.border));
        RecordingDrawer d;
        DrawBitmapWithBorders(d, c.dest, bitmap, source, c.border, st, st, st, 90, NColorOp(4));
        Log expected;
        for (const auto& call : c.calls) expected.push_back(call + " a90 op4");
        EXPECT_EQ(d.log, expected);
    }
    // The edge and centre modes are each used where they belong.
    RecordingDrawer d;
    DrawBitmapWithBorders(d, NRect{0, 0, 49, 39}, bitmap, NRect{0, 0, 9, 9}, {2, 2}, NBitmapFill::Pattern,
                          NBitmapFill::HPattern, NBitmapFill::VPattern, 255, NColorOp(1));
    EXPECT_EQ(d.log.front(), "StretchBlt 2,0,7,1 from 2,0,7,1 a255 op1");  // top strip, first column of HPattern
    EXPECT_EQ(d.log.back(), "BitBlt 44,32,47,37 from 2,2 a255 op1");       // last centre tile of Pattern
    NBitmap empty;
    RecordingDrawer none;
    DrawBitmapWithBorders(none, NRect{0, 0, 49, 39}, empty, source, {4, 3}, st, st, st, 255, NColorOp(1));
    EXPECT_TRUE(none.log.empty());
}

TEST(NDrawerTest, SelectionRectangleAndSavedClip) {
    RecordingDrawer d;
    DrawSelectionRectangle(d, NRect{20, 30, 10, 5}, 7);
    // Fill: the style colour at ((200 + 1) * 50) >> 8 = 39; frame: the index's bytes as red, green and blue.
    EXPECT_EQ(d.log, (Log{"GetColor 7", "FillRectangle 10,5,20,30 c" + C(NColor{1, 2, 3, 39}) + " op1",
                          "Rectangle 10,5,20,30 c" + C(NColor::FromRGBA(7, 0, 0, 255)) + " op1"}));
    d.log.clear();
    DrawSelectionRectangle(d, NRect{0, 0, 1, 1}, 0x030201);
    EXPECT_EQ(d.log.back(), "Rectangle 0,0,1,1 c" + C(NColor::FromRGBA(1, 2, 3, 255)) + " op1");

    d.log.clear();
    {
        NSavedClipRect saved(d);
        d.SetClipRect(NRect{1, 1, 2, 2});
    }
    EXPECT_EQ(d.log, (Log{"SetClipRect 1,1,2,2", "SetClipRect 5,6,150,90"}));
}
