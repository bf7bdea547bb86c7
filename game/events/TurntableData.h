#pragma once
// The prize turntable's server state. This is its start: the state request; the turntable's
// own working (spins, double draws) builds on it.
#include "game/shell/Singleton.h"
#include "game/shell/Value.h"

namespace game {

class TurntableData : public KeptInstance<TurntableData> {
public:
    /// Sends Proto.Turntable.allData (401).
    void initServerData();

    /// The last successful reply's retResult; null before one.
    Value allData;
};

} // namespace game
