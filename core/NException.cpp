#include "core/NException.h"

#include <atomic>

#include "core/NFormatter.h"

NException::~NException() = default;

NString TranslateText(const NString& text, const NString& /*context*/) {
    return text;
}

namespace {
std::atomic<NDebugMessageSink> debugMessageSink{nullptr};
}  // namespace

void LogDebugMessage(const NString& text) {
    NDebugMessageSink sink = debugMessageSink.load(std::memory_order_acquire);
    if (sink != nullptr) sink(text);
}

NDebugMessageSink SetDebugMessageSink(NDebugMessageSink sink) noexcept {
    return debugMessageSink.exchange(sink, std::memory_order_acq_rel);
}

void NThrowIndexOutOfRange() {
    throw NException(NString(), "Index out of range.", NException::General);
}

void NThrowOutOfMemory() {
    throw NException(NString(), TranslateText("Out of memory.", NString()), NException::General);
}

NString FormatSystemExceptionReport(const NString& qualifiedName) {
    // Deliberately not passed through TranslateText.
    return NFormatter("SYSTEM EXCEPTION! {0}").AddString(qualifiedName).GetResult();
}

void NReportSystemException(const char* qualifiedName) noexcept {
    try {
        LogDebugMessage(FormatSystemExceptionReport(qualifiedName));
    } catch (...) {
        // A failure while reporting is not reported again.
    }
}
