/*
 * Walks the board without changing it and turns each broken rule into a line of text, gathering
 * them all instead of stopping at the first. validateBoard takes the element layer first, then
 * looks for leftover clearing marks in six layers, and ends with the lists that name cells.
 * checkSettledBoard raises one assert per line when LUMBROOK_VALIDATE is defined and has an empty
 * body otherwise.
 */
#include "game/board/BoardValidate.h"

#include "game/shell/Assert.h"

namespace board {

namespace {

bool inGrid(const CellGrid& g, const grid* c)
{
    // The cell's own coordinates must lead back to this very object, so a cell of another layer at
    // the same position fails, as does a null pointer.
    return c && g.contains(c->getX(), c->getY()) && g.get(c->getX(), c->getY()) == c;
}

} // namespace

std::vector<std::string> validateBoard(const eliminateData& data)
{
    std::vector<std::string> problems;
    const CellGrid& l = data.elemList;
    // Stays null without a tile map or an element layer; the tile comparison below is then skipped
    // and the other checks still run.
    const TileLayer* obj
        = data.getTileMap() ? data.getTileMap()->getLayer(eliminateData::tileLayerNameObject()) : nullptr;
    for (int x = 1; x <= l.width(); ++x)
        for (int y = 1; y <= l.height(); ++y) {
            const grid* c = l.get(x, y);
            if (!c) {
                problems.push_back("no cell at " + cellKey(x, y));
                continue;
            }
            if (c->getX() != x || c->getY() != y)
                problems.push_back("the cell at " + cellKey(x, y) + " names " + cellKey(c->getX(), c->getY()));
            if (c->empty())
                continue;
            // Cells count from 1 and tiles from 0, so cell (1, 1) is compared with tile (0, 0).
            if (obj && obj->getGid(x - 1, y - 1) != c->getGid())
                problems.push_back("the tile at " + cellKey(x, y) + " shows "
                    + std::to_string(obj->getGid(x - 1, y - 1)) + ", the model holds " + std::to_string(c->getGid()));
            if (data.isCanAfterSpace(x, y) && !c->isClear())
                problems.push_back("an element rests in the gap " + cellKey(x, y));
        }
    for (const CellGrid* g :
        {&data.elemList, &data.topList, &data.surfaceList, &data.bgList, &data.surfCollList, &data.topObjList})
        for (int x = 1; x <= g->width(); ++x)
            for (int y = 1; y <= g->height(); ++y)
                if (const grid* c = g->get(x, y); c && !c->empty() && c->isClearing())
                    problems.push_back("a cell left clearing at " + cellKey(x, y) + " of layer " + c->_layerName);
    // A handle whose cell went is dropped where the list is next used; one that never named a
    // board cell, or names one outside the list's layer, is a fault.
    auto list = [&](const std::vector<CellRef>& cells, const CellGrid& g, const char* name) {
        for (CellRef r : cells) {
            const grid* c = data.findCell(r);
            if (!r || (c && !inGrid(g, c)))
                problems.push_back(std::string(name) + " names a cell that is not in its grid");
        }
    };
    // Each list is held against the layer its cells stand in: cat balls and oil tanks on the
    // element layer, dogs on topObjList.
    list(data.catBalls.getCatBallList(), l, "catBallList");
    list(data.oil.getOilTank(), l, "oilTank");
    list(data.dogs.getDogList(), data.topObjList, "dogList");
    for (const auto& [key, c] : data.getSpcTrigList())
        if (!c)
            problems.push_back("onsSpeTrigList " + key + " is empty");
    // These queues hold shared pointers, which keep a cell alive after it has left its slot, so
    // being non-null is not enough and its place in the grid is tested too.
    for (const auto& [col, q] : data.globals.newElemList)
        for (const GridPtr& c : q)
            if (!inGrid(l, c.get()))
                problems.push_back("a queued new element of column " + std::to_string(col) + " is not on the board");
    return problems;
}

void checkSettledBoard([[maybe_unused]] const eliminateData& data)
{
#ifdef LUMBROOK_VALIDATE
    for (const std::string& problem : validateBoard(data))
        LUMBROOK_ASSERT(false, "board invariant after a settled move: " + problem);
#endif
}

} // namespace board
