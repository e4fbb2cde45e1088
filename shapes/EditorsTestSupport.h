#pragma once
// Helpers of the editors' model tests: XML items from text and back, envelopes to copy and compare.
// Header only.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "shapes/NEnvelope.h"
#include "shapes/NEnvelopeGraphModel.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"

namespace editorstest {

inline std::unique_ptr<NXMLItem> ParseXML(const std::string& text) {
    NMemoryStream stream;
    stream.Write(text.data(), static_cast<int32_t>(text.size()));
    stream.Seek(0, NStream::FromStart);
    auto item = std::make_unique<NXMLItem>();
    item->Load(stream);
    return item;
}

inline std::string SaveXML(const NXMLItem& item) {
    NMemoryStream stream;
    item.Save(stream, true, "utf-8");
    stream.Seek(0, NStream::FromStart);
    std::string out(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Read(out.data(), static_cast<int32_t>(out.size()));
    // Without the declaration and the final line feed.
    const size_t body = out.find("?>\n");
    if (body != std::string::npos) out.erase(0, body + 3);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The 7-bit text of a string (test messages are ASCII).
inline std::string Text(const NString& v) {
    std::string s;
    for (int32_t i = 0; i < v.Length(); ++i) s.push_back(static_cast<char>(v[i]));
    return s;
}

inline std::string Attr(NXMLItem& item, const char* name) {
    if (!item.HasAttribute(name)) return "<missing>";
    NString v = item.GetAttribute();
    std::string s;
    for (int32_t i = 0; i < v.Length(); ++i) s.push_back(static_cast<char>(v[i]));
    return s;
}

// Shows a graph's envelope, X 0..100 and Y 0..1, in pixels 0..200 by 0..100
// (Y upward): pixel x = 2 x, pixel y = 100 - 100 y.
inline void ShowEnvelopeGraphWhole(NEnvelopeGraphModel& graph) {
    NEnvelopeTransform& t = graph.mapping;
    t.offsetX = 0.0;
    t.scaleX = 2.0;
    t.inverseScaleX = 0.5;
    t.originX = 0.0;
    t.offsetY = 0.0;
    t.scaleY = -100.0;
    t.inverseScaleY = -0.01;
    t.originY = 100.0;
    t.SetRanges(*graph.GetEnvelope());
}

// An envelope of n points over its own ranges, each point with fields of its own, so that a copy that drops
// or mixes up any field shows.
inline NEnvelope VariedEnvelope(int32_t n) {
    NEnvelope e(0.0, 2.0, -1.0, 1.0);
    e.DrawingMode = n % 2 == 1;
    e.SnapToGridY = n > 2;
    for (int32_t i = 0; i < n; ++i) {
        NEnvelopePoint p(n > 1 ? 2.0 * i / (n - 1) : 1.0, (i % 3) * 0.5 - 0.5);
        p.Type = i % EnvelopeSines;
        p.c = 0.1 * i;
        p.SmoothX1 = i == 1 ? 0.25 : 0.0;
        p.Flags |= i == 0 ? NEnvelopePoint::FixedX : 0u;
        e.points.Add(p);
    }
    return e;
}

// Every field of the ranges, the modes and the points.
inline void ExpectSameEnvelope(const NEnvelope& a, const NEnvelope& b) {
    EXPECT_EQ(a.MinX, b.MinX);
    EXPECT_EQ(a.MaxX, b.MaxX);
    EXPECT_EQ(a.MinY, b.MinY);
    EXPECT_EQ(a.MaxY, b.MaxY);
    EXPECT_EQ(a.DrawingMode, b.DrawingMode);
    EXPECT_EQ(a.SnapToGridX, b.SnapToGridX);
    EXPECT_EQ(a.SnapToGridY, b.SnapToGridY);
    ASSERT_EQ(a.points.Count(), b.points.Count());
    for (int32_t i = 0; i < a.points.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.points[i].x, b.points[i].x);
        EXPECT_EQ(a.points[i].y, b.points[i].y);
        EXPECT_EQ(a.points[i].Flags, b.points[i].Flags);
        EXPECT_EQ(a.points[i].Type, b.points[i].Type);
        EXPECT_EQ(a.points[i].c, b.points[i].c);
        EXPECT_EQ(a.points[i].SmoothX1, b.points[i].SmoothX1);
    }
}

}  // namespace editorstest
