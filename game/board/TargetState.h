#pragma once
// The stage's targets (config id -> count still wanted, with its panel picture) and whether the
// stage has no target limit. Held by the level state, which counts what is collected against
// them; a value, copied with the board (detachNodes gives a copy panel pictures of its own).
#include <map>
#include <memory>
#include <string>

#include "game/board/BattleServices.h"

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

class TargetState {
public:
    /// The stage row's targets: none yet, then each wanted count, or no limit at all ("-1").
    void clear() { _target.clear(); }
    void addTarget(int cfgId, int num) { _target[cfgId] = TargetEntry{num, nullptr}; }
    void setNotTargetLimit() { _notTargetLimit = true; }
    bool isNotTargetLimit() const { return _notTargetLimit; }
    /// The panel's entries, by config id (the battle scene attaches their pictures).
    std::map<int, TargetEntry>& getTarget() { return _target; }
    const std::map<int, TargetEntry>& getTarget() const { return _target; }
    /// The entry of a config id, nullptr when it is no target.
    TargetEntry* findTarget(int cfgId)
    {
        auto it = _target.find(cfgId);
        return it == _target.end() ? nullptr : &it->second;
    }
    /// Counts c of config id cid toward its target; the panel shows the count left once the
    /// collected picture, flown from (fx, fy), lands. False when cid is no target.
    bool collect(int cid, int c, BattleServices& scene, double fx, double fy)
    {
        TargetEntry* t = findTarget(cid);
        if (!t)
            return false;
        t->num -= c;
        if (t->node) {
            std::shared_ptr<TargetNode> node = t->node;
            scene.collectFlight(cid, fx, fy, [this, cid, node] {
                TargetEntry* e = findTarget(cid);
                if (!e)
                    return;
                if (e->num < 0)
                    e->num = 0;
                node->text = std::to_string(e->num);
            });
        }
        return true;
    }
    /// True when every target is met.
    bool allMet() const
    {
        for (const auto& [cfgId, t] : _target)
            if (t.num > 0)
                return false;
        return true;
    }
    /// Shows every met target as complete on the panel; true when all are met.
    bool showMet()
    {
        bool all = true;
        for (auto& [cfgId, t] : _target) {
            if (t.num <= 0) {
                if (t.node && !t.node->completeImg) {
                    t.node->completeImg = true;
                    t.node->textVisible = false;
                }
            } else {
                all = false;
            }
        }
        return all;
    }
    /// A copy's entries get pictures of their own, so its counting never shows on the source's panel.
    void detachNodes()
    {
        for (auto& [cfgId, t] : _target)
            if (t.node)
                t.node = std::make_shared<TargetNode>(*t.node);
    }

private:
    std::map<int, TargetEntry> _target;
    bool _notTargetLimit = false;
};

} // namespace board
