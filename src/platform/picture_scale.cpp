#include "platform/picture_scale.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// Where one target pixel samples along one axis: two neighbouring source pixels (the second
// clamped to the last) and the weight of the second, in 256ths.
struct Tap {
    uint32_t first;
    uint32_t second;
    uint32_t weight;
};

std::vector<Tap> Taps(uint32_t source, uint32_t target) {
    std::vector<Tap> taps(target);
    for (uint32_t i = 0; i < target; ++i) {
        const double centre = (i + 0.5) * source / target - 0.5;
        const double clamped = std::clamp(centre, 0.0, static_cast<double>(source - 1));
        const auto first = static_cast<uint32_t>(clamped);
        taps[i] = {first, std::min(first + 1, source - 1), static_cast<uint32_t>((clamped - first) * 256.0 + 0.5)};
    }
    return taps;
}

uint8_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
    return static_cast<uint8_t>((a * (256 - weight) + b * weight + 128) >> 8);
}

// Each step rounds to bytes, the vector code (SSE2) and the plain loops alike, so that both give
// the same pixels; the plain loops finish what the vector code leaves and serve where it is
// missing.

void BlendRows(const uint8_t* top, const uint8_t* bottom, uint8_t* out, size_t bytes, uint32_t weight) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i lower = _mm_set1_epi16(static_cast<int16_t>(weight));
    const __m128i upper = _mm_set1_epi16(static_cast<int16_t>(256 - weight));
    const auto mix = [&](__m128i a, __m128i b) {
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
// neighbour of the last pixel, with weight 0.
void SampleRow(const uint8_t* row, uint8_t* out, const std::vector<Tap>& columns) {
    uint32_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    for (; x < columns.size(); ++x) {
        const Tap& tap = columns[x];
        const auto second = static_cast<int16_t>(tap.weight), first = static_cast<int16_t>(256 - tap.weight);
        const __m128i weights = _mm_setr_epi16(first, first, first, first, second, second, second, second);
        const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + size_t{tap.first} * 4));
        __m128i sum = _mm_mullo_epi16(_mm_unpacklo_epi8(pair, zero), weights);
        sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
        sum = _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
        const int32_t pixel = _mm_cvtsi128_si32(_mm_packus_epi16(sum, sum));
        std::memcpy(out + x * 4, &pixel, 4);
    }
#endif
    for (; x < columns.size(); ++x) {
        const Tap& tap = columns[x];
        for (int c = 0; c < 4; ++c) out[x * 4 + c] = Mix(row[tap.first * 4 + c], row[tap.second * 4 + c], tap.weight);
    }
}

// Exactly half the size: every tap is a pair of pixels at weight one half, so the two steps
// become byte averages of rows and then of neighbouring pixels.
void HalveRow(const uint8_t* top, const uint8_t* bottom, uint8_t* out, uint32_t width) {
    const auto average = [](uint32_t a, uint32_t b) { return (a + b + 1) >> 1; };
    uint32_t x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= width; x += 4) {
        const auto load = [](const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
        const __m128 left = _mm_castsi128_ps(_mm_avg_epu8(load(top + x * 8), load(bottom + x * 8)));
        const __m128 right = _mm_castsi128_ps(_mm_avg_epu8(load(top + x * 8 + 16), load(bottom + x * 8 + 16)));
        const __m128i even = _mm_castps_si128(_mm_shuffle_ps(left, right, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(left, right, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), _mm_avg_epu8(even, odd));
    }
#endif
    for (; x < width; ++x)
        for (int c = 0; c < 4; ++c) {
            const size_t left = x * 8 + c, right = left + 4;
            out[x * 4 + c] =
                static_cast<uint8_t>(average(average(top[left], bottom[left]), average(top[right], bottom[right])));
        }
}

}  // namespace

PictureSize CaptureTargetSize(int percent, PictureSize picture) {
    const auto side = [percent](uint32_t length) {
        return static_cast<uint32_t>(std::max<int64_t>(1, int64_t{percent} * length / 100));
    };
    return {side(picture.width), side(picture.height)};
}

void ScalePicture(const PixelRows& source, const PixelRows& target) {
    if (source.size.width == 2 * target.size.width && source.size.height == 2 * target.size.height) {
        for (uint32_t y = 0; y < target.size.height; ++y) {
            const uint8_t* top = source.data + 2 * y * source.rowPitch;
            HalveRow(top, top + source.rowPitch, target.data + y * target.rowPitch, target.size.width);
        }
        return;
    }
    const std::vector<Tap> columns = Taps(source.size.width, target.size.width);
    const std::vector<Tap> rows = Taps(source.size.height, target.size.height);
    const size_t rowBytes = size_t{source.size.width} * 4;
    std::vector<uint8_t> blended(rowBytes + 4);
    for (uint32_t y = 0; y < target.size.height; ++y) {
        const Tap& row = rows[y];
        BlendRows(source.data + row.first * source.rowPitch, source.data + row.second * source.rowPitch, blended.data(),
                  rowBytes, row.weight);
        SampleRow(blended.data(), target.data + y * target.rowPitch, columns);
    }
}

void MakeOpaque(const PixelRows& rows) {
    // Two pixels a word: this runs over every captured picture.
    constexpr uint64_t kAlphas = 0xFF000000FF000000ull;
    const size_t pairs = rows.size.width / 2;
    for (uint32_t y = 0; y < rows.size.height; ++y) {
        uint8_t* row = rows.data + y * rows.rowPitch;
        for (size_t i = 0; i < pairs; ++i) {
            uint64_t two;
            std::memcpy(&two, row + 8 * i, sizeof two);
            two |= kAlphas;
            std::memcpy(row + 8 * i, &two, sizeof two);
        }
        if (rows.size.width % 2 != 0) row[4 * (rows.size.width - 1) + 3] = 255;
    }
}

}  // namespace platform
