// A deep copy of the level state, for model work that must not touch the battle's board.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/board/detail/ProbeScene.h"
#include "game/board/eliminateData.h"

namespace board {

namespace {

constexpr std::uint64_t kProbeSeed = 0x9e0be5eedull;

using LayerOf = CellGrid eliminateData::*;
constexpr LayerOf kLayers[] = {&eliminateData::elemList, &eliminateData::bgList, &eliminateData::topList,
    &eliminateData::surfaceList, &eliminateData::surfCollList, &eliminateData::topObjList};

/// Every cell of a level state by id (slots and queued elements).
std::vector<GridPtr> cellsById(const eliminateData& d)
{
    std::vector<GridPtr> out;
    auto keep = [&out](const GridPtr& c) {
        const std::uint32_t id = c ? c->ref().id : 0;
        if (id == 0)
            return;
        if (id >= out.size())
            out.resize(std::max<std::size_t>(id + 1, out.size() * 2));
        out[id] = c;
    };
    for (LayerOf layer : kLayers) {
        const CellGrid& l = d.*layer;
        for (int x = 1; x <= l.width(); ++x)
            for (int y = 1; y <= l.height(); ++y)
                keep(l.ptr(x, y));
    }
    for (const auto& [column, queue] : d.globals.newElemList)
        for (const GridPtr& e : queue)
            keep(e);
    return out;
}

} // namespace

detail::ProbeCopy::ProbeCopy(const eliminateData& source) : random(kProbeSeed), data(source.copyInto(scene, random)) {}

std::unique_ptr<eliminateData> eliminateData::copyInto(BattleServices& scene, BoardRandom& random) const
{
    // Every member as it stands here; what is shared with the source is replaced before the copy
    // is handed out.
    std::unique_ptr<eliminateData> c(new eliminateData(*this));
    adoptAsCopy(*c, scene, random, {});
    return c;
}

eliminateData& eliminateData::probeCopy() const
{
    if (!m_probeCopy) {
        m_probeCopy = std::make_shared<detail::ProbeCopy>(*this);
        return *m_probeCopy->data;
    }
    detail::ProbeCopy& p = *m_probeCopy;
    std::vector<GridPtr> spare = cellsById(*p.data);
    p.random = SeededRandom(kProbeSeed);
    p.data.reset(new eliminateData(*this));
    adoptAsCopy(*p.data, p.scene, p.random, std::move(spare));
    return *p.data;
}

void eliminateData::adoptAsCopy(
    eliminateData& c, BattleServices& scene, BoardRandom& random, std::vector<GridPtr> spare) const
{
    std::destroy_at(&c.m_env);
    std::construct_at(&c.m_env, BoardEnv{m_env.tables, scene, random, m_env.curStage, m_env.resRoot});
    c.m_previewRandom = nullptr;
    c.m_probeCopy.reset();

    // One clone per cell, wherever it stands (a cell stands in two slots for the length of a
    // swap) or waits (a queued element), found by its id; a cell without one stands nowhere and
    // no handle names it.
    std::vector<GridPtr> clones;
    auto cloneOf = [&clones, &spare](const grid* cell) {
        const std::uint32_t id = cell->ref().id;
        if (id == 0)
            return cell->clone();
        if (id >= clones.size())
            clones.resize(std::max<std::size_t>(id + 1, clones.size() * 2));
        GridPtr& to = clones[id];
        if (to)
            return to;
        if (id < spare.size() && spare[id]) {
            to = std::move(spare[id]);
            to->refreshFrom(*cell);
        } else {
            to = cell->clone();
        }
        return to;
    };
    for (LayerOf layer : kLayers)
        (c.*layer).pointAt(&c.m_cellIndex, cloneOf);
    c.m_cellIndex.pointAt([&](grid* cell) { return cloneOf(cell).get(); });
    for (auto& [column, queue] : c.globals.newElemList)
        for (GridPtr& e : queue)
            if (e)
                e = cloneOf(e.get());

    c.targets.detachNodes();
    c.walker.detachPanel();

    c.m_ownTiles = m_tileMap ? std::shared_ptr<BoardTiles>(m_tileMap->modelCopy()) : nullptr;
    c.m_tileMap = c.m_ownTiles.get();
    c.m_objLayer = nullptr;
}

} // namespace board
