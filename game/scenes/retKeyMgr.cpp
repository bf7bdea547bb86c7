/*
 * Keeps a stack of weakly held layers, so a key event closes the newest and the stack itself keeps
 * none alive.
 */
#include "game/scenes/retKeyMgr.h"

#include "game/scenes/base_layer.h"

namespace game {

namespace {
std::shared_ptr<retKeyMgr>& kept()
{
    static std::shared_ptr<retKeyMgr> instance;
    return instance;
}
} // namespace

std::shared_ptr<retKeyMgr> retKeyMgr::getInstance()
{
    if (!kept())
        kept() = std::make_shared<retKeyMgr>();
    return kept();
}

void retKeyMgr::clearInstance() { kept().reset(); }

void retKeyMgr::add(const std::shared_ptr<base_layer>& layer) { retSList.push_back(layer); }

// Pops the newest entry whichever layer is closing, so layers must close in reverse order of add.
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
    // The top layer is already destroyed: this event only drops its entry.
    retSList.pop_back();
}

} // namespace game
