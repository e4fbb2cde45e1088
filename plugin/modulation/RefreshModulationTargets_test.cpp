#include "plugin/modulation/RefreshModulationTargets.h"

#include <gtest/gtest.h>

#include <memory>

#include "plugin/modulation/ModulationTestSupport.h"
#include "plugin/modulation/controllers/NControllerSlots.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "plugin/modulation/controllers/NMultiParameter.h"

using namespace ModulationTestSupport;

namespace {

TEST(RefreshModulationTargets, RebindsEverythingWhileBlocksAreHeldOff) {
    FakeHost host({"Gain", "Band 1 Freq", "Band 2 Freq", "Mix"});
    std::unique_ptr<NLFO[]> lfos(new NLFO[1]);
    std::unique_ptr<NMultiParameter[]> multis(new NMultiParameter[1]);
    lfos[0].owner = &host;
    multis[0].owner = &host;
    auto slots = std::make_unique<NControllerSlots>(&host);
    lfos[0].TargetAt(0).parameterID = NString("Mix");
    multis[0].TargetAt(0).parameterID = NString("Band 2 Freq");
    slots->controllers[0].parameterID = NString("Band 2 Fre");

    RefreshModulationTargets(host, lfos.get(), 1, multis.get(), 1, *slots);
    EXPECT_EQ(lfos[0].TargetAt(0).parameterIndex, 0);  // nothing happens without temporary parameters

    // The band count shrank: band 2's parameter is no longer available.
    host.temporary = true;
    host.parameters[2].hidden = true;
    RefreshModulationTargets(host, lfos.get(), 1, multis.get(), 1, *slots);
    EXPECT_EQ(host.destroyedUnderLockDepth, 1);
    EXPECT_EQ(host.lock.depth, 0);
    EXPECT_EQ(lfos[0].TargetAt(0).parameterIndex, 3);
    EXPECT_EQ(multis[0].TargetAt(0).parameterIndex, 0);
    EXPECT_FALSE(multis[0].TargetAt(0).enabled);
    EXPECT_EQ(slots->controllers[0].parameterIndex, 2);
    EXPECT_EQ(ToStd(slots->controllers[0].parameterID), "Band 2 Freq");
}

}  // namespace
