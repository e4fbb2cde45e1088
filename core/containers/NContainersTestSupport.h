#pragma once
// Test helpers of the containers: an object that counts the live instances, to show that holders delete
// exactly what they own.

#include "core/NObject.h"

namespace NContainersTestSupport {

struct Counted : NObject {
    explicit Counted(int* live) : live(live) { ++*live; }
    ~Counted() override { --*live; }
    int* live;
};

}  // namespace NContainersTestSupport
