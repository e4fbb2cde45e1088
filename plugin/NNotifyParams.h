#pragma once
// The record of plain change notifications: a code and the object concerned
// (host parameters send (0, themselves)).

#include <cstdint>

#include "core/threads/NEvent.h"

struct NOnNotifyParams : NEventParams {
    int32_t code = 0;
    NObject* object = nullptr;
};
