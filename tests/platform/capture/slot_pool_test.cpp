/*
 * Checks that a pool of shared picture slots lends out four at most, reuses one once its holder
 * lets go, and sets free slots of another size or format aside until the retired ones are taken.
 * Dropping a shared pointer is what frees a slot, so each test depends on exactly when its
 * references end.
 */
#include <gtest/gtest.h>

#include "platform/capture/slot_pool.hpp"

namespace {

using platform::kFormatBgra8;
using platform::SlotPool;

TEST(SlotPoolTest, AFreeSlotIsReusedAndFourInUseLeaveNone) {
    SlotPool pool;
    std::vector<std::shared_ptr<platform::Slot>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(pool.AcquireSlot(8, 4, kFormatBgra8));
        ASSERT_TRUE(held.back());
    }
    EXPECT_EQ(held[0]->rowPitch, 32u);
    EXPECT_FALSE(pool.AcquireSlot(8, 4, kFormatBgra8)) << "the picture is dropped";

    // A bare pointer adds no reference; a shared copy would keep the slot in use after the reset.
    platform::Slot* const second = held[1].get();
    held[1].reset();
    EXPECT_EQ(pool.AcquireSlot(8, 4, kFormatBgra8).get(), second);
    EXPECT_EQ(pool.Size(), 4u);
}

TEST(SlotPoolTest, ASizeChangeRetiresFreeSlotsWhileOneInUseStaysAndCounts) {
    SlotPool pool;
    std::shared_ptr<platform::Slot> application = pool.AcquireSlot(8, 4, kFormatBgra8);
    // The returned pointer dies with this statement, so the slot is free at once and the weak
    // pointer only watches its lifetime.
    std::weak_ptr<platform::Slot> free = pool.AcquireSlot(8, 4, kFormatBgra8);
    ASSERT_EQ(pool.Size(), 2u);

    std::shared_ptr<platform::Slot> resized = pool.AcquireSlot(16, 8, kFormatBgra8);
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->width, 16u);
    EXPECT_EQ(pool.Size(), 2u) << "the held slot of the old size still counts";
    // The pool never destroys a slot itself: that happens where the retired ones are taken.
    EXPECT_FALSE(free.expired());
    EXPECT_EQ(pool.TakeRetired().size(), 1u);
    EXPECT_TRUE(free.expired());

    std::weak_ptr<platform::Slot> old = application;
    application.reset();
    resized.reset();
    // The size stays 16x8, so the format alone retires the second slot.
    pool.AcquireSlot(16, 8, platform::kFormatRgba16Float);
    EXPECT_EQ(pool.TakeRetired().size(), 2u) << "the old size and the 8-bit one, once free";
    EXPECT_TRUE(old.expired());
}

TEST(SlotPoolTest, ClearingLeavesSlotsInUseToTheirHolders) {
    SlotPool pool;
    std::shared_ptr<platform::Slot> held = pool.AcquireSlot(2, 2, kFormatBgra8);
    held->Pixels()[0] = 7;
    pool.Clear();
    EXPECT_EQ(pool.Size(), 0u);
    pool.TakeRetired();
    EXPECT_EQ(held->Pixels()[0], 7);
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
