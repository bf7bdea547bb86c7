#pragma once
// The newcomer tutorial (qz.G_guide): the player's progress on the server, the current row of
// the tutorial script, one step view at a time, and the calls the hub, the stage panel, the
// hero screens and the battle make into it. The hub is its host: it lays the tutorial's mask
// (guideMask, z 700), its skip button and caption, and takes the mask away at the end.
//
// Off until the progress reply matched a row; armed (qz.isGuide, mask laid) until the hub starts
// it; then each row either waits for its event or is shown, until the script or a skip ends it.
// Once ended, taps, presses, events, saves and skips do nothing until the next progress reply.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/battle/BattleTutorial.h"
#include "game/events/guideView.h"
#include "game/shell/Singleton.h"
#include "game/shell/Value.h"
#include "platform/core/Geometry.h"

namespace game {

class guideRows;

/// What the tutorial needs of the hub.
class GuideHost {
public:
    virtual ~GuideHost() = default;
    virtual void createGuideMask() = 0;
    /// Removes the mask and its touch listener, hides the skip button and its caption.
    virtual void guideEnd() = 0;
};

class guideMgr : public KeptInstance<guideMgr>,
                 public GuideOwner,
                 public battle::NewcomerTutorial,
                 public std::enable_shared_from_this<guideMgr> {
public:
    guideMgr();
    ~guideMgr() override;

    /// The hub while it exists; held weakly.
    static void setHost(std::weak_ptr<GuideHost> host);

    /// Sends 242; its reply goes to applyProgress, then "guideProgressEnd" is sent.
    void initServerData();
    /// Applies a 242 reply envelope: -1 or a failure ends the tutorial silently; a progress
    /// value of a row makes that row current, sets qz.isGuide and lays the hub's mask.
    void applyProgress(const Value& reply);
    void startGide();
    void next() override;
    /// A touch began on the hub while the mask is laid.
    void clickEvent(platform::Vec2 location);
    void click_button() override;
    void click_fail_button() override;
    void triggerChgEvent(std::string_view name);
    void skipGuide();
    void showSkipBt() override;
    void hideSkipBt() override;
    /// Reports the current row natively; saves its NextTypeID when its IsRecord is 1.
    void isRecord();
    /// Saves a progress value (only while the tutorial runs).
    void disRecord(long long value) override;
    void changeGuideId(long long id) override;
    /// Ends the tutorial; silent: no native "end" report.
    void guideEnd(bool silent = false);
    bool judgeIsCanFuncGuide(const std::string& name) const override;
    void addFuncName(std::string name);

    void endFromView() override { guideEnd(false); }

    std::optional<long long> curGuideId;
    long long serverGuideId = -1;
    std::string curWaitEvent;
    std::shared_ptr<guideView> curView;
    bool _isStart = false;
    std::vector<std::string> funcGuidePr;

    /// The current row; nullptr when there is none.
    Value* currentRow() const;
    bool isEnded() const { return m_ended; }

private:
    void runTrigger(const std::string& trigger);
    void setMaskZ(float z);
    void setMaskVisible();
    static bool skippable(const Value& row);

    std::shared_ptr<guideRows> m_rows;
    bool m_ended = false;
};

} // namespace game
