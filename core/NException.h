#pragma once
// NException, the one failure report of the class library, and the
// catch-all rule every entry point from a host, the system or a thread
// body follows: no exception ever leaves the plug-in.

#include <cstdint>
#include <type_traits>

#include "core/NFailure.h"
#include "core/text/NString.h"

// Thrown by value for every failure; handlers read only the message.
class NException {
public:
    // Failure categories (the code field).
    static constexpr int32_t General = 0;             // the default
    static constexpr int32_t NotImplemented = 1;      // the object does not provide the service
    static constexpr int32_t InvalidArgument = 2;     // invalid argument value
    static constexpr int32_t StreamFailure = 256;     // read, write, seek or content failure
    static constexpr int32_t OpenFailure = 257;       // cannot open, create or initialise
    static constexpr int32_t NotInitialized = 258;    // stream used before initialisation
    static constexpr int32_t SocketFailure = 512;     // socket and connection failure
    static constexpr int32_t HTTPReplyFailure = 513;  // malformed reply or missing header
    static constexpr int32_t DrawingFailure = 768;    // drawing-object failure

    // Stores shared copies of both texts. Every throw site passes an empty context.
    NException(const NString& context, const NString& message, int32_t code = General)
        : context_(context), message_(message), code_(code) {}
    NException(const NException&) = default;
    NException& operator=(const NException&) = default;
    virtual ~NException();

    const NString& Context() const noexcept { return context_; }
    const NString& Message() const noexcept { return message_; }
    int32_t Code() const noexcept { return code_; }

private:
    NString context_;
    NString message_;
    int32_t code_;
};

// The hook every user-visible message format passes through before its
// placeholders are filled: the text's translation in context from the
// installed translation table (core/text/NTranslationTable.h); the text
// unchanged without a table or an entry. The controls' translation lookup
// asks the hook for this; no code of the program installs a table, so in the
// shipped program every text comes back unchanged and the context is unused.
NString TranslateText(const NString& text, const NString& context = NString());

// The library's debug-message sink: it does nothing unless a sink is
// installed, and the program installs none (tests install one to count the
// reports of the catch-all rule).
void LogDebugMessage(const NString& text);

using NDebugMessageSink = void (*)(const NString& text);
// Installs a sink for LogDebugMessage (null: silent again); returns the
// previous one. Meant for start-up and tests, not for concurrent switching.
NDebugMessageSink SetDebugMessageSink(NDebugMessageSink sink) noexcept;

// The library's throws: an NException with an empty context, the message as
// given (user-visible texts are passed through TranslateText by the caller)
// and the code of the failure kind; one helper per kind.
[[noreturn]] void NThrowFailure(int32_t code, const NString& message);
[[noreturn]] inline void NThrowGeneral(const NString& message) { NThrowFailure(NException::General, message); }
[[noreturn]] inline void NThrowNotImplemented(const NString& message) {
    NThrowFailure(NException::NotImplemented, message);
}
[[noreturn]] inline void NThrowInvalidArgument(const NString& message) {
    NThrowFailure(NException::InvalidArgument, message);
}
[[noreturn]] inline void NThrowStreamFailure(const NString& message) {
    NThrowFailure(NException::StreamFailure, message);
}
[[noreturn]] inline void NThrowNotInitialized(const NString& message) {
    NThrowFailure(NException::NotInitialized, message);
}

// "SYSTEM EXCEPTION! {0}" filled with the qualified name of the catching method.
NString FormatSystemExceptionReport(const NString& qualifiedName);
// Passes FormatSystemExceptionReport(qualifiedName) to LogDebugMessage; a
// failure while reporting is swallowed.
void NReportSystemException(const char* qualifiedName) noexcept;

// Catch-all for an entry point that returns a value: runs body; an
// NException is dropped silently, any other exception is reported once
// through LogDebugMessage; in both cases failureValue is returned.
//   return NCatchAll("NModule::DLLLoaded", false, [&] { ...; return true; });
template <class F, class R = std::invoke_result_t<F&>>
R NCatchAll(const char* qualifiedName, std::type_identity_t<R> failureValue, F&& body) noexcept {
    try {
        return body();
    } catch (const NException&) {
    } catch (...) {
        NReportSystemException(qualifiedName);
    }
    return failureValue;
}

// Catch-all for a guarded call after which the entry goes on: the same
// handling; returns true when the body ran to its end.
template <class F>
bool NCatchAll(const char* qualifiedName, F&& body) noexcept {
    try {
        body();
        return true;
    } catch (const NException&) {
    } catch (...) {
        NReportSystemException(qualifiedName);
    }
    return false;
}
