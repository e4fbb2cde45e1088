#include "plugin/parameters/NValueCallback.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

struct ValueCallbackTestSeen {
    void* userData = nullptr;
    int32_t count = -1, reserved = -1;
    int64_t values[4] = {-9, -9, -9, -9};
    int32_t kinds[4] = {-9, -9, -9, -9};
    int32_t calls = 0;
};

int64_t ValueCallbackTestRecord(void* userData, int32_t count, NHostCallArgs& args, int32_t reserved) {
    auto* seen = static_cast<ValueCallbackTestSeen*>(userData);
    seen->userData = userData;
    seen->count = count;
    seen->reserved = reserved;
    for (int32_t k = 0; k < 4; ++k) {
        seen->values[k] = args.Value(k);
        seen->kinds[k] = args.Tag(k).Kind();
    }
    ++seen->calls;
    return 0;
}

// Notes its index in a shared log when deleted.
struct ValueCallbackTestObject : NObject {
    ValueCallbackTestObject(std::vector<int>& log, int index) : log_(log), index_(index) {}
    ~ValueCallbackTestObject() override { log_.push_back(index_); }
    std::vector<int>& log_;
    int index_;
};

struct ValueCallbackTestOwned {
    std::vector<int> deleted;
    bool fail = false;
};

// Leaves owned objects in variants 1 and 3, then returns or throws.
int64_t ValueCallbackTestLeaveObjects(void* userData, int32_t, NHostCallArgs& args, int32_t) {
    auto* owned = static_cast<ValueCallbackTestOwned*>(userData);
    args.Tag(1).SetOwned(new ValueCallbackTestObject(owned->deleted, 1));
    args.Tag(3).SetOwned(new ValueCallbackTestObject(owned->deleted, 3));
    if (owned->fail) throw std::runtime_error("callback failed");
    return 1;
}

}  // namespace

TEST(InvokeValueCallback, PassesTheValueInTheFirstOfFourVariants) {
    const int32_t values[] = {
        0, 1, -1, 12345, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    for (const int32_t value : values) {
        SCOPED_TRACE(value);
        ValueCallbackTestSeen seen;
        InvokeValueCallback(NValueCallback{ValueCallbackTestRecord, &seen}, value);
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.userData, &seen);
        EXPECT_EQ(seen.count, 4);
        EXPECT_EQ(seen.reserved, 0);
        EXPECT_EQ(seen.values[0], value);
        EXPECT_EQ(seen.values[1], 0);
        EXPECT_EQ(seen.values[2], 0);
        EXPECT_EQ(seen.values[3], 0);
        // All four are plain values (kind 1); the last three hold nothing.
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(seen.kinds[k], NTag::NotOwned) << k;
    }
    // An owner without a callback: nothing is called, nothing fails.
    EXPECT_NO_THROW(InvokeValueCallback(NValueCallback{}, 5));
}

TEST(InvokeValueCallback, TheBlockIsDestroyedLastVariantFirstEvenWhenTheCallbackThrows) {
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        ValueCallbackTestOwned owned;
        owned.fail = fail;
        const NValueCallback owner{ValueCallbackTestLeaveObjects, &owned};
        if (fail)
            EXPECT_THROW(InvokeValueCallback(owner, 7), std::runtime_error);
        else
            EXPECT_NO_THROW(InvokeValueCallback(owner, 7));
        EXPECT_EQ(owned.deleted, (std::vector<int>{3, 1}));
    }
}
