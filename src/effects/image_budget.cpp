/*
 * Counts decoded-image memory in one atomic total shared by the whole process. Blocks from
 * BudgetedAlloc remember their count in a header, so that BudgetedRealloc and BudgetedFree know
 * what to give back; ImageBudgetClaim does the same bookkeeping for buffers allocated elsewhere.
 * Growth is reserved before the memory is requested and given back if the request fails.
 */
#include "effects/image_budget.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<int64_t> usedBytes{0};

// The header keeps the requested count; its size keeps the caller's address 16-byte aligned
// as stb_image's SIMD paths and callers storing floats expect.
constexpr std::size_t kHeaderBytes = 16;

uint64_t BlockCount(const void* block)
{
    uint64_t count = 0;
    std::memcpy(&count, static_cast<const unsigned char*>(block) - kHeaderBytes, sizeof count);
    return count;
}

void* StartBlock(void* raw, uint64_t count)
{
    std::memcpy(raw, &count, sizeof count);
    return static_cast<unsigned char*>(raw) + kHeaderBytes;
}

void* RawBlock(void* block)
{
    return static_cast<unsigned char*>(block) - kHeaderBytes;
}

}  // namespace

bool ImageMemoryBudget::TryReserve(uint64_t bytes)
{
    int64_t current = usedBytes.load();
    for (;;) {
        // The first test keeps the cast from turning negative, and subtracting from the limit
        // avoids a sum that could overflow.
        if (bytes > kTotalLimit || static_cast<int64_t>(bytes) > static_cast<int64_t>(kTotalLimit) - current) {
            return false;
        }
        // A failed exchange loads the newest total into current, so the next round tests the limit
        // again before trying.
        if (usedBytes.compare_exchange_weak(current, current + static_cast<int64_t>(bytes))) return true;
    }
}

void ImageMemoryBudget::GiveBack(uint64_t bytes)
{
    // The total is not checked here, so callers must return just what TryReserve granted, and
    // once.
    usedBytes.fetch_sub(static_cast<int64_t>(bytes));
}

int64_t ImageMemoryBudget::UsedBytes()
{
    return usedBytes.load();
}

void* BudgetedAlloc(std::size_t bytes)
{
    if (bytes > ImageMemoryBudget::kBlockLimit) return nullptr;
    if (!ImageMemoryBudget::TryReserve(bytes)) return nullptr;
    // The header is not charged to the budget. A request for zero bytes still yields a non-null
    // block holding just the header.
    void* raw = std::malloc(bytes + kHeaderBytes);
    if (raw == nullptr) {
        ImageMemoryBudget::GiveBack(bytes);
        return nullptr;
    }
    return StartBlock(raw, bytes);
}

void* BudgetedRealloc(void* block, std::size_t bytes)
{
    if (block == nullptr) return BudgetedAlloc(bytes);
    if (bytes == 0) {
        BudgetedFree(block);
        return nullptr;
    }
    if (bytes > ImageMemoryBudget::kBlockLimit) return nullptr;
    const uint64_t old = BlockCount(block);
    // Only the growth is reserved: from 100 to 150 bytes takes 50. A shrink is given back further
    // down, once realloc has succeeded.
    if (bytes > old && !ImageMemoryBudget::TryReserve(bytes - old)) return nullptr;
    void* raw = std::realloc(RawBlock(block), bytes + kHeaderBytes);
    if (raw == nullptr) {
        if (bytes > old) ImageMemoryBudget::GiveBack(bytes - old);
        return nullptr;
    }
    if (bytes < old) ImageMemoryBudget::GiveBack(old - bytes);
    // The header still holds the old count after realloc and must be rewritten, or a later free
    // would give back the wrong amount.
    return StartBlock(raw, bytes);
}

void BudgetedFree(void* block)
{
    if (block == nullptr) return;
    // The count lives inside the block, so it has to be read before the free.
    ImageMemoryBudget::GiveBack(BlockCount(block));
    std::free(RawBlock(block));
}

ImageBudgetClaim::ImageBudgetClaim(ImageBudgetClaim&& other) noexcept : bytes_(other.bytes_)
{
    other.bytes_ = 0;
}

ImageBudgetClaim& ImageBudgetClaim::operator=(ImageBudgetClaim&& other) noexcept
{
    return TakeFrom(other);
}

ImageBudgetClaim::~ImageBudgetClaim()
{
    Release();
}

ImageBudgetClaim& ImageBudgetClaim::TakeFrom(ImageBudgetClaim& other)
{
    // Without this test, a claim taken from itself would release its bytes and end up empty.
    if (&other == this) return *this;
    Release();
    bytes_ = other.bytes_;
    // Emptied so that the same bytes are not given back twice.
    other.bytes_ = 0;
    return *this;
}

bool ImageBudgetClaim::Resize(uint64_t bytes)
{
    if (bytes > bytes_ && !ImageMemoryBudget::TryReserve(bytes - bytes_)) return false;
    if (bytes < bytes_) ImageMemoryBudget::GiveBack(bytes_ - bytes);
    bytes_ = bytes;
    return true;
}

void ImageBudgetClaim::Release()
{
    ImageMemoryBudget::GiveBack(bytes_);
    bytes_ = 0;
}

bool CheckImageSize(uint32_t width, uint32_t height, uint32_t layers, uint64_t bytesPerTexel, uint64_t& total)
{
    if (width == 0 || height == 0 || layers == 0 || bytesPerTexel == 0) return false;
    const uint32_t axis = ImageMemoryBudget::kAxisLimit;
    if (width > axis || height > axis || layers > axis) return false;
    total = bytesPerTexel;
    for (const uint32_t factor : {width, height, layers}) {
        // Dividing the limit avoids an overflowing product. For 16384 x 16384 at 4 bytes, total is
        // 65536 after the width, and 134217728 / 16384 = 8192 is less, so the height is refused.
        if (ImageMemoryBudget::kBlockLimit / factor < total) return false;
        total *= factor;
    }
    return true;
}
