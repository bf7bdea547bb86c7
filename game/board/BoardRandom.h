#pragma once
// The battle's random stream as the board draws from it. Integers come from our own bias-free
// mapping of 32-bit draws (rejection of the short tail), never a standard distribution, so a
// seed gives the same board on every standard library.
#include <cstdint>

#include "platform/core/Random.h"

namespace board {

class BoardRandom {
public:
    virtual ~BoardRandom() = default;
    virtual uint32_t next32() = 0;

    /// A whole number from lo to hi, both included, each equally likely. lo > hi gives lo.
    virtual int uniform(int lo, int hi);
};

/// A small seeded stream (xoshiro128**, seeded through splitmix64) for tests, benchmarks and
/// headless play; the battle scene passes its own stream in play.
class SeededRandom final : public BoardRandom {
public:
    explicit SeededRandom(uint64_t seed);
    uint32_t next32() override;

private:
    uint32_t m_s[4];
};

/// The battle's own stream of the platform's random source.
class PlatformRandom final : public BoardRandom {
public:
    explicit PlatformRandom(platform::Random& stream) : m_stream(stream) {}
    uint32_t next32() override { return m_stream.nextU32(); }
    int uniform(int lo, int hi) override { return hi <= lo ? lo : m_stream.range(lo, hi); }

private:
    platform::Random& m_stream;
};

} // namespace board
