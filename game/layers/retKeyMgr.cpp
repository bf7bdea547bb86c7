/*
 * Keeps the back-key stack, where a key press acts on the last entry alone.
 */
#include "game/layers/retKeyMgr.h"

#include "game/layers/base_layer.h"

namespace game {

namespace {
} // namespace

void retKeyMgr::add(const std::shared_ptr<base_layer>& layer) { retSList.push_back(layer); }

void retKeyMgr::remove()
{
    if (!retSList.empty())
        retSList.pop_back();
}

void retKeyMgr::onEventKey()
{
    if (retSList.empty())
        return;
    if (auto layer = retSList.back().lock()) {
        layer->toClose(); // its close pops the entry
        return;
    }
    // An expired entry uses up this key press; the layer beneath waits for the next.
    retSList.pop_back();
}

} // namespace game
