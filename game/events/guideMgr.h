#pragma once
// The newcomer tutorial (qz.G_guide): its progress on the server, the current step (a row of
// the tutorial table) and the calls the shell makes into it. The hub is its host: it lays the
// tutorial's mask and takes it away. This is the tutorial's start; the steps' own screens and
// highlights build on it.
#include <memory>
#include <string_view>

#include "game/shell/Singleton.h"
#include "game/shell/Value.h"
#include "platform/core/Geometry.h"

namespace game {

/// What the tutorial needs of the hub.
class GuideHost {
public:
    virtual ~GuideHost() = default;
    virtual void createGuideMask() = 0;
    virtual void guideEnd() = 0;
};

class guideMgr : public KeptInstance<guideMgr> {
public:
    /// The hub while it exists; held weakly.
    static void setHost(std::weak_ptr<GuideHost> host);

    /// Sends Proto.service.guideProgress (242). A failed reply or -1 ends the tutorial quietly;
    /// a value with a table row becomes the current step, qz.isGuide and the host's mask.
    /// Every answer sends "guideProgressEnd" after it has been applied.
    void initServerData();
    /// Applies a 242 reply envelope.
    void applyProgress(const Value& reply);
    /// Starts at the current step; with none it ends the tutorial and reports "end" natively.
    void startGide();
    /// Goes on when the tutorial runs and the current step waits for `name`.
    void triggerChgEvent(std::string_view name);
    /// Goes on when the tutorial runs and the current step waits for no event.
    void click_button();
    void click_fail_button();
    /// A touch on the tutorial mask.
    void clickEvent(platform::Vec2 location);
    /// Skips the current step and every following skippable one; logs "不可跳过" otherwise.
    void skipGuide();

    /// The current step's row; null when there is none.
    const Value& currentStep() const { return m_step; }
    bool isRunning() const { return m_running; }

private:
    void endGuide(bool report);
    void nextStep();
    std::shared_ptr<GuideHost> host() const;

    Value m_step;
    bool m_running = false;
};

} // namespace game
