#include "plugin/modulation/controllers/AssignMultiParameterControllers.h"

#include <gtest/gtest.h>

#include <memory>

#include "plugin/modulation/ModulationTestSupport.h"
#include "plugin/modulation/controllers/NControllerSlots.h"
#include "plugin/modulation/controllers/NMultiParameter.h"

namespace {

using ModulationTestSupport::FakeHost;

class AssignMultiParameterControllersTest : public ::testing::Test {
protected:
    AssignMultiParameterControllersTest()
        : host({"Gain", "MultiParameter 1", "MultiParameter 2", "MultiParameter 3", "MultiParameter 4"}),
          slots(std::make_unique<NControllerSlots>(&host)),
          four(std::make_unique<NMultiParameter[]>(NMultiParameter::Count)) {}
    NController& Slot(int32_t k) { return slots->controllers[k]; }

    FakeHost host;
    std::unique_ptr<NControllerSlots> slots;
    std::unique_ptr<NMultiParameter[]> four;
};

TEST_F(AssignMultiParameterControllersTest, NamedMultiParametersTakeControllersInOrder) {
    four[0].name = NString("one");
    four[2].name = NString("three");
    Slot(0).value.v.f.value = 0.3;
    Slot(0).rangeMode = 1;
    AssignMultiParameterControllers(*slots, four.get());

    EXPECT_EQ(Slot(0).parameterID, NString("MultiParameter 1"));
    EXPECT_EQ(Slot(0).parameterIndex, 1);
    EXPECT_EQ(Slot(0).value.v.f.value, 0.0);
    EXPECT_EQ(Slot(0).maxValue.v.f.value, 1.0);
    EXPECT_EQ(Slot(0).rangeMode, 4);
    EXPECT_EQ(Slot(0).controller, 1);  // the first slot keeps its controller
    EXPECT_EQ(Slot(1).parameterID, NString("MultiParameter 1"));
    EXPECT_EQ(Slot(1).controller, 21);
    EXPECT_EQ(Slot(2).parameterID, NString("MultiParameter 3"));
    EXPECT_EQ(Slot(2).parameterIndex, 3);
    EXPECT_EQ(Slot(2).controller, 22);
    EXPECT_TRUE(Slot(3).parameterID.IsEmpty());
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(Slot(k).enabled.v.s.value, 0) << k;  // switches and channels are the user's
        EXPECT_EQ(Slot(k).channel, 0) << k;
    }
}

TEST_F(AssignMultiParameterControllersTest, SwitchedOnSlotsAreKeptAndUseUpTheirNumber) {
    four[0].name = NString("one");
    four[2].name = NString("three");
    for (int32_t k : {0, 1}) {
        Slot(k).enabled.v.s.value = 1;
        Slot(k).parameterID = NString("Gain");
        Slot(k).controller = 7;
    }
    AssignMultiParameterControllers(*slots, four.get());
    for (int32_t k : {0, 1}) {
        EXPECT_EQ(Slot(k).parameterID, NString("Gain")) << k;
        EXPECT_EQ(Slot(k).controller, 7) << k;
    }
    EXPECT_EQ(Slot(2).parameterID, NString("MultiParameter 3"));
    EXPECT_EQ(Slot(2).controller, 22);
}

TEST_F(AssignMultiParameterControllersTest, ApproximateLookupWritesThePluginsSpelling) {
    FakeHost other({"Gain", "multiparameter 1"});
    for (NController& slot : slots->controllers) slot.plugin = &other;
    AssignMultiParameterControllers(*slots, four.get());  // nothing named: only the first slot
    EXPECT_EQ(Slot(0).parameterIndex, 1);
    EXPECT_EQ(Slot(0).parameterID, NString("multiparameter 1"));
    EXPECT_TRUE(Slot(1).parameterID.IsEmpty());
}

}  // namespace
