/*
 * Picks config ids for refills and keeps the account of each spawn point's own table. draw only
 * notes that a point used its own table; checkSpDownNum later charges the noted points and clears
 * the notes, so it has to run once between moves for the counts to hold.
 */
#include "game/board/SpawnState.h"

#include "game/board/grid.h"

namespace board {

void SpawnState::setDropTable(std::vector<int> elems, std::vector<double> rates)
{
    fallCube = std::move(elems);
    fallProb = std::move(rates);
}

void SpawnState::addPoint(SpawnPoint sp)
{
    // The key is built first because sp is moved from on the next line.
    const std::string key = cellKey(sp.x, sp.y);
    updateDownPos[key] = std::move(sp);
}

// The fall pass asks this for nearly every cell it looks at; a board has a handful of spawn
// points, so comparing their cells beats making a key for each question.
bool SpawnState::isSpawnPoint(int x, int y) const
{
    for (const auto& [key, sp] : updateDownPos)
        if (sp.x == x && sp.y == y)
            return true;
    return false;
}

std::optional<int> SpawnState::draw(const SpawnPoint& sp, std::optional<int> avoidId, int r)
{
    if (sp.spElem) {
        for (const ChanceEntry& c : sp.chance) {
            if (c.chan >= r) {
                // A mark, not a tally: three own drops before the next count still cost the point
                // one.
                _isHaveSpDown[cellKey(sp.x, sp.y)] = 1;
                return c.elem;
            }
        }
    }
    for (size_t i = 0; i < _chance_nor.size(); ++i) {
        if (_chance_nor[i].chan < r)
            continue;
        int elem = _chance_nor[i].elem;
        // The avoided id gives way to the entry after it, and the last entry wraps round to the
        // first.
        if (avoidId && *avoidId == elem)
            elem = i + 1 < _chance_nor.size() ? _chance_nor[i + 1].elem : _chance_nor[0].elem;
        return elem;
    }
    return std::nullopt;
}

std::optional<int> SpawnState::drawStageTable(int r) const
{
    for (const ChanceEntry& c : _chance_nor)
        if (c.chan >= r)
            return c.elem;
    return std::nullopt;
}

void SpawnState::checkSpDownNum()
{
    for (const auto& [key, one] : _isHaveSpDown) {
        (void)one;
        auto it = updateDownPos.find(key);
        // A point without spNum is never charged, so its own table does not run out.
        if (it == updateDownPos.end() || !it->second.spElem || !it->second.spNum)
            continue;
        SpawnPoint& sp = it->second;
        *sp.spNum -= 1;
        if (*sp.spNum <= 0) {
            sp.spElem.reset();
            sp.chance.clear();
            // Erasing here is safe for the loop, which runs over the notes and not over this map.
            if (sp.notDown)
                updateDownPos.erase(it);
        }
    }
    _isHaveSpDown.clear();
}

std::map<int, int> SpawnState::getAllDownBaseElem() const
{
    std::map<int, int> out;
    auto add = [&](int id) {
        if (id >= 301001 && id <= 301006)
            out[id] = 1;
    };
    for (const ChanceEntry& c : _chance_nor)
        add(c.elem);
    for (const auto& [key, sp] : updateDownPos)
        if (sp.spElem)
            for (const ChanceEntry& c : sp.chance)
                add(c.elem);
    return out;
}

} // namespace board
