#pragma once
// A small seedable random source (PCG32: 64-bit state, 32-bit output, selectable stream).
// One root seed per game; each user (a battle, a bot) takes its own stream derived from the
// root by a name or an index, so adding a draw in one never shifts another. Integer ranges are
// mapped by our own unbiased code, never std::uniform_int_distribution, whose results differ
// between standard libraries. Same seed and stream: same numbers on every platform.
#include <cstdint>
#include <string_view>

namespace platform {

class Random {
public:
    /// A generator seeded directly. Different streams with the same seed are independent.
    explicit Random(std::uint64_t seed = 0, std::uint64_t stream = 0);

    /// A stream derived from a root seed by name ("battle", "bot") or by index.
    static Random fromRoot(std::uint64_t rootSeed, std::string_view name);
    static Random fromRoot(std::uint64_t rootSeed, std::uint64_t index);
    /// A child stream of this one; does not advance this generator.
    Random derive(std::string_view name) const;

    std::uint32_t nextU32();
    std::uint64_t nextU64();
    /// Uniform in [0, bound); bound 0 gives 0.
    std::uint32_t below(std::uint32_t bound);
    /// Uniform in [lo, hi], both included; lo > hi are swapped.
    std::int32_t range(std::int32_t lo, std::int32_t hi);
    /// Uniform in [0, 1), 53 bits.
    double nextDouble();
    /// True with probability p (p <= 0 never, p >= 1 always).
    bool chance(double p);

    std::uint64_t getSeed() const { return m_seed; }
    std::uint64_t getStream() const { return m_stream; }

    /// Stable 64-bit hash of a name (FNV-1a); the same on every platform.
    static std::uint64_t hashName(std::string_view name);

private:
    std::uint64_t m_state = 0;
    std::uint64_t m_inc = 0;
    std::uint64_t m_seed = 0;
    std::uint64_t m_stream = 0;
};

} // namespace platform
