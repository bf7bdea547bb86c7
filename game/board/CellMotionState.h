#pragma once
// A cell's motion bookkeeping, apart from its rules data: where its tile stands and where it is
// going, the fall pass's and the fall driver's marks, the portal passage, the timed animations
// under way and the armature that stands for the tile. The fall pass (Falling.cpp), the fall
// driver (fallDriver.cpp) and the cell's motion (CellMotion.cpp) own it; the rules never read it
// to decide a match or a clear. Field names are the design's.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace board {

/// The armature that stands for a cell's tile.
struct ActionNode {
    std::string folder, name, playing;
};

struct CellMotionState {
    double _speed = 0;
    std::optional<double> _endPosX, _endPosY, _backEndX, _backEndY;
    int _curMoveDis = 0;
    std::optional<std::pair<double, double>> _tilePos;
    std::optional<std::pair<double, double>> curMovePos;
    /// Where the cell's tile sprite stands while it is away from the cell (falling, queued);
    /// absent when it stands at the cell. The per-frame driver moves it.
    std::optional<std::pair<double, double>> _nodePos;
    bool _isSpOnMove = false;
    std::optional<std::pair<int, int>> _onNilSpace;
    std::optional<int> _onX, _onY;
    bool isNew = false;
    double isNewY = 0;
    bool _isPortal = false;
    bool _isOnPortalAction = false;
    std::vector<std::pair<int, int>> _needAfterPortal;
    std::set<std::string> _isNotPPort;
    bool _onPlayDropEndAction = false;
    bool _onPlayMainSynAction = false;
    bool _isOnPlayIdelAction = false;
    bool _onIdleChangAction = false;
    bool isOnMOve_ = false;
    bool _onPlayOnClearCollAc = false;
    std::shared_ptr<ActionNode> _actionNode;
    bool _nodeBound = false;
    std::optional<double> _curNodePosX, _curNodePosY;
    std::optional<std::pair<double, double>> _onbackIdelPos;
    /// Shared with the pending end of the pulse: false once the pulse has ended or been cut short.
    std::shared_ptr<bool> _pulseOpen;
    /// Bumped when the landing squash is stopped, so its pending end is dropped.
    unsigned _motionEpoch = 0;
    std::string _run_db_name, _run_end_db_name, _btAtkName;
};

} // namespace board
