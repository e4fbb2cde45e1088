#include "core/NException.h"

#include <atomic>

#include "core/text/NTranslationTable.h"
#include "core/text/format/NFormatter.h"

NException::~NException() = default;

NString TranslateText(const NString& text, const NString& context) {
    const NTranslationTable* table = GetTranslationTable();
    if (table == nullptr) return text;
    NString translation;
    TranslateLookup(*table, translation, text, context);
    return translation;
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

void NThrowFailure(int32_t code, const NString& message) { throw NException(NString(), message, code); }

void NThrowIndexOutOfRange() { NThrowGeneral("Index out of range."); }

void NThrowOutOfMemory() { NThrowGeneral(TranslateText("Out of memory.")); }

NString FormatSystemExceptionReport(const NString& qualifiedName) {
    // Deliberately not passed through TranslateText.
    return NFormatter(NString("SYSTEM EXCEPTION! {0}")).AddString(qualifiedName).GetResult();
}

void NReportSystemException(const char* qualifiedName) noexcept {
    try {
        LogDebugMessage(FormatSystemExceptionReport(qualifiedName));
    } catch (...) {
        // A failure while reporting is not reported again.
    }
}
