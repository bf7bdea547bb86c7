/*
 * Checks that the random generator is repeatable for a given seed and stream, that named and
 * derived streams differ without disturbing each other, and that its ranges, bounds and doubles
 * are spread correctly. The seeds are fixed, so the statistical checks give the same result on
 * every run.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace platform {
namespace {

// Takes the generator by value, so the caller's own copy does not advance and can be drawn from
// again.
std::vector<std::uint32_t> draw(Random r, int n)
{
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(r.nextU32());
    }
    return out;
}

TEST(Random, SameSeedAndStreamGiveTheSameNumbers)
{
    EXPECT_EQ(draw(Random(42, 7), 100), draw(Random(42, 7), 100));
    EXPECT_NE(draw(Random(42, 7), 100), draw(Random(43, 7), 100));
    EXPECT_NE(draw(Random(42, 7), 100), draw(Random(42, 8), 100));
}

TEST(Random, MatchesTheReferenceSequence)
{
    // The published PCG32 output for seed 42, stream 54: pins the generator, so a replay
    // recorded on one machine replays on every other.
    Random r(42, 54);
    const std::array<std::uint32_t, 6> expected{0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                                0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (std::uint32_t e : expected) {
        EXPECT_EQ(r.nextU32(), e);
    }
}

TEST(Random, StreamsFromOneRootAreStableAndIndependent)
{
    const auto battle = draw(Random::fromRoot(99, "battle"), 50);
    EXPECT_EQ(battle, draw(Random::fromRoot(99, "battle"), 50));
    EXPECT_NE(battle, draw(Random::fromRoot(99, "bot"), 50));
    EXPECT_NE(battle, draw(Random::fromRoot(100, "battle"), 50));
    EXPECT_NE(draw(Random::fromRoot(99, std::uint64_t{0}), 50), draw(Random::fromRoot(99, std::uint64_t{1}), 50));

    Random parent(5, 1);
    // A copy taken before derive() shows whether deriving moved the parent on. Deriving "x" a
    // second time must also give the same child.
    const Random before = parent;
    const auto child = draw(parent.derive("x"), 10);
    EXPECT_EQ(draw(parent, 10), draw(before, 10)) << "derive() must not advance the parent";
    EXPECT_EQ(child, draw(parent.derive("x"), 10));
}

TEST(Random, RangesStayInBoundsAndReachBothEnds)
{
    Random r(1, 1);
    struct Bounds {
        std::int32_t lo, hi;
    };
    // The reversed pair {5, 2} must act as 2 to 5. Both ends count, so -3 to 3 has 7 values, and
    // 2000 draws are ample to meet each of them.
    for (const Bounds b : {Bounds{0, 0}, Bounds{-3, 3}, Bounds{1, 6}, Bounds{5, 2}, Bounds{-1, 0}}) {
        const std::int32_t lo = std::min(b.lo, b.hi), hi = std::max(b.lo, b.hi);
        std::set<std::int32_t> seen;
        for (int i = 0; i < 2000; ++i) {
            const std::int32_t v = r.range(b.lo, b.hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), std::size_t(hi - lo + 1)) << lo << ".." << hi;
    }
    // The full span must neither overflow nor loop for ever.
    std::set<std::int32_t> wide;
    // This span holds 2^32 values, a count that does not fit in 32 bits and would wrap to 0 there.
    for (int i = 0; i < 10; ++i) {
        wide.insert(r.range(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    }
    EXPECT_GT(wide.size(), 5u);
    // A bound of 0 leaves no valid value, yet the call must return 0 rather than divide by it or
    // hang.
    EXPECT_EQ(r.below(0), 0u);
    EXPECT_EQ(r.below(1), 0u);
}

TEST(Random, BelowIsUnbiasedWhereAModuloWouldNotBe)
{
    // 3 * 2^30 does not divide 2^32: a plain modulo would give the lowest third of the values
    // half again as often as the rest.
    Random r(7, 3);
    const std::uint32_t bound = 3u << 30;
    int low = 0;
    const int n = 60000;
    for (int i = 0; i < n; ++i) {
        // Counts the lowest third of the range. With a modulo, two of the four quarters of the
        // 32-bit values would land here, giving 0.5 instead of 1/3, far outside the tolerance of
        // 0.01.
        if (r.below(bound) < (1u << 30)) {
            ++low;
        }
    }
    EXPECT_NEAR(double(low) / n, 1.0 / 3.0, 0.01);
}

TEST(Random, DoublesAndChances)
{
    Random r(3, 3);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        const double d = r.nextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        sum += d;
    }
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
    EXPECT_FALSE(r.chance(0.0));
    EXPECT_TRUE(r.chance(1.0));
    // A probability below 0 acts like 0.
    EXPECT_FALSE(r.chance(-1.0));
}

} // namespace
} // namespace platform
