#pragma once
// What the battle and the stage panel need of the tutorials, which are built above them: the
// feature tutorial's run (its trigger tests, start, mask, steps and end) and the newcomer
// tutorial's hooks. Start-up installs the tutorials; until then (and in tests without them)
// the defaults answer that no tutorial runs and do nothing.
#include <string>

namespace battle {

/// The feature tutorial (the forced swaps of a stage, the stage panel's hero change and items).
class BattleTutorial {
public:
    virtual ~BattleTutorial() = default;
    /// True when a run was set up for a battle of that level id (its mask is then laid).
    virtual bool judgeIsStageGuide(int stageId)
    {
        (void)stageId;
        return false;
    }
    /// True when a run was set up for that trigger type and value.
    virtual bool judgeTrigger(long long value, const std::string& type)
    {
        (void)value;
        (void)type;
        return false;
    }
    virtual void startGide() {}
    virtual void guideEnd() {}
    virtual void triggerChgEvent(const std::string& name) { (void)name; }
    virtual void next() {}
    virtual void click_button() {}
    virtual bool isOnGuide() const { return false; }
    virtual void showMask() {}
    virtual void hideMask() {}
};

/// The newcomer tutorial's hooks in the stage panel and the end panels.
class NewcomerTutorial {
public:
    virtual ~NewcomerTutorial() = default;
    virtual void click_button() {}
    virtual void click_fail_button() {}
    /// Saves a progress value (only while the tutorial runs).
    virtual void disRecord(long long value) { (void)value; }
    virtual void changeGuideId(long long id) { (void)id; }
    /// True unless that feature tutorial is finished.
    virtual bool judgeIsCanFuncGuide(const std::string& name) const
    {
        (void)name;
        return true;
    }
};

} // namespace battle
