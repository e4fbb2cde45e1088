#include "core/NException.h"

#include <atomic>

NException::~NException() = default;

NString TranslateText(const NString& text, const NString& /*context*/) {
    return text;
}

namespace {
std::atomic<NDebugMessageSink> debugMessageSink{nullptr};

// Fills the first "{0}" of a format. Kept in one place so that the report
// can move to the formatter without touching the catch sites.
NString FillPlaceholderZero(const NString& format, const NString& argument) {
    for (int32_t i = 0; i + 2 < format.Length(); ++i) {
        if (format[i] == u'{' && format[i + 1] == u'0' && format[i + 2] == u'}') {
            NString result = format.Mid(0, i);
            result.Append(argument);
            result.Append(format.Mid(i + 3, format.Length() - i - 3));
            return result;
        }
    }
    return format;
}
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
    return FillPlaceholderZero("SYSTEM EXCEPTION! {0}", qualifiedName);
}

void NReportSystemException(const char* qualifiedName) noexcept {
    try {
        LogDebugMessage(FormatSystemExceptionReport(qualifiedName));
    } catch (...) {
        // A failure while reporting is not reported again.
    }
}
