#pragma once
// Helpers of the editors' model tests: XML items from text and back. Header only.

#include <memory>
#include <string>

#include "editors/NEnvelopeGraphModel.h"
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

}  // namespace editorstest
