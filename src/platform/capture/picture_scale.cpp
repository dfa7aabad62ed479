/*
 * Resizes 4-byte pixels in two steps: a target row first blends two source rows into a scratch
 * row, then samples that row at each column. The PictureScaler constructor works out the positions
 * and weights once, and ScaleRows only looks them up. Exactly half the size skips those tables and
 * averages 2 by 2 blocks. While a source is still arriving, TargetRowsReady tells how far
 * ScaleRows may go.
 */
#include "platform/capture/picture_scale.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

using Tap = ScaleTap;

// Maps each target pixel's centre onto the source axis. From 3 pixels to 2 the centres fall at
// 0.25 and 1.75, giving the taps {0, 1, 64} and {1, 2, 192}. source must be at least 1, since
// source - 1 would wrap.
std::vector<Tap> Taps(uint32_t source, uint32_t target)
{
    std::vector<Tap> taps(target);
    for (uint32_t i = 0; i < target; ++i) {
        const double centre = (i + 0.5) * source / target - 0.5;
        // Enlarging puts the outer centres beyond the edge pixels: from 2 to 4 they lie at -0.25
        // and 1.25, which clamp to 0 and 1. So a tap whose first is the last pixel has weight 0,
        // and SampleRow relies on that.
        const double clamped = std::clamp(centre, 0.0, static_cast<double>(source - 1));
        const auto first = static_cast<uint32_t>(clamped);
        // The weight can reach 256: a fraction of 511/512 or more rounds up and takes the second
        // pixel alone.
        taps[i] = {first, std::min(first + 1, source - 1), static_cast<uint32_t>((clamped - first) * 256.0 + 0.5)};
    }
    return taps;
}

// Adding 128 before the shift rounds to nearest: 10 and 20 at weight 64 give (1920 + 1280 + 128)
// >> 8 = 13.
uint8_t Mix(uint32_t a, uint32_t b, uint32_t weight)
{
    return static_cast<uint8_t>((a * (256 - weight) + b * weight + 128) >> 8);
}

// Each step rounds to bytes, the vector code (SSE2) and the plain loops alike, so that both give
// the same pixels; the plain loops finish what the vector code leaves and serve where it is
// missing.

void BlendRows(const uint8_t* top, const uint8_t* bottom, uint8_t* out, size_t bytes, uint32_t weight)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i lower = _mm_set1_epi16(static_cast<int16_t>(weight));
    const __m128i upper = _mm_set1_epi16(static_cast<int16_t>(256 - weight));
    const auto mix = [&](__m128i a, __m128i b) {
        // The weights add up to 256, so the sum with its rounding term is at most 255 * 256 + 128
        // = 65408. That fits an unsigned 16-bit lane, but the top bit may be set, so the shift has
        // to be the logical one.
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, upper), _mm_mullo_epi16(b, lower));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    for (; i + 16 <= bytes; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i low = mix(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i high = mix(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < bytes; ++i) out[i] = Mix(top[i], bottom[i], weight);
}

// The row is followed by at least one more pixel of padding: the vector code reads the
// neighbour of the last pixel, with weight 0. alpha is ORed into each pixel written.
void SampleRow(const uint8_t* row, uint8_t* out, const std::vector<Tap>& columns, uint32_t alpha)
{
    uint32_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    // Takes every column, one pixel at a time, so the plain loop below has work only without SSE2.
    for (; x < columns.size(); ++x) {
        const Tap& tap = columns[x];
        const auto second = static_cast<int16_t>(tap.weight), first = static_cast<int16_t>(256 - tap.weight);
        const __m128i weights = _mm_setr_epi16(first, first, first, first, second, second, second, second);
        // The 8 bytes hold the first pixel and the one after it, which is why tap.second is not
        // read here.
        const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + size_t{tap.first} * 4));
        __m128i sum = _mm_mullo_epi16(_mm_unpacklo_epi8(pair, zero), weights);
        // Moves the second pixel's four products down onto the first's, so that they add up
        // channel by channel.
        sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
        sum = _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
        const uint32_t pixel = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum))) | alpha;
        std::memcpy(out + x * 4, &pixel, 4);
    }
#endif
    for (; x < columns.size(); ++x) {
        const Tap& tap = columns[x];
        for (int c = 0; c < 4; ++c) out[x * 4 + c] = Mix(row[tap.first * 4 + c], row[tap.second * 4 + c], tap.weight);
        out[x * 4 + 3] |= static_cast<uint8_t>(alpha >> 24);
    }
}

// Exactly half the size: every tap is a pair of pixels at weight one half, so the two steps
// become byte averages of rows and then of neighbouring pixels.
void HalveRow(const uint8_t* top, const uint8_t* bottom, uint8_t* out, uint32_t width, uint32_t alpha)
{
    // Equals Mix at weight 128, as (128a + 128b + 128) >> 8 is (a + b + 1) >> 1. _mm_avg_epu8
    // rounds the same way.
    const auto average = [](uint32_t a, uint32_t b) { return (a + b + 1) >> 1; };
    uint32_t x = 0;
#if defined(__SSE2__)
    const __m128i alphas = _mm_set1_epi32(static_cast<int32_t>(alpha));
    for (; x + 4 <= width; x += 4) {
        const auto load = [](const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
        const __m128 left = _mm_castsi128_ps(_mm_avg_epu8(load(top + x * 8), load(bottom + x * 8)));
        const __m128 right = _mm_castsi128_ps(_mm_avg_epu8(load(top + x * 8 + 16), load(bottom + x * 8 + 16)));
        // left holds the row averages of pixels 0 to 3 and right those of 4 to 7. The shuffles
        // gather 0, 2, 4, 6 and 1, 3, 5, 7, so one average merges each pair of neighbours; the
        // float casts leave the bits alone.
        const __m128i even = _mm_castps_si128(_mm_shuffle_ps(left, right, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(left, right, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), _mm_or_si128(_mm_avg_epu8(even, odd), alphas));
    }
#endif
    for (; x < width; ++x) {
        for (int c = 0; c < 4; ++c) {
            const size_t left = x * 8 + c, right = left + 4;
            out[x * 4 + c] =
                static_cast<uint8_t>(average(average(top[left], bottom[left]), average(top[right], bottom[right])));
        }
        out[x * 4 + 3] |= static_cast<uint8_t>(alpha >> 24);
    }
}

}  // namespace

// The product is taken in 64 bits so that it cannot overflow for long sides. 50 percent of 1921 is
// 960; 1 percent of 50 would be 0 and becomes 1.
PictureSize CaptureTargetSize(int percent, PictureSize picture)
{
    const auto side = [percent](uint32_t length) {
        return static_cast<uint32_t>(std::max<int64_t>(1, int64_t{percent} * length / 100));
    };
    return {side(picture.width), side(picture.height)};
}

// The result points into the same memory. end must not be below first, or the height wraps.
PixelRows RowsBetween(const PixelRows& rows, uint32_t first, uint32_t end)
{
    return {rows.data + first * rows.rowPitch, {rows.size.width, end - first}, rows.rowPitch};
}

// Keeps pointers to the pixels, not copies, so both pictures must outlive the scaler.
PictureScaler::PictureScaler(const PixelRows& source, const PixelRows& target, bool opaque)
    : source_(source),
      target_(target),
      alpha_(opaque ? 0xFF000000u : 0),
      halves_(source.size.width == 2 * target.size.width && source.size.height == 2 * target.size.height)
{
    if (halves_) return;
    columns_ = Taps(source.size.width, target.size.width);
    rows_ = Taps(source.size.height, target.size.height);
    // The 4 extra bytes are the padding pixel that SampleRow's 8-byte load touches at the last
    // column.
    blended_.resize(size_t{source.size.width} * 4 + 4);
}

// At half size 5 source rows make 2 target rows, as the third needs source rows 4 and 5. Otherwise
// the search relies on second never decreasing down rows_: from 3 rows to 2 the seconds are 1 and
// 2, so 2 source rows make 1 target row.
uint32_t PictureScaler::TargetRowsReady(uint32_t sourceRows) const
{
    if (sourceRows >= source_.size.height) return target_.size.height;
    if (halves_) return sourceRows / 2;
    // Each target row samples two source rows, the second never above the first's.
    const auto beyond =
        std::partition_point(rows_.begin(), rows_.end(), [&](const Tap& row) { return row.second < sourceRows; });
    return static_cast<uint32_t>(beyond - rows_.begin());
}

// Each row overwrites blended_, so threads scaling at the same time need a scaler each.
void PictureScaler::ScaleRows(uint32_t first, uint32_t end)
{
    for (uint32_t y = first; y < end; ++y) {
        uint8_t* out = target_.data + y * target_.rowPitch;
        if (halves_) {
            const uint8_t* top = source_.data + 2 * y * source_.rowPitch;
            HalveRow(top, top + source_.rowPitch, out, target_.size.width, alpha_);
            continue;
        }
        const Tap& row = rows_[y];
        BlendRows(source_.data + row.first * source_.rowPitch, source_.data + row.second * source_.rowPitch,
                  blended_.data(), size_t{source_.size.width} * 4, row.weight);
        SampleRow(blended_.data(), out, columns_, alpha_);
    }
}

void ScalePicture(const PixelRows& source, const PixelRows& target)
{
    PictureScaler(source, target, false).ScaleRows(0, target.size.height);
}

void MakeOpaque(const PixelRows& rows)
{
    // This runs over every captured picture: a cache line of pixels a step where the vector
    // code (SSE2) is there.
    const size_t bytes = size_t{rows.size.width} * 4;
    for (uint32_t y = 0; y < rows.size.height; ++y) {
        uint8_t* row = rows.data + y * rows.rowPitch;
        size_t i = 0;
#if defined(__SSE2__)
        const __m128i alphas = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
        // i moves by whole pixels, so i + 3 is an alpha byte below. A row of 20 pixels has 80
        // bytes: 64 are done here, the last 4 pixels by the plain loop.
        for (; i + 64 <= bytes; i += 64) {
            auto* at = reinterpret_cast<__m128i*>(row + i);
            const __m128i a = _mm_loadu_si128(at), b = _mm_loadu_si128(at + 1);
            const __m128i c = _mm_loadu_si128(at + 2), d = _mm_loadu_si128(at + 3);
            _mm_storeu_si128(at, _mm_or_si128(a, alphas));
            _mm_storeu_si128(at + 1, _mm_or_si128(b, alphas));
            _mm_storeu_si128(at + 2, _mm_or_si128(c, alphas));
            _mm_storeu_si128(at + 3, _mm_or_si128(d, alphas));
        }
#endif
        for (; i < bytes; i += 4) row[i + 3] = 255;
    }
}

}  // namespace platform
