// A deep copy of the level state, for model work that must not touch the battle's board.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/board/eliminateData.h"

namespace board {

std::unique_ptr<eliminateData> eliminateData::copyInto(BattleServices& scene, BoardRandom& random) const
{
    // Every member as it stands here; what is shared with the source is replaced below before
    // the copy is handed out.
    std::unique_ptr<eliminateData> c(new eliminateData(*this));
    std::destroy_at(&c->m_env);
    std::construct_at(&c->m_env, BoardEnv{m_env.tables, scene, random, m_env.curStage, m_env.resRoot});
    c->m_previewRandom = nullptr;

    // One clone per cell, wherever it stands (a cell stands in two slots for the length of a
    // swap) or waits (a queued element), found by its id; a cell without one stands nowhere and
    // no handle names it.
    std::vector<GridPtr> clones;
    auto cloneOf = [&clones](const grid* cell) {
        const std::uint32_t id = cell->ref().id;
        if (id == 0)
            return cell->clone();
        if (id >= clones.size())
            clones.resize(std::max<std::size_t>(id + 1, clones.size() * 2));
        GridPtr& to = clones[id];
        if (!to)
            to = cell->clone();
        return to;
    };
    for (CellGrid eliminateData::*layer : {&eliminateData::elemList, &eliminateData::bgList, &eliminateData::topList,
             &eliminateData::surfaceList, &eliminateData::surfCollList, &eliminateData::topObjList})
        (c.get()->*layer).pointAt(&c->m_cellIndex, cloneOf);
    c->m_cellIndex.pointAt([&](grid* cell) { return cloneOf(cell).get(); });
    for (auto& [column, queue] : c->globals.newElemList)
        for (GridPtr& e : queue)
            if (e)
                e = cloneOf(e.get());

    c->targets.detachNodes();
    c->walker.detachPanel();

    c->m_ownTiles = m_tileMap ? std::shared_ptr<BoardTiles>(m_tileMap->modelCopy()) : nullptr;
    c->m_tileMap = c->m_ownTiles.get();
    c->m_objLayer = nullptr;
    return c;
}

} // namespace board
