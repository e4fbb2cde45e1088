#include "core/containers/NTag.h"

#include <gtest/gtest.h>

#include "core/containers/NOwnerPointer.h"
#include "core/containers/NContainersTestSupport.h"

using NContainersTestSupport::Counted;

TEST(NTag, ResetDeletesOnlyOwnedObjects) {
    int live = 0;
    Counted outside(&live);
    NTag tag;
    EXPECT_EQ(tag.Kind(), NTag::Empty);
    tag.SetNotOwned(&outside);
    tag.Reset();
    EXPECT_EQ(tag.Kind(), NTag::Empty);
    EXPECT_EQ(live, 1);  // not owned: alive

    tag.SetOwned(new Counted(&live));
    EXPECT_EQ(live, 2);
    EXPECT_NE(tag.Object(), nullptr);
    tag.Reset();
    EXPECT_EQ(live, 1);
    EXPECT_EQ(tag.Kind(), NTag::Empty);
    tag.Reset();  // twice: nothing more
    EXPECT_EQ(live, 1);
    {
        NTag scoped;
        scoped.SetOwned(new Counted(&live));
        scoped.SetOwned(new Counted(&live));  // the first is deleted on replacement
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 1);
}

TEST(NOwnerPointer, ResetDeletesOnlyWhenOwning) {
    int live = 0;
    Counted outside(&live);
    NOwnerPointer<Counted> notOwning(&outside, false);
    notOwning.Reset();
    EXPECT_EQ(notOwning.Get(), &outside);  // flag clear: nothing happens
    EXPECT_EQ(live, 1);

    NOwnerPointer<> owning(new Counted(&live), true);
    EXPECT_EQ(live, 2);
    owning.Reset();
    EXPECT_EQ(owning.Get(), nullptr);
    EXPECT_EQ(live, 1);
    {
        NOwnerPointer<Counted> scoped(new Counted(&live), true);
        NOwnerPointer<Counted> moved(std::move(scoped));
        EXPECT_EQ(scoped.Get(), nullptr);
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 1);
}

TEST(NOwnerPointer, MadeObjectsPassToBaseHoldersWithTheirOwnsFlag) {
    int live = 0;
    Counted outside(&live);
    {
        NOwnerPointer<NObject> owning(NMakeOwned<Counted>(&live));
        NOwnerPointer<Counted> borrowedSource(&outside, false);
        NOwnerPointer<NObject> borrowed(std::move(borrowedSource));
        EXPECT_EQ(live, 2);
        EXPECT_TRUE(owning.Owns());
        EXPECT_FALSE(borrowed.Owns());
        EXPECT_EQ(borrowed.Get(), &outside);
        EXPECT_EQ(borrowedSource.Get(), nullptr);
    }
    EXPECT_EQ(live, 1);  // only the made object went with its holder
}

TEST(NTaggedString, DestroyingDeletesAnOwnedObjectAndReleasesTheText) {
    int live = 0;
    Counted outside(&live);
    const NString text(u"shared");
    {
        NTaggedString owning{text, {}};
        owning.tag.SetOwned(new Counted(&live));
        NTaggedString referring{text, {}};
        referring.tag.SetNotOwned(&outside);
        EXPECT_EQ(live, 2);
        EXPECT_EQ(text.ReferenceCount(), 3);
    }
    EXPECT_EQ(live, 1);  // only the owned object went
    EXPECT_EQ(text.ReferenceCount(), 1);
}
