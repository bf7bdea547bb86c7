// The neighbour rule of a clear: covers beside a cleared element and obstacles cleared only by
// a clear next to them are marked for the apply pass.
#include "game/board/BoardConstants.h"
#include "game/board/eliminateLogic.h"

namespace board::eliminateLogic {

namespace {

// An override gid wins; otherwise first id and map id are added, a missing one counting as 0, so
// 100 and 3 give 103.
int currentGidOf(const grid& s)
{
    if (s._bacdkUpsGid)
        return *s._bacdkUpsGid;
    return s.getFirstId().value_or(0) + s.getMapId().value_or(0);
}

void notePendingGid(const grid& s, grid& e)
{
    if (!e.isClear() && s.isCanClear() && !s.isCanClick() && e.getSpcTrigger() == speTriggerType::onClear)
        e._recordChgGid = currentGidOf(s);
}

} // namespace

// A standing cover takes the hit in place of its element: the cover gets the mark, though the
// result names the element's cell. The element itself is hit only once its cover is clear.
ClearSet checkCanCollide(const GridPtr& cell, CellGrid& list, eliminateData& data)
{
    ClearSet result;
    const grid& S = *cell;
    const int x = S.getX(), y = S.getY();
    const grid* own = data.topList.get(x, y);
    const bool ownCover = own && !own->empty() && !own->isClear() && !own->isOnMove();
    const int nb[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
    for (const auto& n : nb) {
        grid* T = data.topList.get(n[0], n[1]);
        GridPtr E = list.ptr(n[0], n[1]);
        if (T && !T->empty() && !T->isClear() && T->isCanCollide()) {
            // Covers of the same map id or class do not damage each other while the cleared cell's
            // own cover still stands.
            if (ownCover && (own->getMapId() == T->getMapId() || (own->getClass() && own->getClass() == T->getClass())))
                continue;
            if (E)
                result[ClearKey(n[0], n[1])] = E;
            const bool honey = T->judgeIsHoney();
            if (honey && E && !E->isClear() && E->isCanCollide() && !E->isClearing())
                E->setState(elmeState::clearing);
            if (honey && E)
                notePendingGid(S, *E);
            T->setState(elmeState::clearing);
        } else if (T && !T->empty() && T->isClear() && E && !E->empty() && !E->isClear() && !E->isClearing()
            && E->isCanCollide()) {
            // An element still on the move counts as the same kind, which spares it.
            const bool sameKind
                = S.getMapId() == E->getMapId() || (S.getClass() && S.getClass() == E->getClass()) || E->isOnMove();
            if (sameKind)
                continue;
            // The flag pays for one skip: the first boss neighbour reached is passed over and the
            // flag lowered, so a second one in this loop would be marked.
            if (E->isBoss() && cell->_isHitBoss) {
                cell->_isHitBoss = false;
                continue;
            }
            E->setState(elmeState::clearing);
            result[ClearKey(n[0], n[1])] = E;
            notePendingGid(S, *E);
        }
    }
    return result;
}

} // namespace board::eliminateLogic
