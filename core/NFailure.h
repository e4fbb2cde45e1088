#pragma once
// The two failures of the lowest types (texts, byte blocks, lists, queues),
// declared below the text type so that those need not include the exception
// and with it the message formatting built on texts. Both throw NException
// with an empty context and code 0 (core/NException.cpp).

// "Index out of range." (a constant text).
[[noreturn]] void NThrowIndexOutOfRange();
// "Out of memory." through TranslateText.
[[noreturn]] void NThrowOutOfMemory();
