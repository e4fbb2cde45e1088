#include <gtest/gtest.h>
#include "editors/NEnvelope.h"
TEST(NEnvelopeBuild, Compiles) { NEnvelope e; EXPECT_EQ(e.points.Count(), 0); }
