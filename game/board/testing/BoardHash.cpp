/*
 * Folds the board into one 64-bit number by xor and multiply, byte by byte: six layers in a fixed
 * order, then steps, score, targets and creature state. Every value goes through mix, and since
 * each round multiplies the running hash, changing the order of the calls changes the result.
 */
#include "game/board/testing/BoardHash.h"

namespace board {

namespace {

constexpr std::uint64_t kFnvBasis = 1469598103934665603ull, kFnvPrime = 1099511628211ull;

void mix(std::uint64_t& h, std::int64_t v)
{
    for (int i = 0; i < 8; ++i) {
        h ^= std::uint64_t(v >> (i * 8)) & 0xff;
        h *= kFnvPrime;
    }
}

} // namespace

std::uint64_t boardHash(const eliminateData& data, double score)
{
    std::uint64_t h = kFnvBasis;
    for (const CellGrid* l :
        {&data.elemList, &data.topList, &data.surfaceList, &data.bgList, &data.surfCollList, &data.topObjList}) {
        for (int x = 1; x <= l->width(); ++x)
            for (int y = 1; y <= l->height(); ++y) {
                const grid* c = l->get(x, y);
                // A null cell still mixes two values, so it keeps its place in the sequence.
                mix(h, c ? c->getGid() : -1);
                mix(h, c ? c->getNum() : 0);
            }
    }
    mix(h, data.step);
    // The cast drops the fraction: 120.2 and 120.9 hash alike.
    mix(h, std::int64_t(score));
    for (const auto& [id, t] : data.targets.getTarget()) {
        mix(h, id);
        mix(h, t.num);
    }
    const grid* boss = data.bossCell();
    const grid* walker = data.walkerCell();
    mix(h, boss ? boss->getBossHp() : -1);
    mix(h, walker ? walker->getX() * 100 + walker->getY() : -1);
    mix(h, data.moles.getCurMonsterNum());
    mix(h, data.moles.getMonsterNum());
    return h;
}

} // namespace board
