// Tests of ZeRefCounted and ZeRefPtr: shared lifetime, copies that start uncounted, moves and resets.
#include "core/containers/ZeRefCounted.h"

#include <gtest/gtest.h>
#include <utility>

namespace
{

struct Shared : ZeRefCounted
{
    explicit Shared(int& deaths)
        : deaths(&deaths)
    {
    }
    Shared(const Shared&) = default;
    ~Shared() override { ++*deaths; }
    int* deaths;
};

} // namespace

TEST(ZeRefCountedTest, LastReferenceDeletes)
{
    int deaths = 0;
    ZeRefPtr<Shared> a = ZeMakeRef<Shared>(deaths);
    EXPECT_EQ(a->GetRefCount(), 1);
    {
        ZeRefPtr<Shared> b = a;
        ZeRefPtr<ZeRefCounted> base = b;
        EXPECT_EQ(a->GetRefCount(), 3);
    }
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(deaths, 0);

    ZeRefPtr<Shared> moved = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(moved->GetRefCount(), 1);
    moved = moved; // self-assignment keeps the object
    EXPECT_EQ(moved->GetRefCount(), 1);
    moved.Reset();
    EXPECT_EQ(deaths, 1);
}

TEST(ZeRefCountedTest, CopiesStartWithoutReferences)
{
    int deaths = 0;
    ZeRefPtr<Shared> original = ZeMakeRef<Shared>(deaths);
    {
        Shared byValue(*original);
        EXPECT_EQ(byValue.GetRefCount(), 0);
        byValue = *original;
        EXPECT_EQ(byValue.GetRefCount(), 0);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(original->GetRefCount(), 1);

    // Resetting onto the object already held keeps it alive.
    original.Reset(original.Get());
    EXPECT_EQ(original->GetRefCount(), 1);
    EXPECT_EQ(deaths, 1);
}
