/*
 * Maps 32-bit draws onto a whole number range without bias, and supplies a seeded generator whose
 * sequence depends on the seed alone.
 */
#include "game/board/BoardRandom.h"

namespace board {

int BoardRandom::uniform(int lo, int hi)
{
    if (hi <= lo)
        return lo;
    // Widened to 64 bits, since hi - lo can pass the int range.
    const uint64_t range = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    if (range > 0xFFFFFFFFull)
        return lo + int(next32());
    const uint32_t r = uint32_t(range);
    // Largest multiple of r below 2^32; draws at or above it would favour the low values.
    const uint32_t limit = uint32_t((0x100000000ull / r) * r - 1);
    uint32_t v;
    // For r = 6 the limit is 4294967291, so just the top four values are drawn again.
    do {
        v = next32();
    } while (v > limit);
    return lo + int(v % r);
}

SeededRandom::SeededRandom(uint64_t seed)
{
    for (uint32_t& s : m_s) {
        seed += 0x9E3779B97F4A7C15ull;
        uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        s = uint32_t((z ^ (z >> 31)) >> 16);
    }
    // An all-zero state would yield zeros forever.
    if (!(m_s[0] | m_s[1] | m_s[2] | m_s[3]))
        m_s[0] = 1;
}

uint32_t SeededRandom::next32()
{
    auto rotl = [](uint32_t x, int k) { return (x << k) | (x >> (32 - k)); };
    const uint32_t result = rotl(m_s[1] * 5, 7) * 9;
    const uint32_t t = m_s[1] << 9;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = rotl(m_s[3], 11);
    return result;
}

} // namespace board
