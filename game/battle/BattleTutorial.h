#pragma once
// What the battle needs of the feature tutorial: whether a stage has a battle tutorial, its
// start, its mask and its steps. The tutorial implements it when it is built; until then the
// default answers that no battle has a tutorial and does nothing.
#include <string>

namespace battle {

class BattleTutorial {
public:
    virtual ~BattleTutorial() = default;
    /// True when the stage has a battle tutorial (which then raises its mask).
    virtual bool judgeIsStageGuide(int stageId)
    {
        (void)stageId;
        return false;
    }
    virtual void startGide() {}
    virtual void guideEnd() {}
    virtual void triggerChgEvent(const std::string& name) { (void)name; }
    virtual void next() {}
    virtual bool isOnGuide() const { return false; }
    virtual void showMask() {}
    /// Moves the tutorial on to a step (a lost tutorial stage skips to its step 24).
    virtual void changeGuideId(int id) { (void)id; }
};

} // namespace battle
