/*
 * Ties seven event views to their layer names. Each add call looks up the module path for a name
 * and registers a factory under it, so a view is created only when that factory is called.
 */
#include "game/events/EventLayers.h"
#include "game/shell/Value.h"


#include "game/events/carnivalView.h"
#include "game/events/mailView.h"
#include "game/events/rankView.h"
#include "game/events/signInView.h"
#include "game/events/taskView.h"
#include "game/events/videoView.h"
#include "game/events/worldBossView.h"
#include "game/layers/layerSkip.h"
#include "game/shell/Constants.h"

namespace game {

namespace {
template <class T>
void add(std::string_view layerName)
{
    // A name without a path is skipped silently, leaving that layer unregistered.
    if (const auto path = C_::layerPath(layerName))
        registerLayerModule(*path, [](const std::string& name) { return base_layer::create<T>(name); });
}
} // namespace

void registerEventLayers()
{
    add<signInView>(C_::layerName::signIn);
    add<mailView>(C_::layerName::mail);
    add<taskView>(C_::layerName::task);
    add<carnivalView>(C_::layerName::carnival);
    add<videoView>(C_::layerName::video);
    add<rankView>(C_::layerName::rank);
    add<worldBossView>(C_::layerName::worldBoss);
}

} // namespace game
