#pragma once
// The stage's targets (config id -> count still wanted, with its panel picture) and whether the
// stage has no target limit.
// Held by the level state; the mechanic's functions there change it.
#include <map>
#include <memory>
#include <string>

namespace board {

/// A target's picture on the battle's target panel, attached by the battle scene.
struct TargetNode {
    std::string text;
    bool textVisible = true;
    bool completeImg = false;
};

struct TargetEntry {
    int num = 0;
    std::shared_ptr<TargetNode> node;
};

struct TargetState {
    std::map<int, TargetEntry> _target;
    bool _notTargetLimit = false;
};

} // namespace board
