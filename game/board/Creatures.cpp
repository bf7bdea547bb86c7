// The level types' own creatures, one step per move: moles come up out of burrows and later hop
// between them, the tower walker advances one cell per so many collected control elements, and
// the boss attacks every few moves. Their states (MoleState, WalkerState, BossState) do the work;
// each step opens one "changeGameState" bracket and closes it once, and an animation that cannot
// be shown (no armature) still ends, on a later frame.
#include "game/board/eliminateData.h"

namespace board {

double eliminateData::frameAnimSeconds() const
{
    if (const Value* rec = m_env.tables.getInfoByIndex("app/config/actionCfg.json", Value(1002)))
        if (auto s = rec->find("speed"); s != rec->end())
            if (auto v = readNumber(*s))
                return *v;
    return 0.1;
}

// --- Moles ---

void eliminateData::trigger_gophers() { moles.trigger(*this); }

// --- Tower walker ---

std::optional<bool> eliminateData::trigger_def(std::optional<int> steps) { return walker.trigger(*this, steps); }

// --- Boss ---

std::optional<bool> eliminateData::trigger_boss() { return boss.trigger(*this); }

void eliminateData::trigger_hitBoss(int hits) { BossState::hit(*this, hits); }

} // namespace board
