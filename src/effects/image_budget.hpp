#pragma once

#include <cstddef>
#include <cstdint>

// The process-wide budget of decoded-image bytes. A folder of huge textures or a damaged file
// then fails on that one image instead of exhausting the process. Reservations never wait:
// when the bytes do not fit they fail at once.
class ImageMemoryBudget {
public:
    static constexpr uint64_t kTotalLimit = 536870912;  // 512 MiB for all images together
    static constexpr uint64_t kBlockLimit = 134217728;  // 128 MiB per block, image or file
    static constexpr uint32_t kAxisLimit = 16384;       // width, height and layer count

    // Adds all n bytes or nothing.
    static bool TryReserve(uint64_t bytes);
    static void GiveBack(uint64_t bytes);
    static int64_t UsedBytes();
};

// The allocator of stb_image and stb_image_resize: every block counts against the budget, and
// null comes back instead of an exception when it does not fit. Blocks carry a header in
// front that keeps the caller's address 16-byte aligned.
void* BudgetedAlloc(std::size_t bytes);
// A failed resize leaves the old block valid and counted.
void* BudgetedRealloc(void* block, std::size_t bytes);
void BudgetedFree(void* block);

// Bytes held against the process-wide image memory budget for a buffer that its owner allocates
// in the ordinary way; given back when the claim is destroyed. Moved, never copied.
class ImageBudgetClaim {
public:
    ImageBudgetClaim() = default;
    ImageBudgetClaim(ImageBudgetClaim&& other) noexcept;
    ImageBudgetClaim& operator=(ImageBudgetClaim&& other) noexcept;
    ImageBudgetClaim(const ImageBudgetClaim&) = delete;
    ImageBudgetClaim& operator=(const ImageBudgetClaim&) = delete;
    ~ImageBudgetClaim();

    // Takes over the other claim's bytes, giving back the ones held so far.
    ImageBudgetClaim& TakeFrom(ImageBudgetClaim& other);
    // False when the budget is short; the claim is then unchanged.
    bool Resize(uint64_t bytes);
    void Release();
    uint64_t Bytes() const { return bytes_; }

private:
    uint64_t bytes_ = 0;
};

// True when an image of that size may be decoded: no zero and no axis beyond the limit, and
// at most one block of bytes. The byte count goes to total (partial when refused).
bool CheckImageSize(uint32_t width, uint32_t height, uint32_t layers, uint64_t bytesPerTexel, uint64_t& total);
