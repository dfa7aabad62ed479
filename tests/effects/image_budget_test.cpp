/*
 * Tests the shared count of image memory and what draws on it: plain reservations, counted heap
 * blocks and claims that own their bytes. The count belongs to the whole process, so the tests
 * that use it note it at the start, compare with that rather than with zero, and give back what
 * they took. Refusals near the limit can be provoked with FilledBudget, which takes up the free
 * space but for a chosen rest. The last test checks size arithmetic and does not read the count.
 */
#include "effects/image_budget.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

// Holds everything the budget has left, so that a test can meet its edge exactly.
class FilledBudget {
public:
    explicit FilledBudget(uint64_t leave) {
        // Needs at least `leave` bytes free, as a negative rest would wrap round in the unsigned
        // member. Reading and reserving are two steps, so no other thread may reserve in between.
        held_ = ImageMemoryBudget::kTotalLimit - ImageMemoryBudget::UsedBytes() - leave;
        EXPECT_TRUE(ImageMemoryBudget::TryReserve(held_));
    }
    // Returns what the constructor took and no more; bytes the test reserved meanwhile are the
    // test's to give back.
    ~FilledBudget() { ImageMemoryBudget::GiveBack(held_); }

private:
    uint64_t held_ = 0;
};

TEST(ImageBudget, ReservationsFillTheBudgetExactlyAndFailAtOnceBeyondIt) {
    const int64_t before = ImageMemoryBudget::UsedBytes();
    const uint64_t free = ImageMemoryBudget::kTotalLimit - before;
    // One byte more than is free is the smallest request that must fail, and a refusal must leave
    // the count alone.
    EXPECT_FALSE(ImageMemoryBudget::TryReserve(free + 1));
    EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before);
    ASSERT_TRUE(ImageMemoryBudget::TryReserve(free));
    EXPECT_EQ(ImageMemoryBudget::UsedBytes(), int64_t(ImageMemoryBudget::kTotalLimit));
    EXPECT_FALSE(ImageMemoryBudget::TryReserve(1));
    ImageMemoryBudget::GiveBack(free);
    EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before);
}

TEST(ImageBudget, ConcurrentReservationsNeverOvershoot) {
    const int64_t before = ImageMemoryBudget::UsedBytes();
    {
        FilledBudget full(100 * kMiB);
        // One counter per thread, so that the threads share nothing but the budget. The vector is
        // not resized while they hold references into it.
        std::vector<int> won(8, 0);
        std::vector<std::thread> threads;
        for (int& count : won) {
            threads.emplace_back([&count] {
                // 8 threads try 50 times, which makes 400 tries for 100 places of 1 MiB.
                for (int i = 0; i < 50; ++i) count += ImageMemoryBudget::TryReserve(kMiB) ? 1 : 0;
            });
        }
        for (std::thread& thread : threads) thread.join();
        int total = 0;
        for (int count : won) total += count;
        // More than 100 would be an overshoot, fewer a refusal while there was still room.
        EXPECT_EQ(total, 100);
        EXPECT_EQ(ImageMemoryBudget::UsedBytes(), int64_t(ImageMemoryBudget::kTotalLimit));
        ImageMemoryBudget::GiveBack(100 * kMiB);
    }
    EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before);
}

TEST(ImageBudget, BlocksCountTheirRequestedBytesAndStayAligned) {
    const int64_t before = ImageMemoryBudget::UsedBytes();
    EXPECT_EQ(BudgetedAlloc(ImageMemoryBudget::kBlockLimit + 1), nullptr);
    EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before);

    void* largest = BudgetedAlloc(ImageMemoryBudget::kBlockLimit);
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before + int64_t(ImageMemoryBudget::kBlockLimit));
    BudgetedFree(largest);

    // An empty block is a real pointer that has to be freed, yet it adds nothing to the count: it
    // stays alive through the loop, where the count is `before` plus the loop's own block.
    void* empty = BudgetedAlloc(0);
    ASSERT_NE(empty, nullptr);
    for (std::size_t bytes : {1, 3, 17, 100}) {
        void* block = BudgetedAlloc(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << bytes;
        // Requested bytes are what counts, so 3 bytes add 3, whatever the alignment costs.
        EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before + int64_t(bytes));
        BudgetedFree(block);
    }
    BudgetedFree(empty);
    BudgetedFree(nullptr);
    EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before);
}

TEST(ImageBudget, ReallocAdjustsTheCountAndKeepsTheOldBlockOnFailure) {
    const int64_t before = ImageMemoryBudget::UsedBytes();
    // With no old block this is a plain allocation.
    auto* block = static_cast<unsigned char*>(BudgetedRealloc(nullptr, 64));
    ASSERT_NE(block, nullptr);
    std::memset(block, 7, 64);

    block = static_cast<unsigned char*>(BudgetedRealloc(block, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[63], 7);
    // The new size replaces the old one: 4096, not 64 + 4096.
    EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before + 4096);

    block = static_cast<unsigned char*>(BudgetedRealloc(block, 32));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[31], 7);
    EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before + 32);

    // The result is not stored in block: after a failure the old block is still valid and owned,
    // and storing null would lose it.
    EXPECT_EQ(BudgetedRealloc(block, ImageMemoryBudget::kBlockLimit + 1), nullptr);
    EXPECT_EQ(block[31], 7);
    EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before + 32);
    {
        FilledBudget full(16);
        // Growing from 32 to 64 takes at least 32 more bytes, and 16 are left.
        EXPECT_EQ(BudgetedRealloc(block, 64), nullptr);
        EXPECT_EQ(block[31], 7);
    }
    EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before + 32);

    // Here null means freed, not failed, so block must not be used afterwards.
    EXPECT_EQ(BudgetedRealloc(block, 0), nullptr);
    EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before);
}

TEST(ImageBudget, ClaimsHoldResizeAndHandOverTheirBytes) {
    const int64_t before = ImageMemoryBudget::UsedBytes();
    {
        ImageBudgetClaim first;
        ASSERT_TRUE(first.Resize(10 * kMiB));
        EXPECT_TRUE(first.Resize(4 * kMiB));
        EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before + int64_t(4 * kMiB));

        // Taking from itself must not drop the bytes.
        first.TakeFrom(first);
        EXPECT_EQ(first.Bytes(), 4 * kMiB);

        ImageBudgetClaim second;
        ASSERT_TRUE(second.Resize(kMiB));
        // The receiver gives up its own 1 MiB and takes over the 4, so the count ends 4 MiB above
        // the start, not 5.
        second.TakeFrom(first);
        EXPECT_EQ(second.Bytes(), 4 * kMiB);
        EXPECT_EQ(first.Bytes(), 0u);
        EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before + int64_t(4 * kMiB));

        ImageBudgetClaim moved(std::move(second));
        EXPECT_EQ(moved.Bytes(), 4 * kMiB);
        {
            FilledBudget full(kMiB);
            // From 4 to 6 MiB takes 2 more and 1 is free; the claim keeps what it had.
            EXPECT_FALSE(moved.Resize(6 * kMiB));
            EXPECT_EQ(moved.Bytes(), 4 * kMiB);
        }
        EXPECT_TRUE(moved.Resize(0));
        EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before);
        // Leaves bytes for the destructor to give back, which the check after the block confirms.
        ASSERT_TRUE(moved.Resize(kMiB));
    }
    EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before);
}

TEST(ImageBudget, ImageSizesAreCheckedPerAxisAndPerBlock) {
    struct Case {
        uint32_t width, height, layers;
        uint64_t texelBytes;
        bool allowed;
    };
    // 8192 x 4096 x 4 is exactly 128 MiB and passes; 5793 x 5793 x 4 is 134235396 bytes, just
    // above it, and fails. 16385 x 1 fails on its axis although it needs just 65540 bytes, and
    // 16385 layers fail the same way.
    const Case cases[] = {
        {8192, 4096, 1, 4, true},  {5792, 5792, 1, 4, true},   {5793, 5793, 1, 4, false},
        {2896, 2896, 1, 16, true}, {2897, 2897, 1, 16, false}, {16384, 1, 1, 4, true},
        {16385, 1, 1, 4, false},   {1, 1, 16385, 4, false},    {0, 1, 1, 4, false},
        {1, 1, 1, 0, false},       {512, 512, 6, 4, true},     {4096, 4096, 3, 4, false},
    };
    for (const Case& c : cases) {
        uint64_t total = 0;
        EXPECT_EQ(CheckImageSize(c.width, c.height, c.layers, c.texelBytes, total), c.allowed)
            << c.width << "x" << c.height << "x" << c.layers << " of " << c.texelBytes;
        if (c.allowed) {
            // texelBytes comes first so that the product is 64-bit from the start.
            EXPECT_EQ(total, c.texelBytes * c.width * c.height * c.layers);
        }
    }
}

}  // namespace
