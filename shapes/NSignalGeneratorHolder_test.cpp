#include "shapes/NSignalGeneratorHolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

static_assert(!std::is_copy_assignable_v<NSignalGeneratorHolder>);

namespace {

// A generator whose settings and table differ from the defaults.
void SignalGeneratorHolderTestEdit(NSignalGenerator& g) {
    g.value = 11.0;
    g.Operations.Phase = 0.25;
    g.ComputeWaveTable();
}

bool SignalGeneratorHolderTestSameTable(const NSignalGenerator& a, const NSignalGenerator& b) {
    for (int32_t i = 0; i <= NSignalGenerator::TableSize; ++i)
        if (a.Table()[i] != b.Table()[i]) return false;
    return true;
}

}  // namespace

TEST(NSignalGeneratorHolder, CopyFollowsTheSourcesKind) {
    const NSignalGenerator defaults;
    auto edited = std::make_unique<NSignalGenerator>();
    SignalGeneratorHolderTestEdit(*edited);
    ASSERT_FALSE(SignalGeneratorHolderTestSameTable(*edited, defaults));
    auto outside = std::make_unique<NSignalGenerator>();

    enum Source { DefaultValue, SetValue, EditedUnsetValue, Reference };
    struct Case {
        Source source;
        bool set, holdsValue, refersToOutside, hasEditedContent;
    };
    const Case cases[] = {
        {DefaultValue, false, true, false, false},
        {SetValue, true, true, false, true},
        // Without the set flag the own value's content is not carried over.
        {EditedUnsetValue, false, true, false, false},
        {Reference, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.source));
        auto source = c.source == Reference ? std::make_unique<NSignalGeneratorHolder>(*outside)
                                            : std::make_unique<NSignalGeneratorHolder>();
        if (c.source == SetValue) source->SetValue(*edited);
        if (c.source == EditedUnsetValue) SignalGeneratorHolderTestEdit(source->Get());

        auto copy = std::make_unique<NSignalGeneratorHolder>(*source);
        EXPECT_EQ(&copy->Get() == &source->Get(), c.refersToOutside);
        // Reading the copy after the source is gone shows that it never points into the source.
        source.reset();
        EXPECT_EQ(copy->IsSet(), c.set);
        EXPECT_EQ(copy->HoldsValue(), c.holdsValue);
        EXPECT_EQ(&copy->Get() == outside.get(), c.refersToOutside);
        const NSignalGenerator& expected = c.hasEditedContent ? *edited : c.refersToOutside ? *outside : defaults;
        EXPECT_EQ(copy->Get().value, expected.value);
        EXPECT_EQ(copy->Get().Operations.Phase, expected.Operations.Phase);
        EXPECT_TRUE(SignalGeneratorHolderTestSameTable(copy->Get(), expected));
    }
}

TEST(NSignalGeneratorHolder, EditsReachTheGeneratorInUse) {
    auto outside = std::make_unique<NSignalGenerator>();
    auto byReference = std::make_unique<NSignalGeneratorHolder>(*outside);
    auto copyOfReference = std::make_unique<NSignalGeneratorHolder>(*byReference);
    copyOfReference->Get().value = 3.0;
    EXPECT_EQ(outside->value, 3.0);
    EXPECT_EQ(byReference->Get().value, 3.0);

    // A holder made to hold a copy stops referring to the outside generator.
    byReference->SetValue(*outside);
    EXPECT_TRUE(byReference->HoldsValue());
    EXPECT_TRUE(byReference->IsSet());
    byReference->Get().value = 7.0;
    EXPECT_EQ(outside->value, 3.0);
    // Moving copies: the new holder has a value of its own with the same content.
    NSignalGeneratorHolder moved(std::move(*byReference));
    byReference.reset();
    EXPECT_TRUE(moved.HoldsValue());
    EXPECT_EQ(moved.Get().value, 7.0);
}
