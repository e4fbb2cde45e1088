#pragma once
// Texts between the host's interfaces and its output: UTF-8 for printing and comparing.

#include <cstddef>
#include <string>

#include "core/text/NString.h"

// The UTF-8 form of a text.
std::string QdUtf8(const NString& text);
// The UTF-8 form of UTF-16 text up to its terminator or max units.
std::string QdUtf8(const char16_t* text, size_t max);
// The 8-bit text of a fixed buffer, up to its terminator or max bytes.
std::string QdTextFromBuffer(const char* text, size_t max);
