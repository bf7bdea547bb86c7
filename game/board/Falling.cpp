// The fall-and-refill pass: one synchronous pass gives every element its final cell (straight
// down, over gaps, through drop portals, diagonally with look-ahead), spawn points fill what stays
// empty, and the tiles are left where they were shown for the per-frame driver to move.
#include <algorithm>
#include <vector>

#include "game/board/BoardConstants.h"
#include "game/board/eliminateLogic.h"
#include "platform/core/Log.h"

namespace board::eliminateLogic {

namespace {

enum class Mode { Slide, Neighbour, Portal };

// A portal layout whose look-ahead leads back to itself would recurse for ever; past this
// depth the column is taken as not fed.
constexpr int kMaxPortalDepth = 8;

bool isGapCell(const grid* b) { return b && !b->empty() && b->getGid() != 0 && b->getMapId() == 3; }
bool isGap(const eliminateData& d, int x, int y) { return isGapCell(d.bgList.get(x, y)); }

bool holdsElem(const grid* c) { return c && !c->empty() && !c->isClear(); }
bool emptyBoardCell(const grid* c) { return c && !c->empty() && c->isClear(); }

std::pair<double, double> tileNow(const grid& e)
{
    return e._nodePos ? *e._nodePos : std::make_pair(e.getPositionX(), e.getPositionY());
}

class FallPass {
public:
    explicit FallPass(eliminateData& d)
        : m_d(d), m_list(d.getElemList()), m_obj(d.objLayer()), m_siteW(m_list.width() + 2),
          m_siteH(m_list.height() + 2), m_sites(size_t(m_siteW) * size_t(m_siteH)), m_anyPortal(!d.portals.empty())
    {
    }

    bool fedFromAbove(int tx, int ty, int fx, int fy, Mode mode, int depth = 0)
    {
        if (mode == Mode::Slide && !emptyBoardCell(m_list.get(tx, ty)))
            return true;
        // A spawn point right above the cell fills it later in the sweep, even where that spot is
        // no board cell: a neighbour sliding in now would meet the new element on its way.
        if (mode == Mode::Slide && spawnAt(tx, ty - 1))
            return true;
        const int start = mode == Mode::Slide ? ty - 1 : ty;
        for (int row = start; row >= 1; --row) {
            grid* c = m_list.get(tx, row);
            if (!c || c->empty() || !canDropAt(tx, row) || fixed(c)) {
                if (mode == Mode::Slide && row < fy)
                    return neighbourFed(tx - 1, row) || neighbourFed(tx + 1, row);
                return false;
            }
            if (droppableHere(c)) {
                if (mode == Mode::Portal)
                    for (auto [px, py] : c->_needAfterPortal)
                        if (px == c->getX() && py == c->getY())
                            return false;
                return true;
            }
            if (spawnAt(tx, row - 1))
                return true;
            if (m_d.judgeIsHaveOutPortal(tx, row, true)) {
                if (depth >= kMaxPortalDepth)
                    return false;
                auto in = m_d.getPortalInPos(tx, row);
                if (!in)
                    return false;
                return fedFromAbove(in->first, in->second, fx, fy, Mode::Portal, depth + 1);
            }
        }
        return false;
    }

    bool neighbourFed(int x, int row)
    {
        if (x < 1 || x > m_list.width())
            return false;
        return fedFromAbove(x, row, x, row, Mode::Neighbour);
    }

    void relocate(grid* E, int tx, int ty)
    {
        const int fx = E->getX(), fy = E->getY();
        // E stands in the slot it names: its owning pointer moves on from there.
        GridPtr moving = m_list.ptr(fx, fy);
        LUMBROOK_ASSERT(moving.get() == E, "a falling element away from the slot it names");
        E->_onNilSpace.reset();
        if (!E->_tilePos)
            E->_tilePos = std::make_pair(E->getPositionX(), E->getPositionY());
        auto [px, py] = m_d.cellPosition(tx, ty);
        auto [ox, oy] = m_d.cellPosition(fx, fy);
        E->changPosUpdate(tx, ty, px, py);
        // An element falling into a hole an earlier step of this pass left takes that hole along
        // to the cell it leaves: nothing else has seen it, so it is as good as a new one.
        GridPtr hole;
        if (grid*& own = ownHole(tx, ty)) {
            if (own == m_list.get(tx, ty))
                hole = m_list.ptr(tx, ty);
            own = nullptr;
        }
        m_list.set(tx, ty, std::move(moving));
        E->setState(elmeState::reMoved);
        if (!hole) {
            hole = grid::make(true);
            hole->setGid(0);
            hole->_layerName = "elem";
            hole->setType(elmeType::NONE);
        }
        hole->_firstId = E->getFirstId();
        hole->setXY(fx, fy);
        hole->setModeXY(fx - 1, fy - 1);
        hole->setPosition(ox, oy);
        hole->setSize(E->getWidth(), E->getHeight());
        ownHole(fx, fy) = hole.get();
        m_list.set(fx, fy, std::move(hole));
        if (m_obj)
            m_obj->setGid(fx - 1, fy - 1, 0);
    }

    // An element already on its way keeps the spot it is shown at, whether or not it falls on.
    static void noteMotion(grid& E)
    {
        if (E.getState() == elmeState::reMoved && !E._tilePos && !E.curMovePos)
            E.curMovePos = tileNow(E);
        if (E.getState() == elmeState::moving && !E._isSpOnMove) {
            E.curMovePos = tileNow(E);
            E._isSpOnMove = true;
        }
    }

    // sideEntry: E came into this column from the side or through a portal during this pass,
    // so a new element or a straight faller of the column may reach a cell below before it does.
    // The list keeps every element of the pass alive: E is a raw pointer.
    bool onOne(int x, int y, bool portalFlag, grid* viaGap = nullptr, bool sideEntry = false)
    {
        grid* E = viaGap;
        // Noting E's motion changes no other cell, so an answer taken before it still holds after.
        std::optional<bool> stuck;
        if (!E) {
            E = m_list.get(x, y);
            if (!holdsElem(E))
                return false;
            // An element at rest with nowhere to go has nothing to note and nothing to do,
            // whatever its cell's own test says: most elements of most sweeps, so ask that first.
            const int state = E->getState();
            if (state != elmeState::reMoved && state != elmeState::moving && *(stuck = nowhereToGo(x, y, portalFlag)))
                return false;
            if (!dropsOut(E))
                return false;
            if (state == elmeState::onAction && !E->_onPlayDropEndAction)
                return false;
        }
        noteMotion(*E);
        if (stuck ? *stuck : nowhereToGo(x, y, portalFlag))
            return false;
        return moveFrom(E, x, y, portalFlag, sideEntry);
    }

    /// Where the board has no gap, an element at (x, y) moves only through a portal there or into
    /// an empty cell below it, straight or (outside a portal's column) to a side.
    bool nowhereToGo(int x, int y, bool portalFlag)
    {
        return !anyGap() && !emptyBoardCell(m_list.get(x, y + 1))
            && (portalFlag || (!emptyBoardCell(m_list.get(x - 1, y + 1)) && !emptyBoardCell(m_list.get(x + 1, y + 1))))
            && !dropPortalAt(x, y);
    }

    /// onOne past its first tests.
    [[gnu::noinline]] bool moveFrom(grid* E, int x, int y, bool portalFlag, bool sideEntry)
    {
        if (gapAt(x, y + 1)) {
            if (!E->_onNilSpace)
                E->_onNilSpace = std::make_pair(x, y);
            if (onOne(x, y + 1, portalFlag, E, sideEntry))
                return true;
        }
        bool held = false;
        if (dropPortalAt(x, y) && !E->_isNotPPort.count(cellKey(x, y))) {
            const Portal* p = m_d.getPorperOutPos(x, y);
            if (p && canAfter(p->x, p->y)) {
                relocate(E, p->x, p->y);
                E->_isNotPPort.insert(cellKey(x, y));
                E->_needAfterPortal.emplace_back(x, y);
                moveOn(E, p->x, p->y, false, true);
                return true;
            }
            held = true;
        }
        if (!held && canAfter(x, y + 1) && (sideEntry || transitAt(x, y + 1) != kSideTransit)) {
            relocate(E, x, y + 1);
            moveOn(E, x, y + 1, portalFlag, sideEntry);
            return true;
        }
        for (int dx : {-1, 1}) {
            const int tx = x + dx, ty = y + 1;
            if (portalFlag)
                break;
            if (gapAt(tx, ty) && !fedFromAbove(tx, ty, x, y, Mode::Slide)) {
                if (!E->_onNilSpace)
                    E->_onNilSpace = std::make_pair(E->getX(), E->getY());
                if (onOne(tx, ty, portalFlag, E, true))
                    return true;
            }
            // The look-ahead is the dear test: ask it only of a cell the element could take.
            if (canAfter(tx, ty) && !transitAt(tx, ty) && !fedFromAbove(tx, ty, x, y, Mode::Slide)) {
                relocate(E, tx, ty);
                moveOn(E, tx, ty, portalFlag, true);
                return true;
            }
        }
        return false;
    }

    // E, just placed at (x, y), falls on from there; a cell it only passes is marked, so that
    // nothing quicker takes it for good before E's tile has gone through.
    void moveOn(const grid* E, int x, int y, bool portalFlag, bool sideEntry)
    {
        onOne(x, y, portalFlag, nullptr, sideEntry);
        if (!inSites(x, y))
            return;
        if (m_list.get(x, y) != E)
            markTransit(x, y, sideEntry);
        else
            m_sites[siteIndex(x, y)].arrived = sideEntry ? kSideTransit : kTransit;
    }

    void markTransit(int x, int y, bool side)
    {
        unsigned char& t = m_sites[siteIndex(x, y)].transit;
        t = std::max<unsigned char>(t, side ? kSideTransit : kTransit);
    }

    // An element that came to rest at (x, y) earlier in this pass and falls on from there: its
    // tile is not there yet, so the cell stays on its way, and it keeps the way it came in.
    bool fallOnFrom(int x, int y, bool portalFlag)
    {
        unsigned char* arrived = inSites(x, y) ? &m_sites[siteIndex(x, y)].arrived : nullptr;
        const bool side = arrived && *arrived == kSideTransit;
        if (!onOne(x, y, portalFlag, nullptr, side))
            return false;
        if (arrived && *arrived) {
            markTransit(x, y, side);
            *arrived = 0;
        }
        return true;
    }

    bool holeBelow(int cx, int cy)
    {
        for (int row = cy; row <= m_list.height(); ++row) {
            grid* f = m_d.surfaceList.get(cx, row);
            if (f && f->getGid() != 0 && f->getMapId() == elmeGid::defPath)
                return false;
            grid* c = m_list.get(cx, row);
            if (!c || c->empty())
                continue;
            if (c->isClear())
                return true;
            if (fixed(c))
                return false;
        }
        return false;
    }

    bool blocksWayDown(int x, int y)
    {
        grid* c = m_list.get(x, y);
        return !c || c->empty() || !canDropAt(x, y) || fixed(c);
    }

    std::optional<bool> full()
    {
        if (judgeIsHaveElemChange(m_d)) {
            m_d.needCheckSpace = true;
            return std::nullopt;
        }
        const int W = m_list.width(), H = m_list.height();
        bool movedAny = false, noteOnly = false;
        for (int sweep = 1; sweep <= 10; ++sweep) {
            if (!anyLandingCell()) {
                // Every move and every refill ends on a free cell: with none, the sweep could
                // only mark the elements already falling, so do just that.
                noteOnly = true;
                break;
            }
            bool moved = false;
            for (int x = 1; x <= W; ++x) {
                bool portalFlag = false;
                std::optional<int> entryRow;
                for (int y = H; y >= 1; --y) {
                    if (dropPortalAt(x, y)) {
                        entryRow = y;
                        const Portal* p = m_d.getPorperOutPos(x, y);
                        if (p && p->x != x && holeBelow(p->x, p->y))
                            portalFlag = true;
                    } else if (portalFlag && entryRow) {
                        bool off = !holeBelow(x, *entryRow);
                        for (int r = y + 1; r <= *entryRow && !off; ++r)
                            off = blocksWayDown(x, r);
                        if (off)
                            portalFlag = false;
                    }
                    // The list keeps whatever falls alive: a raw pointer is enough.
                    grid* before = m_list.get(x, y);
                    if (fallOnFrom(x, y, portalFlag)) {
                        moved = true;
                        before->errorRecAction();
                    }
                    if (grid* now = m_list.get(x, y))
                        now->_onNilSpace.reset();
                    if (maySpawnAt(x, y - 1))
                        refill(x, y, portalFlag);
                }
            }
            movedAny = movedAny || moved;
            if (!moved)
                break;
            if (sweep == 10)
                platform::logInfo("找下落位置异常");
        }
        const bool placed = place(noteOnly);
        return movedAny || placed;
    }

    bool anyLandingCell()
    {
        size_t slot = 0;
        for (int x = 1; x <= m_list.width(); ++x)
            for (int y = 1; y <= m_list.height(); ++y)
                if (emptyBoardCell(m_list.slot(slot++)) && !gapAt(x, y) && canDropAt(x, y))
                    return true;
        return false;
    }

    /// What a sweep with no free cell would do: mark the elements already falling.
    void noteMotionOnly(grid* c)
    {
        if (!c)
            return;
        c->_onNilSpace.reset();
        const int state = c->getState();
        if ((state == elmeState::reMoved || state == elmeState::moving) && droppableHere(c))
            noteMotion(*c);
    }

    /// A spawn point may stand above (x, y) (maySpawnAt).
    void refill(int x, int y, bool portalFlag)
    {
        const SpawnPoint* spawn = spawnAt(x, y - 1);
        // An element that came in from the side or through a portal still has to pass this cell:
        // a new element, one cell away, would get there first and stop it.
        if (!spawn || !canAfter(x, y) || transitAt(x, y) == kSideTransit)
            return;
        std::optional<int> prev;
        // Each new element fills (x, y) or falls on; a column can take no more than its height,
        // so a draw that keeps failing (a broken table) can never hold the pass.
        for (int guard = 0; guard <= m_list.height() + 1 && !holdsElem(m_list.get(x, y)); ++guard) {
            GridPtr n = m_d.updateElme(*spawn, prev);
            if (!n) {
                platform::logError("refill: the drop table gave no element at " + cellKey(x, y));
                return;
            }
            auto [px, py] = m_d.cellPosition(x, y);
            n->setXY(x, y);
            n->setModeXY(x - 1, y - 1);
            n->setPosition(px, py);
            n->isNew = true;
            n->isNewY = py;
            n->_tilePos = std::make_pair(px, py + m_d.elemHeight());
            ownHole(x, y) = nullptr;
            m_list.set(x, y, n);
            onOne(x, y, portalFlag);
            n->setState(elmeState::reMoved);
            m_d.globals.newElemList[x].push_back(n);
            prev = n->getCfgId();
        }
    }

    // The whole-layer walk reads the slots column by column, each column bottom up as the sweeps
    // go. A cell's marks and its placing touch only that cell, so the marks of a sweep with no
    // free cell are made in the same walk (noteOnly).
    bool place(bool noteOnly)
    {
        bool result = false;
        const int H = m_list.height();
        for (int x = 1; x <= m_list.width(); ++x)
            for (int y = H, slot = x * H; y >= 1; --y) {
                grid* E = m_list.slot(size_t(--slot));
                if (noteOnly)
                    noteMotionOnly(E);
                if (!holdsElem(E))
                    continue;
                if (E->_isSpOnMove) {
                    if (m_obj)
                        m_obj->setGid(x - 1, y - 1, E->getGid());
                    E->_nodePos = E->curMovePos;
                    E->_tilePos.reset();
                    E->curMovePos.reset();
                    E->_isSpOnMove = false;
                    E->setState(elmeState::moving);
                    result = true;
                } else if (E->getState() == elmeState::reMoved && E->_tilePos) {
                    if (m_obj)
                        m_obj->setGid(x - 1, y - 1, E->getGid());
                    if (E->isNew) {
                        E->_nodePos = E->curMovePos ? E->curMovePos : E->_tilePos;
                        E->curMovePos.reset();
                        if (m_obj)
                            m_obj->setTileVisible(x - 1, y - 1, false);
                    } else {
                        E->_nodePos = E->_tilePos;
                        E->setState(elmeState::moving);
                        result = true;
                    }
                    E->_tilePos.reset();
                }
            }
        auto& queues = m_d.globals.newElemList;
        auto& holds = m_d.globals.newELemSpeedList;
        for (auto& [col, q] : queues) {
            if (q.empty() || holds.count(col))
                continue;
            GridPtr first = q.front();
            q.pop_front();
            first->setState(elmeState::moving);
            holds[col] = 1;
            if (q.empty())
                holds.erase(col);
            result = true;
        }
        return result;
    }

private:
    // Only the element layer changes during a pass, yet the sweeps ask whether a cell lets
    // elements fall and whether it is a gap many times over: answer both from a grid, filled
    // as cells are first asked about.
    enum : unsigned char { kKnown = 1, kDropOk = 2, kGap = 4 };

    [[gnu::noinline]] unsigned char siteOf(int x, int y) const
    {
        return kKnown | (m_d.judgeIsCanDropOutByXY(x, y) ? kDropOk : 0) | (isGap(m_d, x, y) ? kGap : 0);
    }

    bool inSites(int x, int y) const { return unsigned(x) < unsigned(m_siteW) && unsigned(y) < unsigned(m_siteH); }
    size_t siteIndex(int x, int y) const { return size_t(x) * size_t(m_siteH) + size_t(y); }

    unsigned char site(int x, int y)
    {
        if (!inSites(x, y))
            return siteOf(x, y);
        unsigned char& s = m_sites[siteIndex(x, y)].site;
        if (!s)
            s = siteOf(x, y);
        return s;
    }

    // Cells an element of this pass falls through without resting there: kSideTransit when it
    // came into the column from the side or through a portal. A slide never takes such a cell,
    // nor does a new element or a straight faller take a side one; they wait for the next pass.
    enum : unsigned char { kTransit = 1, kSideTransit = 2 };
    unsigned char transitAt(int x, int y) const { return inSites(x, y) ? m_sites[siteIndex(x, y)].transit : 0; }

    /// Most stages have no portal: the look through the portal list is spared for every cell.
    bool dropPortalAt(int x, int y) const { return m_anyPortal && m_d.judgeIsHavePortal(x, y, true); }

    /// The hole relocate left at board cell (x, y) in this pass, while it stands there untouched.
    grid*& ownHole(int x, int y) { return m_sites[siteIndex(x, y)].hole; }

    bool canDropAt(int x, int y) { return site(x, y) & kDropOk; }
    bool gapAt(int x, int y) { return anyGap() && (site(x, y) & kGap); }

    /// Most stages have no gap either: one look over the background spares asking every cell.
    /// Taken when first asked: a pass with no element to move and no free cell never asks.
    bool anyGap()
    {
        if (!m_anyGap) {
            m_anyGap = false;
            const CellGrid& bg = m_d.bgList;
            const size_t n = size_t(bg.width()) * size_t(bg.height());
            for (size_t slot = 0; slot < n && !*m_anyGap; ++slot)
                m_anyGap = isGapCell(bg.slot(slot));
        }
        return *m_anyGap;
    }
    // grid::isCanDropOut with the cell test taken from the grid above.
    bool dropsOut(const grid* c) { return !c->_isBoss && c->_isDropOut && canDropAt(c->getX(), c->getY()); }
    bool droppableHere(const grid* c) { return holdsElem(c) && dropsOut(c); }
    bool fixed(const grid* c) { return holdsElem(c) && !dropsOut(c); }
    // The cell test first: most cells asked about are taken, and it reads no other layer.
    bool canAfter(int x, int y) { return emptyBoardCell(m_d.elemList.get(x, y)) && !gapAt(x, y) && canDropAt(x, y); }

    // Spawn points are keyed by their own cell and none is added or removed during a pass: a grid
    // of them, taken once, spares building and looking up the key for every cell of every sweep.
    bool maySpawnAt(int x, int y) { return !inSites(x, y) || spawnAt(x, y); }

    /// The spawn point at (x, y), or nullptr.
    const SpawnPoint* spawnAt(int x, int y)
    {
        if (!inSites(x, y)) {
            auto& spawns = m_d.getUpdatePos();
            auto it = spawns.find(cellKey(x, y));
            return it == spawns.end() ? nullptr : &it->second;
        }
        if (!m_spawnsTaken) {
            m_spawnsTaken = true;
            for (const auto& [key, sp] : m_d.getUpdatePos())
                if (inSites(sp.x, sp.y))
                    m_sites[siteIndex(sp.x, sp.y)].spawn = &sp;
        }
        return m_sites[siteIndex(x, y)].spawn;
    }

    /// What the pass keeps of one position, over the board and a border of one.
    struct Site {
        unsigned char site = 0;    ///< kKnown | kDropOk | kGap, 0 until asked
        unsigned char transit = 0; ///< kTransit or kSideTransit (see transitAt)
        unsigned char arrived = 0; ///< where an element of this pass came to rest, and how it came in
        const SpawnPoint* spawn = nullptr; ///< the spawn point standing here (see spawnAt)
        grid* hole = nullptr;      ///< see ownHole
    };

    eliminateData& m_d;
    CellGrid& m_list;
    TileLayer* m_obj;
    int m_siteW, m_siteH;
    std::vector<Site> m_sites;
    bool m_spawnsTaken = false;
    bool m_anyPortal;
    std::optional<bool> m_anyGap;
};

} // namespace

bool judgeIsCanAfter(int x, int y, const eliminateData& data)
{
    if (isGap(data, x, y))
        return false;
    if (!data.judgeIsCanDropOutByXY(x, y))
        return false;
    return emptyBoardCell(data.elemList.get(x, y));
}

bool isCanDrop_point(int x, int row, eliminateData& data)
{
    if (x < 1 || x > data.getElemList().width())
        return false;
    return FallPass(data).fedFromAbove(x, row, x, row, Mode::Neighbour);
}

bool judgeIsHaveElemChange(const eliminateData& data)
{
    const CellGrid& l = data.elemList;
    const size_t n = size_t(l.width()) * size_t(l.height());
    for (size_t slot = 0; slot < n; ++slot)
        if (grid* c = l.slot(slot); c && !c->empty() && c->isOnMOve_)
            return true;
    return false;
}

std::optional<bool> elemAi(eliminateData& data, std::optional<double> speed, std::optional<int> column)
{
    if (speed && column) {
        auto it = data.globals.newElemList.find(*column);
        if (it == data.globals.newElemList.end() || it->second.empty())
            return false;
        auto& q = it->second;
        GridPtr first = q.front();
        q.pop_front();
        first->setState(elmeState::moving);
        data.globals.newELemSpeedList[*column] = *speed;
        if (q.empty())
            data.globals.newELemSpeedList.erase(*column);
        return true;
    }
    return FallPass(data).full();
}

} // namespace board::eliminateLogic
