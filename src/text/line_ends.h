// Line ends found in blocks of bytes, 16 at a time where the processor allows, for the
// loops that walk a large folder's text: a search per short line costs more than the
// line. Pure and header-only, so that the loops keep them inline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelm {

// Bit i set when p[i] is LF, for the 64 bytes at p (all of them must be readable).
inline std::uint64_t lf_mask64(const char* p) {
    std::uint64_t m = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    for (int i = 0; i < 4; ++i) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
        m |= static_cast<std::uint64_t>(bits) << (16 * i);
    }
#else
    for (int i = 0; i < 64; ++i)
        if (p[i] == '\n') m |= std::uint64_t{1} << i;
#endif
    return m;
}

// The LF positions of one block of 64 bytes in a buffer, kept while the lines in it are
// taken, so that short lines cost a few instructions each instead of a library call.
class lf_block_t {
public:
    // The LF bits (bit i for base[c + i]) of the 64 bytes at base + c, all readable, that
    // lie in [from, limit); c < limit.
    std::uint64_t in(const char* base, std::size_t c, std::size_t from, std::size_t limit) {
        if (c != block_) {
            block_ = c;
            mask_ = lf_mask64(base + c);
        }
        std::uint64_t m = mask_;
        if (from > c) m &= ~std::uint64_t{0} << (from - c);
        if (limit - c < 64) m &= (std::uint64_t{1} << (limit - c)) - 1;
        return m;
    }
    // The buffer's bytes changed: blocks are read afresh.
    void forget() { block_ = static_cast<std::size_t>(-1); }

private:
    std::size_t block_ = static_cast<std::size_t>(-1);
    std::uint64_t mask_ = 0;
};

// How many LF bytes the text holds.
inline std::size_t count_lf(std::string_view s) {
    std::size_t n = 0, i = 0;
    for (; i + 64 <= s.size(); i += 64)
        n += static_cast<std::size_t>(__builtin_popcountll(lf_mask64(s.data() + i)));
    for (; i < s.size(); ++i) n += s[i] == '\n';
    return n;
}

}  // namespace pelm
