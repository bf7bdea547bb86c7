#pragma once
// One tutorial step on screen, for either tutorial manager: a dialogue, a highlight that lifts a
// real control above the mask, a picture story, an item card, or a forced swap handed to the
// battle (the "trigger_guide" event). A plain object, not a layer: its nodes go straight onto
// the scene running when the step is shown. One view per step, never reused; its owner calls
// guideEnd once before forgetting it.
//
// Everything the view keeps of the scene is held weakly: a node removed by a scene change is
// simply not removed again, and a lifted control whose parent has gone meanwhile is not put back
// (nor left on the scene). The auto close and the layer wait end with the view.
#include <memory>
#include <functional>
#include <optional>
#include <string>

#include "game/shell/EventMgr.h"
#include "game/shell/Value.h"
#include "platform/core/Geometry.h"
#include "platform/scene/TimerHandle.h"

namespace platform {
class Node;
}

namespace game {

class guideRows;

/// What a step view needs of the manager that owns it.
class GuideOwner {
public:
    virtual ~GuideOwner() = default;
    virtual void next() = 0;
    /// The step cannot be drawn (its control is missing): the run ends.
    virtual void endFromView() = 0;
    virtual void showSkipBt() {}
    virtual void hideSkipBt() {}
};

class guideView : public std::enable_shared_from_this<guideView> {
public:
    static std::shared_ptr<guideView> create(std::weak_ptr<GuideOwner> owner, std::shared_ptr<guideRows> rows);
    ~guideView();

    /// Draws the row of that Id by its Type. The row record takes the highlight's x, y, width,
    /// height and disHide.
    void show(long long rowId);
    /// Finishes a highlight whose control came with a layer.
    void layerEndEvent(const std::string& target, const std::string& style);
    /// Lifts the found control onto the running scene at z 701 at that screen position.
    void changbtDis(platform::Vec2 at);
    /// Starts the 3-second auto close (the owner's next, while the main node is still there).
    void autoClose();
    /// Removes what the step drew, puts a lifted control back, cancels the timer and the wait.
    void guideEnd();
    /// Ends the view a manager holds and forgets it; the slot is empty before the clean-up
    /// runs, so nothing the clean-up sets off finds the view again.
    static void finish(std::shared_ptr<guideView>& slot);

    /// The control lifted above the mask, or null.
    std::shared_ptr<platform::Node> liftedControl() const { return m_lifted.lock(); }
    /// A touch on the lifted control itself is its press, not a tap beside it.
    bool touchesLiftedControl(platform::Vec2 location) const;
    /// True while a highlight waits for its layer's open-end event.
    bool isWaitingForLayer() const { return !m_waitEvent.empty(); }

private:
    guideView(std::weak_ptr<GuideOwner> owner, std::shared_ptr<guideRows> rows);

    Value* row() const;
    platform::Node* scene() const;
    void dialogue(const Value& r);
    void pictureStory(const std::string& which, const Value& r);
    void highlight(const Value& r);
    void itemCard(const Value& r);
    void forcedSwap(const Value& r);
    void drawHint(platform::Vec2 figureAt, const std::string& text);
    void found(platform::Node& control, platform::Vec2 p, platform::Size s, const std::string& style);
    void endOwner();
    void nextOwner();
    void putOnScene(const std::shared_ptr<platform::Node>& node, float z, std::weak_ptr<platform::Node>& slot);

    std::weak_ptr<GuideOwner> m_owner;
    std::shared_ptr<guideRows> m_rows;
    long long m_rowId = 0;
    bool m_ended = false;
    std::weak_ptr<platform::Node> m_scene;

    std::weak_ptr<platform::Node> m_main;
    std::weak_ptr<platform::Node> m_mark;
    std::weak_ptr<platform::Node> m_figure;
    std::weak_ptr<platform::Node> m_bubble;
    std::weak_ptr<platform::Node> m_backdrop;

    std::weak_ptr<platform::Node> m_lifted;
    std::weak_ptr<platform::Node> m_liftedParent;
    float m_liftedZ = 0;
    platform::Vec2 m_liftedPos;

    platform::TimerHandle m_autoClose;
    std::string m_waitEvent;
    eventMgr::Token m_waitToken;
    float m_arrowDy = 0;
    std::shared_ptr<void> m_storyChain;
};

/// Dims or clears the feature tutorial's mask on the running scene, when it is there.
void setFuncMaskDimmed(bool dimmed);

} // namespace game
