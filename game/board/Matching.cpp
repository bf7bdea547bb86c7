// Matching and making specials: runs and squares, the swap-time rule on a moved element, the
// cascade rule with its shapes and holders, and the swap of two cells in the grid.
#include <algorithm>

#include "game/board/BoardConstants.h"
#include "game/board/eliminateLogic.h"

namespace board::eliminateLogic {

namespace {

bool onDogPath(const eliminateData& data, int x, int y)
{
    grid* t = data.topList.get(x, y);
    if (!t || t->getGid() == 0)
        return false;
    auto m = t->getMapId();
    return m && *m >= 7 && *m <= 9;
}

bool covered(const eliminateData& data, const GridPtr& c) { return data.judgeIsTopHaveDou(c->getX(), c->getY()); }

int specialForCount(int n)
{
    if (n >= 7)
        return elmeChangeGid::alikeColor;
    if (n == 6)
        return elmeChangeGid::sevenASeven;
    if (n == 5)
        return elmeChangeGid::fiveAFive;
    return 0;
}

void put(ClearSet& set, const GridPtr& c) { set[ClearKey(c->getX(), c->getY())] = c; }

void makeSpecial(const GridPtr& holder, int kind, const eliminateData* data)
{
    holder->setChangeObj(true);
    holder->changeGid(kind, data);
}

/// Gather points and the carried count once a group has made its special.
void gatherTo(const GridPtr& holder, ClearSet& set)
{
    int sum = 0;
    for (auto& [k, c] : set) {
        sum += c->getNum();
        if (c != holder)
            c->setSynTriggerPos(holder->getPositionX(), holder->getPositionY());
    }
    holder->_onBackNum = sum;
}

} // namespace

namespace {

/// canMatch without the dog's path.
bool sameKind(const grid* a, const grid* b)
{
    if (!a || !b || b->empty())
        return false;
    if (a->getGid() == 0 || a->getGid() != b->getGid())
        return false;
    if (!a->isCanClear() || !b->isCanClear())
        return false;
    if (!a->isNotSpecialType() && !b->isNotSpecialType())
        return false;
    return !(b->isClearing() || b->isOnMove());
}

/// The dog's path part of canMatch(e, b, data), e's own test, eOnDogPath, read once for a walk.
bool clearOfDogs(bool eOnDogPath, const grid* b, const eliminateData* data)
{
    return !(data && (eOnDogPath || onDogPath(*data, b->getX(), b->getY())));
}

/// canMatch(e, b, data) with e's dog's path test already read.
bool matchFrom(const grid* e, bool eOnDogPath, const grid* b, const eliminateData* data)
{
    return sameKind(e, b) && clearOfDogs(eOnDogPath, b, data);
}

bool onDogPathAt(const grid* e, const eliminateData* data)
{
    return e && data && onDogPath(*data, e->getX(), e->getY());
}

} // namespace

bool canMatch(const grid* a, const grid* b, const eliminateData* data, bool dogPathTest)
{
    // The dog's path last: it reads another layer, and most neighbours already differ in colour.
    return sameKind(a, b)
        && !(data && dogPathTest && (onDogPath(*data, a->getX(), a->getY()) || onDogPath(*data, b->getX(), b->getY())));
}

namespace {

std::vector<GridPtr> walk(
    const GridPtr& e, const CellGrid& list, const eliminateData* data, int dx, int dy, bool stopOnEmpty)
{
    std::vector<GridPtr> out;
    int x = e->getX() + dx, y = e->getY() + dy;
    std::optional<bool> eDog;
    while (list.contains(x, y)) {
        // Test through the raw cell; only a cell that joins the run takes a shared reference.
        const grid* c = list.get(x, y);
        if (stopOnEmpty && (!c || c->empty() || c->isClear()))
            break;
        if (!sameKind(e.get(), c))
            break;
        if (!eDog)
            eDog = onDogPathAt(e.get(), data);
        if (!clearOfDogs(*eDog, c, data))
            break;
        out.push_back(list.ptr(x, y));
        x += dx;
        y += dy;
    }
    return out;
}

/// The length of the line through e along (dx, dy), as checkVertical/checkHorizontal would
/// return it, without taking a reference to any cell.
size_t lineLength(const GridPtr& e, const CellGrid& list, const eliminateData* data, int dx, int dy)
{
    size_t n = 1;
    const bool eDog = onDogPathAt(e.get(), data);
    for (int dir : {1, -1}) {
        int x = e->getX() + dir * dx, y = e->getY() + dir * dy;
        while (list.contains(x, y) && matchFrom(e.get(), eDog, list.get(x, y), data)) {
            ++n;
            x += dir * dx;
            y += dir * dy;
        }
    }
    return n;
}

} // namespace

std::vector<GridPtr> checkVertical(const GridPtr& e, const CellGrid& list, const eliminateData* data)
{
    auto right = walk(e, list, data, 1, 0, false);
    auto left = walk(e, list, data, -1, 0, false);
    std::vector<GridPtr> run;
    run.reserve(left.size() + 1 + right.size());
    run.insert(run.end(), left.rbegin(), left.rend());
    run.push_back(e);
    run.insert(run.end(), right.begin(), right.end());
    return run;
}

std::vector<GridPtr> checkHorizontal(const GridPtr& e, const CellGrid& list, const eliminateData* data)
{
    auto down = walk(e, list, data, 0, 1, false);
    auto up = walk(e, list, data, 0, -1, false);
    std::vector<GridPtr> run;
    run.reserve(down.size() + 1 + up.size());
    run.insert(run.end(), down.rbegin(), down.rend());
    run.push_back(e);
    run.insert(run.end(), up.begin(), up.end());
    return run;
}

bool judgeIsField(int x, int y, const CellGrid& list, ClearSet& set, bool mark, const eliminateData* data,
    std::vector<GridPtr>* squareCells)
{
    const grid* e = list.get(x, y);
    if (!e)
        return false;
    const int squares[4][3][2] = {
        {{0, 1}, {1, 0}, {1, 1}},
        {{0, 1}, {-1, 0}, {-1, 1}},
        {{0, -1}, {-1, 0}, {-1, -1}},
        {{0, -1}, {1, 0}, {1, -1}},
    };
    for (const auto& sq : squares) {
        GridPtr cells[3];
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            const grid* c = list.get(x + sq[i][0], y + sq[i][1]);
            ok = c && !c->isClear() && canMatch(e, c, data);
        }
        if (!ok)
            continue;
        for (int i = 0; i < 3; ++i)
            cells[i] = list.ptr(x + sq[i][0], y + sq[i][1]);
        for (const GridPtr& c : cells) {
            if (!c->isClearing())
                put(set, c);
            if (mark) {
                c->setState(elmeState::clearing);
                c->setChecked(true);
            }
            if (squareCells)
                squareCells->push_back(c);
        }
        return true;
    }
    return false;
}

ClearSet judgeObjIsEliminate(const GridPtr& e, const CellGrid& list, bool mark, const eliminateData* data)
{
    ClearSet set;
    if (!e || e->empty() || e->isClear() || !e->isCanClear())
        return set;
    auto right = walk(e, list, data, 1, 0, true);
    auto left = walk(e, list, data, -1, 0, true);
    auto down = walk(e, list, data, 0, 1, true);
    auto up = walk(e, list, data, 0, -1, true);
    const int h = 1 + int(right.size() + left.size());
    const int v = 1 + int(down.size() + up.size());
    std::vector<GridPtr> row(left.begin(), left.end());
    row.insert(row.end(), right.begin(), right.end());
    std::vector<GridPtr> col(down.begin(), down.end());
    col.insert(col.end(), up.begin(), up.end());

    int special = 0;
    std::vector<GridPtr> runCells;
    bool square = false;
    if (h >= 3 && v >= 3) {
        runCells = row;
        runCells.insert(runCells.end(), col.begin(), col.end());
        special = specialForCount(h + v - 1);
    } else {
        ClearSet sq;
        if (judgeIsField(e->getX(), e->getY(), list, sq, mark, data)) {
            square = true;
            set = std::move(sq);
            special = elmeChangeGid::paperPlane;
        } else if (h >= 5 || v >= 5) {
            runCells = h >= 5 ? row : col;
            special = elmeChangeGid::fiveAFive;
        } else if (h == 4 && v < 3) {
            runCells = row;
            special = elmeChangeGid::threeAThree;
        } else if (h < 3 && v == 4) {
            runCells = col;
            special = elmeChangeGid::threeAThree;
        } else if (h == 3) {
            runCells = row;
        } else if (v == 3) {
            runCells = col;
        } else {
            return set;
        }
    }
    for (const GridPtr& c : runCells) {
        put(set, c);
        if (mark)
            c->setState(elmeState::clearing);
    }
    (void)square;
    put(set, e);
    if (!mark)
        return set;
    if (special != 0 && e->isNotSpecialType()) {
        makeSpecial(e, special, data);
        gatherTo(e, set);
    } else if (special == 0) {
        e->setState(elmeState::clearing);
        e->setChangeObj(false);
    }
    return set;
}

namespace {

/// The neighbours e can match, one bit a side (right, left, down, up); 0 where e can start no
/// group. A line needs a side along it and a square a side along each, so a side-less direction
/// is never walked, and most cells of a settled board have no side at all.
unsigned matchingSides(const grid* e, const CellGrid& list, const eliminateData& data)
{
    if (!e || e->empty() || e->isClear() || e->getChecked())
        return 0;
    const int x = e->getX(), y = e->getY();
    unsigned sides = 0, bit = 1;
    std::optional<bool> eDog; // read once, and only past a neighbour of e's kind
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        if (grid* n = list.get(x + dx, y + dy); n && sameKind(e, n)) {
            if (!eDog)
                eDog = onDogPath(data, x, y);
            if (clearOfDogs(*eDog, n, &data))
                sides |= bit;
        }
        bit <<= 1;
    }
    return sides;
}

constexpr unsigned kRowSides = 3, kColSides = 12;

/// The match scan's picture of the element layer: what sameKind, the square's cell test and the
/// dog's path test read of each cell, as colours and a bit, over a border that matches nothing. A
/// cell matches a neighbour when its own colour equals the neighbour's and not both are specials.
/// Only a group found changes the layer during the scan, and only its own cells: those are taken again.
class MatchPicture {
public:
    MatchPicture(const CellGrid& list, const eliminateData& data)
        : m_list(list), m_h(list.height() + 2), m_cells(size_t(list.width() + 2) * size_t(m_h))
    {
        // The dogs' paths lie on another layer, which no group changes: read once.
        for (int x = 1; x <= list.width(); ++x)
            for (int y = 1; y <= list.height(); ++y)
                m_cells[at(x, y)].dog = onDogPath(data, x, y);
        take();
    }

    void take()
    {
        const int W = m_list.width(), H = m_list.height();
        size_t slot = 0;
        for (int x = 1; x <= W; ++x)
            for (int y = 1; y <= H; ++y, ++slot)
                takeCell(x, y, m_list.slot(slot));
    }

    /// Takes again the cells of a group just found: the search marks its cells and makes its
    /// special at one of them, and changes no other cell (a square's partner that is clearing
    /// already never matches, so it is never marked without joining the group).
    void takeAgain(const ClearSet& group)
    {
        for (const auto& [k, c] : group)
            takeCell(k.x(), k.y(), m_list.get(k.x(), k.y()));
    }

    /// matchingSides(list.get(x, y), list, data) as the layer stands.
    unsigned sides(int x, int y) const
    {
        const size_t e = at(x, y);
        if (m_cells[e].asStart == kNone)
            return 0;
        return unsigned(matches(e, e + m_h)) | unsigned(matches(e, e - m_h)) << 1 | unsigned(matches(e, e + 1)) << 2
            | unsigned(matches(e, e - 1)) << 3;
    }

    /// Whether groupFrom can find a group from (x, y), given its sides: a line of three or more,
    /// or a square, which needs a side along each way.
    bool mayGroup(int x, int y, unsigned sides) const
    {
        const bool row = sides & kRowSides, col = sides & kColSides;
        return (row && lineLength(x, y, 1, 0) >= 3) || (col && lineLength(x, y, 0, 1) >= 3)
            || (row && col && square(x, y));
    }

    /// lineLength for the cell (x, y) that sides() found a side of.
    size_t lineLength(int x, int y, int dx, int dy) const
    {
        const size_t e = at(x, y);
        const long step = long(dx) * long(m_h) + dy;
        size_t n = 1;
        for (long dir : {step, -step})
            for (size_t b = size_t(long(e) + dir); matches(e, b); b = size_t(long(b) + dir))
                ++n;
        return n;
    }

    /// judgeIsField's answer for the cell (x, y) that sides() found a side of.
    bool square(int x, int y) const
    {
        const size_t e = at(x, y);
        const long h = m_h;
        for (long dx : {1L, -1L})
            for (long dy : {1L, -1L}) {
                const long ex = long(e);
                if (inSquare(e, size_t(ex + dy)) && inSquare(e, size_t(ex + dx * h)) && inSquare(e, size_t(ex + dx * h + dy)))
                    return true;
            }
        return false;
    }

private:
    static constexpr int kNone = -1;
    struct Cell {
        int asStart = kNone;     ///< its colour where it can start a group, else kNone
        int asNeighbour = kNone; ///< its colour where it can join one, else kNone
        int inSquare = kNone;    ///< its colour where it can make a square with a neighbour, else kNone
        bool special = false;
        bool dog = false;
    };
    size_t at(int x, int y) const { return size_t(x) * size_t(m_h) + size_t(y); }
    void takeCell(int x, int y, const grid* c)
    {
        Cell& p = m_cells[at(x, y)];
        p.asStart = p.asNeighbour = p.inSquare = kNone;
        p.special = false;
        if (!c || c->empty() || !c->isCanClear() || c->getGid() == 0 || p.dog)
            return;
        p.special = !c->isNotSpecialType();
        if (!(c->isClearing() || c->isOnMove()))
            p.asNeighbour = c->getGid();
        if (!c->isClear()) {
            p.inSquare = p.asNeighbour;
            if (!c->getChecked())
                p.asStart = c->getGid();
        }
    }
    bool matches(size_t e, size_t b) const
    {
        const Cell& a = m_cells[e];
        const Cell& n = m_cells[b];
        return n.asNeighbour == a.asStart && !(a.special && n.special);
    }
    bool inSquare(size_t e, size_t b) const
    {
        const Cell& a = m_cells[e];
        const Cell& n = m_cells[b];
        return n.inSquare == a.asStart && !(a.special && n.special);
    }

    const CellGrid& m_list;
    int m_h;
    std::vector<Cell> m_cells;
};

/// checkBlockGroup with e's matching sides already known; the scan's picture, when given,
/// measures e's lines.
ClearSet groupFrom(
    const GridPtr& e, unsigned sides, CellGrid& list, eliminateData& data, const MatchPicture* picture = nullptr);

} // namespace

ClearSet checkBlockGroup(const GridPtr& e, CellGrid& list, eliminateData& data)
{
    return groupFrom(e, matchingSides(e.get(), list, data), list, data);
}

namespace {

ClearSet groupFrom(const GridPtr& e, unsigned sides, CellGrid& list, eliminateData& data, const MatchPicture* picture)
{
    ClearSet set;
    if (!sides)
        return set;
    // Most candidates make no line of three: measure both first and build them only if one does.
    auto length = [&](int dx, int dy) {
        return picture ? picture->lineLength(e->getX(), e->getY(), dx, dy) : lineLength(e, list, &data, dx, dy);
    };
    const bool rowBig = (sides & kRowSides) && length(1, 0) >= 3;
    const bool colBig = (sides & kColSides) && length(0, 1) >= 3;
    std::vector<GridPtr> R, C;
    if (rowBig || colBig) {
        R = checkVertical(e, list, &data);
        C = checkHorizontal(e, list, &data);
    }
    GridPtr holder;
    int special = 0;
    std::vector<GridPtr> cells;
    auto firstUncovered = [&](const std::vector<GridPtr>& v) -> GridPtr {
        for (const GridPtr& c : v)
            if (!covered(data, c))
                return c;
        return nullptr;
    };
    auto activityOf = [](const std::vector<GridPtr>& v) -> GridPtr {
        for (const GridPtr& c : v)
            if (c->_isOnActivityPoint)
                return c;
        return nullptr;
    };
    bool found = false;
    if (rowBig != colBig) {
        const bool lineIsRow = rowBig;
        std::vector<GridPtr> L = lineIsRow ? R : C;
        bool taken = false;
        for (size_t i = 0; i < L.size() && !taken; ++i) {
            std::vector<GridPtr> X = lineIsRow ? checkHorizontal(L[i], list, &data) : checkVertical(L[i], list, &data);
            if (X.size() < 3)
                continue;
            const size_t pos = i + 1; // 1-based, as the rule counts
            std::vector<GridPtr> arm;
            if (pos >= 3) {
                if (lineIsRow) {
                    const int ly = L[i]->getY();
                    const bool below
                        = std::any_of(X.begin(), X.end(), [&](const GridPtr& c) { return c->getY() > ly; });
                    const bool above
                        = std::any_of(X.begin(), X.end(), [&](const GridPtr& c) { return c->getY() < ly; });
                    if (below && above && L.size() > pos)
                        L.resize(pos);
                }
                arm = X;
                holder = !covered(data, L[i]) ? L[i]
                    : firstUncovered(X)       ? firstUncovered(X)
                    : firstUncovered(L)       ? firstUncovered(L)
                                              : L[i];
            } else {
                size_t k = 0;
                if (lineIsRow) {
                    for (size_t j = 0; j < X.size(); ++j)
                        if (X[j]->getY() == L[i]->getY()) {
                            k = j;
                            break;
                        }
                }
                std::vector<GridPtr> before(X.begin(), X.begin() + long(k));
                std::vector<GridPtr> after(X.begin() + long(k) + 1, X.end());
                if (before.size() > after.size())
                    arm = before;
                else if (after.size() >= 2)
                    arm = after;
                else
                    break;
                holder = !covered(data, L[i]) ? L[i]
                    : firstUncovered(arm)     ? firstUncovered(arm)
                    : firstUncovered(L)       ? firstUncovered(L)
                                              : L[i];
            }
            taken = true;
            cells = arm;
            cells.insert(cells.end(), L.begin(), L.end());
            ClearSet distinct;
            for (const GridPtr& c : cells)
                put(distinct, c);
            special = specialForCount(int(distinct.size()));
        }
        if (taken) {
            found = true;
        } else {
            for (const GridPtr& lj : L) {
                ClearSet sq;
                std::vector<GridPtr> sqCells;
                if (judgeIsField(lj->getX(), lj->getY(), list, sq, true, &data, &sqCells)) {
                    for (auto& [k, c] : sq)
                        set[k] = c;
                    GridPtr act = activityOf(sqCells);
                    holder = act ? act : lj;
                    special = elmeChangeGid::paperPlane;
                    cells = {lj};
                    found = true;
                    break;
                }
            }
            if (!found) {
                const int n = int(L.size());
                special = n >= 7 ? elmeChangeGid::alikeColor
                    : n == 6     ? elmeChangeGid::sevenASeven
                    : n == 5     ? elmeChangeGid::fiveAFive
                    : n == 4     ? elmeChangeGid::threeAThree
                                 : 0;
                GridPtr act = activityOf(L);
                holder = act ? act : firstUncovered(L) ? firstUncovered(L) : L.back();
                cells = L;
                found = true;
            }
        }
    } else if (rowBig && colBig) {
        special = specialForCount(int(R.size() + C.size()) - 1);
        holder = !covered(data, e) ? e
            : firstUncovered(R)    ? firstUncovered(R)
            : firstUncovered(C)    ? firstUncovered(C)
                                   : C.back();
        cells = R;
        cells.insert(cells.end(), C.begin(), C.end());
        found = true;
    } else if ((sides & kRowSides) && (sides & kColSides)) {
        ClearSet sq;
        std::vector<GridPtr> sqCells;
        if (judgeIsField(e->getX(), e->getY(), list, sq, true, &data, &sqCells)) {
            for (auto& [k, c] : sq)
                set[k] = c;
            GridPtr act = activityOf(sqCells);
            holder = act ? act : e;
            special = elmeChangeGid::paperPlane;
            cells = {e};
            found = true;
        }
    }
    if (!found)
        return set;
    for (const GridPtr& c : cells)
        put(set, c);
    for (auto& [k, c] : set) {
        c->setChecked(true);
        if (!(special != 0 && c == holder))
            c->setState(elmeState::clearing);
    }
    data.addContinuation();
    if (special != 0 && holder) {
        makeSpecial(holder, special, &data);
        gatherTo(holder, set);
    }
    return set;
}

} // namespace

ClearSet eliminate(CellGrid& list, eliminateData& data)
{
    ClearSet result;
    MatchPicture picture(list, data);
    for (int x = 1; x <= list.width(); ++x)
        for (int y = list.height(); y >= 1; --y) {
            const unsigned sides = picture.sides(x, y);
            if (!sides || !picture.mayGroup(x, y, sides))
                continue;
            ClearSet g = groupFrom(list.ptr(x, y), sides, list, data, &picture);
            if (g.empty())
                continue;
            for (auto& [k, c] : g)
                result[k] = c;
            picture.takeAgain(g);
        }
    std::vector<GridPtr> before;
    for (auto& [k, c] : result)
        before.push_back(c);
    for (const GridPtr& c : before) {
        if (c->isCanClick() && !c->getChangeObj()) {
            ClearSet s = data.triggerSpecEff(c->getX(), c->getY(), false);
            for (auto& [k, v] : s)
                result[k] = v;
        }
    }
    return result;
}

void changePos(const GridPtr& a, const GridPtr& b, CellGrid& list, bool moved)
{
    if (!a || !b)
        return;
    const int ax = a->getX(), ay = a->getY(), bx = b->getX(), by = b->getY();
    const double apx = a->getPositionX(), apy = a->getPositionY();
    a->setXY(bx, by);
    a->setPosition(b->getPositionX(), b->getPositionY());
    a->setModeXY(bx - 1, by - 1);
    b->setXY(ax, ay);
    b->setPosition(apx, apy);
    b->setModeXY(ax - 1, ay - 1);
    list.set(bx, by, a);
    list.set(ax, ay, b);
    a->updateNumNodePos();
    b->updateNumNodePos();
    a->setMoved(moved);
    b->setMoved(moved);
}

bool judgeIsAdjacent(int px, int py, int qx, int qy)
{
    return (px == qx && (py - qy == 1 || qy - py == 1)) || (py == qy && (px - qx == 1 || qx - px == 1));
}

} // namespace board::eliminateLogic
