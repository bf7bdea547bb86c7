#pragma once
// The feature tutorials (qz.G_guideFunc): short runs of tutorial rows that start when the player
// first meets a feature (a stage's guided swaps, the stage panel's hero change and items). A run
// is set up by a trigger test against GuideIndexConfig, which lays a clear mask (guideFunMask,
// z 700) and its touch listener on the running scene; its caller then starts it. It has no skip
// button, reports nothing natively, and records a finished run's name once it ends on a row
// that carries one.
//
// The mask is held weakly and removed from the scene it was laid on, wherever the game has gone
// since. Setting up a run while one is on ends the first one first.
#include <memory>
#include <optional>
#include <string>

#include "game/battle/BattleTutorial.h"
#include "game/events/guideView.h"
#include "game/shell/Singleton.h"
#include "platform/core/Geometry.h"

namespace platform {
class Node;
class TouchReceiver;
}

namespace game {

class guideRows;

class guideFunMgr : public KeptInstance<guideFunMgr>,
                    public battle::BattleTutorial,
                    public GuideOwner,
                    public std::enable_shared_from_this<guideFunMgr> {
public:
    guideFunMgr();
    ~guideFunMgr() override;

    bool judgeTrigger(long long value, const std::string& type) override;
    bool judgeIsStageGuide(int stageId) override { return judgeTrigger(stageId, "point_battle"); }
    void startGide() override;
    void next() override;
    void clickEvent(platform::Vec2 location);
    void click_button() override;
    void triggerChgEvent(const std::string& name) override;
    void guideEnd() override;
    void hideMask() override;
    void showMask() override;
    bool isOnGuide() const override { return _isOnGuide; }
    void endFromView() override { guideEnd(); }

    bool _isOnGuide = false;
    bool _isStart = false;
    long long serverGuideId = -1;
    std::optional<long long> curGuideId;
    std::string curWaitEvent;
    std::shared_ptr<guideView> curView;

    Value* currentRow() const;
    /// The feature mask while it is laid, or null.
    std::shared_ptr<platform::Node> mask() const { return m_mask.lock(); }

private:
    void layMask();
    void removeMask();

    std::shared_ptr<guideRows> m_rows;
    std::weak_ptr<platform::Node> m_mask;
    std::weak_ptr<platform::Node> m_listenerNode;
    std::shared_ptr<platform::TouchReceiver> m_listener;
};

} // namespace game
