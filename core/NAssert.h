#pragma once
// QD_ASSERT(condition, message): a contract the code relies on and its callers must keep (a precondition,
// a block size, an index in range). Checked in debug builds and in the sanitizer builds, where a broken
// contract prints the condition, the message and the place, then aborts. Elsewhere it costs nothing: the
// condition is still compiled (so it stays valid code) but never evaluated, so it must have no effect the
// program needs.
//
// Only for what no input can break: whatever a host, a file or a user hands in is checked and handled,
// never asserted.

#if defined(QD_ASSERTIONS) || !defined(NDEBUG)
#define QD_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0) : NAssertionFailed(#condition, message, __FILE__, __LINE__))
inline constexpr bool NAssertionsChecked = true;
#else
#define QD_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)) + sizeof(message))
inline constexpr bool NAssertionsChecked = false;
#endif

// Reports a broken contract on the standard error stream and aborts.
[[noreturn]] void NAssertionFailed(const char* condition, const char* message, const char* file, int line) noexcept;
