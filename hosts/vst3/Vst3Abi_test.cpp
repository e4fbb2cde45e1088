// The VST3 definitions against the interface's facts: identifier bytes in both layouts, the
// positions of operations in the call tables, and the reference-count holder.

#include <gtest/gtest.h>

#include "hosts/vst3/Vst3Abi.h"

namespace {

TEST(Vst3Abi, IdentifierBytesInBothLayouts) {
    const uint8_t elsewhere[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                   0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    const uint8_t com[16] = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                             0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    const Vst3Tuid a = Vst3MakeTuidIn(false, 0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    const Vst3Tuid b = Vst3MakeTuidIn(true, 0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    EXPECT_EQ(std::memcmp(a.bytes, elsewhere, 16), 0);
    EXPECT_EQ(std::memcmp(b.bytes, com, 16), 0);
    // This build's identifiers use its own layout.
    EXPECT_TRUE(Vst3Component::Iid.Matches(Vst3ComLayout ? com : elsewhere));
    EXPECT_FALSE(Vst3Component::Iid.Matches(nullptr));
    EXPECT_FALSE(Vst3Component::Iid == Vst3EditController::Iid);
}

// Each operation without arguments records its slot number, so calling the slot of the table
// directly shows whether the declaration order is the interface's.
int32_t lastSlot = -1;

class SlotComponent final : public Vst3Component {
public:
    Vst3Result queryInterface(const char*, void**) override { return lastSlot = 0; }
    uint32_t addRef() override { return static_cast<uint32_t>(lastSlot = 1); }
    uint32_t release() override { return static_cast<uint32_t>(lastSlot = 2); }
    Vst3Result initialize(Vst3Unknown*) override { return lastSlot = 3; }
    Vst3Result terminate() override { return lastSlot = 4; }
    Vst3Result getControllerClassId(char*) override { return lastSlot = 5; }
    Vst3Result setIoMode(int32_t) override { return lastSlot = 6; }
    int32_t getBusCount(int32_t, int32_t) override { return lastSlot = 7; }
    Vst3Result getBusInfo(int32_t, int32_t, int32_t, Vst3BusInfo&) override { return lastSlot = 8; }
    Vst3Result getRoutingInfo(Vst3RoutingInfo&, Vst3RoutingInfo&) override { return lastSlot = 9; }
    Vst3Result activateBus(int32_t, int32_t, int32_t, Vst3Bool) override { return lastSlot = 10; }
    Vst3Result setActive(Vst3Bool) override { return lastSlot = 11; }
    Vst3Result setState(Vst3BStream*) override { return lastSlot = 12; }
    Vst3Result getState(Vst3BStream*) override { return lastSlot = 13; }
};

class SlotProcessor final : public Vst3AudioProcessor {
public:
    Vst3Result queryInterface(const char*, void**) override { return lastSlot = 0; }
    uint32_t addRef() override { return static_cast<uint32_t>(lastSlot = 1); }
    uint32_t release() override { return static_cast<uint32_t>(lastSlot = 2); }
    Vst3Result setBusArrangements(Vst3Speakers*, int32_t, Vst3Speakers*, int32_t) override { return lastSlot = 3; }
    Vst3Result getBusArrangement(int32_t, int32_t, Vst3Speakers&) override { return lastSlot = 4; }
    Vst3Result canProcessSampleSize(int32_t) override { return lastSlot = 5; }
    uint32_t getLatencySamples() override { return static_cast<uint32_t>(lastSlot = 6); }
    Vst3Result setupProcessing(Vst3ProcessSetup&) override { return lastSlot = 7; }
    Vst3Result setProcessing(Vst3Bool) override { return lastSlot = 8; }
    Vst3Result process(Vst3ProcessData&) override { return lastSlot = 9; }
    uint32_t getTailSamples() override { return static_cast<uint32_t>(lastSlot = 10); }
};

class SlotController final : public Vst3EditController {
public:
    Vst3Result queryInterface(const char*, void**) override { return lastSlot = 0; }
    uint32_t addRef() override { return static_cast<uint32_t>(lastSlot = 1); }
    uint32_t release() override { return static_cast<uint32_t>(lastSlot = 2); }
    Vst3Result initialize(Vst3Unknown*) override { return lastSlot = 3; }
    Vst3Result terminate() override { return lastSlot = 4; }
    Vst3Result setComponentState(Vst3BStream*) override { return lastSlot = 5; }
    Vst3Result setState(Vst3BStream*) override { return lastSlot = 6; }
    Vst3Result getState(Vst3BStream*) override { return lastSlot = 7; }
    int32_t getParameterCount() override { return lastSlot = 8; }
    Vst3Result getParameterInfo(int32_t, Vst3ParameterInfo&) override { return lastSlot = 9; }
    Vst3Result getParamStringByValue(Vst3ParamId, Vst3ParamValue, Vst3Char*) override { return lastSlot = 10; }
    Vst3Result getParamValueByString(Vst3ParamId, Vst3Char*, Vst3ParamValue&) override { return lastSlot = 11; }
    Vst3ParamValue normalizedParamToPlain(Vst3ParamId, Vst3ParamValue) override { return lastSlot = 12; }
    Vst3ParamValue plainParamToNormalized(Vst3ParamId, Vst3ParamValue) override { return lastSlot = 13; }
    Vst3ParamValue getParamNormalized(Vst3ParamId) override { return lastSlot = 14; }
    Vst3Result setParamNormalized(Vst3ParamId, Vst3ParamValue) override { return lastSlot = 15; }
    Vst3Result setComponentHandler(Vst3ComponentHandler*) override { return lastSlot = 16; }
    Vst3Unknown* createView(const char*) override {
        lastSlot = 17;
        return nullptr;
    }
};

// Calls slot `slot` of the object's table as an operation with no arguments but the object.
template <class R>
int32_t CallSlot(void* object, int slot) {
    lastSlot = -1;
    auto table = *static_cast<void* const* const*>(object);
    reinterpret_cast<R (*)(void*)>(table[slot])(object);
    return lastSlot;
}

TEST(Vst3Abi, OperationsSitAtTheirSlots) {
    SlotComponent component;
    SlotProcessor processor;
    SlotController controller;
    struct Case {
        void* object;
        int slot;
        bool unsignedResult;
    };
    const Case cases[] = {
        {&component, 1, true},  {&component, 2, true},   {&component, 4, false},  {&processor, 6, true},
        {&processor, 10, true}, {&controller, 4, false}, {&controller, 8, false},
    };
    for (const Case& c : cases) {
        const int32_t hit =
            c.unsignedResult ? CallSlot<uint32_t>(c.object, c.slot) : CallSlot<int32_t>(c.object, c.slot);
        EXPECT_EQ(hit, c.slot);
    }
}

class Counted final : public Vst3Unknown {
public:
    Vst3Result queryInterface(const char* iid, void** object) override {
        if (!Vst3Unknown::Iid.Matches(iid)) return Vst3NoInterface;
        addRef();
        *object = this;
        return Vst3ResultOk;
    }
    uint32_t addRef() override { return count.Add(); }
    uint32_t release() override { return count.Release(); }
    Vst3RefCount count;
};

TEST(Vst3Abi, HoldersBalanceTheirReferences) {
    Counted object;  // count 1: the test's own
    {
        auto shared = Vst3Ptr<Vst3Unknown>::Share(&object);
        auto copy = shared;
        auto asked = Vst3Query<Vst3Unknown>(&object);
        EXPECT_TRUE(asked);
        EXPECT_EQ(object.addRef(), 5u);
        object.release();
        auto moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(moved.Get(), &object);
        EXPECT_FALSE(Vst3Query<Vst3Component>(&object)) << "an interface the object lacks gives an empty holder";
        EXPECT_FALSE(Vst3Query<Vst3Component>(static_cast<Vst3Unknown*>(nullptr)));
    }
    EXPECT_EQ(object.release(), 0u) << "every holder gave its reference back";
}

}  // namespace
