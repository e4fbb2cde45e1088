#pragma once
// NValueCallback: a plain function with a user-data word that an owner (a
// plug-in host, a parameter panel's control) calls to report a changed value
// as an argument block of four variants.

#include <cstdint>

#include "plugin/NPlugin.h"

// (user data, variant count 4, the block, 0); the result is not used.
using NValueCallbackFunction = int64_t (*)(void* userData, int32_t count, NHostCallArgs& args, int32_t reserved);

struct NValueCallback {
    NValueCallbackFunction function = nullptr;
    void* userData = nullptr;
};

// Calls the owner's callback, when it has one, with the value in variant 0
// and the other three plain values holding nothing (kind 1, 0). The block is destroyed (owned objects a
// callback left in it deleted, last variant first) even when the callback
// throws; the exception then reaches the caller.
void InvokeValueCallback(const NValueCallback& owner, int32_t value);
