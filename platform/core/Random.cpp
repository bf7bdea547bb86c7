/*
 * Generates repeatable random numbers with the PCG32 algorithm, and the other draws are built on
 * nextU32. fromRoot and derive give each name or index its own generator, so drawing from one does
 * not shift another.
 */
#include "platform/core/Random.h"

#include <utility>

namespace platform {
namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;

std::uint64_t splitMix64(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

} // namespace

// The increment must be odd for the state to run through its full period.
Random::Random(std::uint64_t seed, std::uint64_t stream) : m_inc((stream << 1u) | 1u), m_seed(seed), m_stream(stream)
{
    nextU32();
    m_state += seed;
    nextU32();
}

Random Random::fromRoot(std::uint64_t rootSeed, std::string_view name)
{
    const std::uint64_t h = hashName(name);
    return Random(splitMix64(rootSeed ^ h), h);
}

Random Random::fromRoot(std::uint64_t rootSeed, std::uint64_t index)
{
    return Random(splitMix64(rootSeed ^ splitMix64(index)), index);
}

Random Random::derive(std::string_view name) const
{
    // Uses the seed and stream but not the current state, so earlier draws do not change the
    // result.
    return fromRoot(splitMix64(m_seed) ^ m_stream, name);
}

std::uint32_t Random::nextU32()
{
    const std::uint64_t old = m_state;
    m_state = old * kMultiplier + m_inc;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask keeps the left shift below 32 when rot is 0.
    return (xorShifted >> rot) | (xorShifted << ((0u - rot) & 31u));
}

std::uint64_t Random::nextU64()
{
    const std::uint64_t hi = nextU32();
    return (hi << 32u) | nextU32();
}

std::uint32_t Random::below(std::uint32_t bound)
{
    if (bound == 0) {
        return 0;
    }
    // Multiply-shift with rejection of the short last interval: no modulo bias.
    std::uint64_t m = std::uint64_t(nextU32()) * bound;
    auto low = static_cast<std::uint32_t>(m);
    if (low < bound) {
        // This is 2^32 mod bound: for bound 6 it is 4, so low values 0 to 3 are redrawn.
        const std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            m = std::uint64_t(nextU32()) * bound;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32u);
}

std::int32_t Random::range(std::int32_t lo, std::int32_t hi)
{
    if (lo > hi) {
        std::swap(lo, hi);
    }
    const std::uint64_t span = std::uint64_t(std::int64_t(hi) - std::int64_t(lo)) + 1u;
    // The full int32 range spans 2^32, too big for below(), so a raw draw covers it.
    if (span > 0xFFFFFFFFULL) {
        return static_cast<std::int32_t>(nextU32());
    }
    return static_cast<std::int32_t>(std::int64_t(lo) + below(static_cast<std::uint32_t>(span)));
}

double Random::nextDouble()
{
    // The top 53 bits fit a double exactly, giving 0 up to but not including 1.
    return static_cast<double>(nextU64() >> 11u) * (1.0 / 9007199254740992.0);
}

bool Random::chance(double p)
{
    // Certain outcomes return without a draw and leave the sequence where it was.
    if (p <= 0.0) {
        return false;
    }
    if (p >= 1.0) {
        return true;
    }
    return nextDouble() < p;
}

// This is 64-bit FNV-1a; changing it would change the sequence of every named generator.
std::uint64_t Random::hashName(std::string_view name)
{
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

} // namespace platform
