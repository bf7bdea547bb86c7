/*
 * Opens or closes layers by name through two pieces of shared state: a table of factories keyed by
 * module path and a single host function. A request first makes sure the layer exists in
 * qz.layers, creating it through factory and host if needed, then stamps the wanted change on it
 * and passes it to G_slmgr. Factories and host must therefore be set before the first request for
 * a layer.
 */
#include "game/layers/layerSkip.h"

#include <map>

#include "game/layers/SceneAndLayerMgr.h"
#include "game/layers/base_layer.h"
#include "game/shell/Constants.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"

namespace game {

namespace {
std::map<std::string, LayerFactory, std::less<>>& factories()
{
    // A function-local static is built on first call, so registration works even during static
    // initialisation of another file.
    static std::map<std::string, LayerFactory, std::less<>> table;
    return table;
}

std::function<void(const std::shared_ptr<base_layer>&)>& host()
{
    static std::function<void(const std::shared_ptr<base_layer>&)> fn;
    return fn;
}
} // namespace

void registerLayerModule(std::string_view modulePath, LayerFactory factory)
{
    factories()[std::string(modulePath)] = std::move(factory);
}

void clearLayerModules() { factories().clear(); }

void setLayerHost(std::function<void(const std::shared_ptr<base_layer>&)> fn) { host() = std::move(fn); }

void layerSkip(std::string_view name, std::optional<bool> show, const Value& arg)
{
    const std::string key(name);
    if (qz.layers.find(name) == qz.layers.end()) {
        const auto path = C_::layerPath(name);
        const auto factory = path ? factories().find(*path) : factories().end();
        if (factory == factories().end() || !factory->second || !host()) {
            Log::i("场景%s加载失败", key);
            return;
        }
        auto layer = factory->second(key);
        if (layer)
            host()(layer);
    }
    // Looked up again because the host may just have recorded the new layer; if it did not, the
    // jump ends here.
    const auto found = qz.layers.find(name);
    if (found == qz.layers.end() || !found->second || !show) {
        Log::i("跳转失败%s%s", key, show ? (*show ? "true" : "false") : "nil");
        return;
    }
    // Type is set before the event goes out, so the receiver sees the requested direction.
    found->second->Type = *show ? C_::changeType::show : C_::changeType::hide;
    if (G_slmgr)
        G_slmgr->eventReceive(found->second, arg);
}

} // namespace game
