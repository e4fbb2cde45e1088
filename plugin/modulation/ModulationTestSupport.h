#pragma once
// Helpers of the modulation layer's tests: a plug-in of a few named
// parameters behind NModulationHost, a lock that counts how deeply it is
// held, and text helpers. Header only.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/text/NString.h"
#include "shapes/EditorsTestSupport.h"
#include "core/threads/NLock.h"
#include "plugin/modulation/NModulationHost.h"
#include "streams/xml/NXMLItem.h"
#include "values/units/NValueTexts.h"

namespace ModulationTestSupport {

// A re-entrant lock that remembers its deepest nesting.
class CountingLock final : public NSynchronizer {
public:
    int32_t Lock(int32_t ms) override {
        const int32_t r = lock_.Lock(ms);
        if (++depth > maxDepth) maxDepth = depth;
        ++acquisitions;
        return r;
    }
    void Unlock() override {
        --depth;
        lock_.Unlock();
    }
    int32_t depth = 0;
    int32_t maxDepth = 0;
    int32_t acquisitions = 0;

private:
    NLock lock_;
};

struct Write {
    int32_t index;
    double value;
};

class FakeHost : public NModulationHost {
public:
    explicit FakeHost(std::vector<std::string> ids) {
        for (const std::string& id : ids) parameters.push_back({NString::CopyText(id.c_str()), 0.0});
    }
    int32_t GetParameterCount() override { return static_cast<int32_t>(parameters.size()); }
    NString GetParameterID(int32_t index) override { return Valid(index) ? parameters[index].id : NString(); }
    int32_t FindParameterByID(const NString& id) override {
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].id.CompareNoCase(id) == 0) return static_cast<int32_t>(i);
        return -1;
    }
    // Exact, else the longest common prefix (a simple stand-in for "most similar").
    int32_t FindParameterByIDApproximate(const NString& id) override {
        const int32_t exact = FindParameterByID(id);
        if (exact >= 0) return exact;
        int32_t best = 0, bestLength = -1;
        for (size_t i = 0; i < parameters.size(); ++i) {
            int32_t n = 0;
            while (n < id.Length() && n < parameters[i].id.Length() && id[n] == parameters[i].id[n]) ++n;
            if (n > bestLength) {
                bestLength = n;
                best = static_cast<int32_t>(i);
            }
        }
        return best;
    }
    double GetParameter(int32_t index) override { return Valid(index) ? parameters[index].value : 0.0; }
    bool SetParameter(int32_t index, double value, bool) override {
        writes.push_back({index, value});
        if (index == failingIndex) return false;
        if (Valid(index)) parameters[index].value = value;
        return true;
    }
    bool IsParameterAvailable(int32_t index) override { return Valid(index) && !parameters[index].hidden; }
    bool CanRandomizeParameter(int32_t index) override { return Valid(index) && !parameters[index].fixed; }
    // The text of a parameter is its value in thousandths: "250" for 0.25.
    NString GetParameterValueNameFrom01(int32_t, double value) override {
        return NString::FormatInteger(static_cast<int64_t>(std::llround(value * 1000)), 10);
    }
    double ParseParameterValueName(int32_t, const NString& text) override {
        NNumberText n;
        return ScanNumberText(text, n) ? n.number / 1000.0 : 0.0;
    }
    NSynchronizer* ProcessingLock() override { return &lock; }
    double GetSampleRate() override { return sampleRate; }
    void RequestInterpolationReset() override { ++interpolationResets; }
    void SendAutomation(void* parameter) override { automationSent.push_back(parameter); }
    bool HasTemporaryParameters() override { return temporary; }
    void DestroyTemporaryAutomationAdapters() override { destroyedUnderLockDepth = lock.depth; }
    void UpdateModulatorTitles() override { ++titleUpdates; }
    void UpdateMultiParameterTitles() override { ++titleUpdates; }
    void ActualiseModulatorEditors() override { ++editorRefreshes; }

    bool Valid(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(parameters.size()); }

    struct Parameter {
        NString id;
        double value;
        bool hidden = false;
        bool fixed = false;  // not randomizable
    };
    std::vector<Parameter> parameters;
    std::vector<Write> writes;
    int32_t failingIndex = -1;  // a write of this parameter fails
    std::vector<void*> automationSent;
    CountingLock lock;
    double sampleRate = 48000.0;
    int32_t interpolationResets = 0;
    int32_t titleUpdates = 0;
    int32_t editorRefreshes = 0;
    bool temporary = false;
    int32_t destroyedUnderLockDepth = -1;
};

using editorstest::ParseXML;

inline std::string ToStd(const NString& text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i) out.push_back(static_cast<char>(text[i]));
    return out;
}

// The attribute's text, or "<missing>".
inline std::string Attr(NXMLItem& item, const char* name) {
    return item.HasAttribute(NString(name)) ? ToStd(item.GetAttribute()) : std::string("<missing>");
}

}  // namespace ModulationTestSupport
