/*
 * Animates a collected picture into its target and works out how long a straight flight takes. The
 * animation reads its timings from a table record, asks effMoveTimeJudge for the flight time and
 * runs its steps as one sequence, with the cleanup and the caller's callback last.
 */
#include "game/battle/elemAction.h"

#include <cmath>

#include "game/shell/DesignTables.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Node.h"

namespace battle::elemAction {

namespace {

// Falls back when the row is null, the field is absent or it is not a number, so a gap in the
// table still leaves a playable animation.
double field(const game::Value* row, const char* name, double fallback)
{
    if (!row || !row->is_object() || !row->contains(name) || !(*row)[name].is_number())
        return fallback;
    return (*row)[name].get<double>();
}

} // namespace

double effMoveTimeJudge(platform::Vec2 from, platform::Vec2 to, std::optional<double> speed)
{
    // A speed of zero or less would make the time endless or negative, so it is replaced by the
    // default.
    const double s = speed && *speed > 0 ? *speed : kDefaultSpeed;
    // From 0,0 to 300,400 the distance is 500, which at 1300 takes about 0.38 seconds.
    return std::hypot(double(to.x - from.x), double(to.y - from.y)) / s;
}

void playHideLayerCollAction(platform::Node& picture, platform::Vec2 target, std::function<void()> done)
{
    const game::Value* row = game::cfg.getInfoByIndex(game::cfg.fileName.actionCfg, game::Value(1001));
    const float time1 = float(field(row, "time1", 0.1)), scale1 = float(field(row, "scale1", 1.2));
    const float time2 = float(field(row, "time2", 0.1)), scale2 = float(field(row, "scale2", 0.8));
    const double speed = field(row, "speed", kDefaultSpeed);
    const float fly = float(effMoveTimeJudge(picture.getPosition(), target, speed));
    // A weak handle, because the picture owns the action and a strong one would keep the picture
    // alive through its own callback.
    std::weak_ptr<platform::Node> weak = picture.shared_from_this();
    platform::runAction(picture,
        platform::Sequence::create({
            platform::ScaleTo::create(time1, scale1),
            platform::ScaleTo::create(time2, scale2),
            platform::MoveTo::create(fly, target),
            platform::CallFunc::create([weak, done = std::move(done)] {
                // Copied first: removing the picture stops this action.
                auto fn = done;
                if (auto p = weak.lock())
                    p->removeFromParent();
                if (fn)
                    fn();
            }),
        }));
}

} // namespace battle::elemAction
