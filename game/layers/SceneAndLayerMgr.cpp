/*
 * Carries out the requests that scenes and layers hold in their own fields. eventReceive sorts
 * them by kind: scene changes go to the Director, layers to the CurOpenLayer stack. Showing a
 * layer pushes it, opens it and covers the one beneath; hiding it brings that one back, then
 * closes the layer and takes it off the stack. Callers must set Type, and ChangeType for an added
 * scene, before handing the object over.
 */
#include "game/layers/SceneAndLayerMgr.h"

#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/ui/Schedule.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"

namespace game {

std::shared_ptr<SceneAndLayerMgr> G_slmgr;

namespace {
// Kept outside the manager, so the trigger survives loadLayerModule replacing G_slmgr.
std::function<void(std::string_view)>& guideTrigger()
{
    static std::function<void(std::string_view)> fn;
    return fn;
}

void restoreZ(LayerProtocol& layer)
{
    if (layer.NextShowZord)
        layer.protocolNode().setLocalZOrder(*layer.NextShowZord);
}

void raise(LayerProtocol& layer)
{
    // An absent flag does not equal false, so a layer must say false outright to keep its own
    // z-order.
    if (layer.IsNeedSetZOred == false)
        return;
    auto& n = layer.protocolNode();
    layer.NextShowZord = n.getLocalZOrder();
    n.setLocalZOrder(C_::tiers::showLayer);
}

void showOrReveal(LayerProtocol& layer, const Value& arg)
{
    if (layer.hasShowClose())
        layer.show(arg);
    else
        layer.protocolNode().setVisible(true);
}

void closeOrHide(LayerProtocol& layer)
{
    if (layer.hasShowClose())
        layer.close(Value());
    else
        layer.protocolNode().setVisible(false);
}
} // namespace

void loadLayerModule() { G_slmgr = std::make_shared<SceneAndLayerMgr>(); }

void SceneAndLayerMgr::setGuideTrigger(std::function<void(std::string_view)> trigger)
{
    guideTrigger() = std::move(trigger);
}

void SceneAndLayerMgr::eventReceive(const std::shared_ptr<LayerProtocol>& obj, const Value& arg)
{
    if (!obj)
        return;
    if (obj->SceneORLayer == C_::changeType::scene) {
        sceneRequest(obj);
        return;
    }
    if (obj->SceneORLayer != C_::changeType::layer && obj->SceneORLayer != C_::changeType::node)
        return;
    if (obj->Type == C_::changeType::show)
        showLayer(obj, arg);
    else if (obj->Type == C_::changeType::hide)
        hideLayer(obj);
}

void SceneAndLayerMgr::sceneRequest(const std::shared_ptr<LayerProtocol>& obj)
{
    auto& director = platform::Director::getInstance();
    if (obj->Type == C_::changeType::add) {
        // A cross-cast from the protocol side to the scene side of the same object; one that
        // claims to be a scene but is not gets ignored.
        auto scene = std::dynamic_pointer_cast<platform::Scene>(obj);
        if (!scene)
            return;
        if (obj->ChangeType == C_::changeType::replace)
            director.replaceScene(scene);
        else if (obj->ChangeType == C_::changeType::push)
            director.pushScene(scene);
    } else if (obj->Type == C_::changeType::ret) {
        director.popScene();
        afterBattle();
    }
}

void SceneAndLayerMgr::afterBattle()
{
    // Works once: the flag silences the notice for this pop and clears itself, so the next pop
    // reports again.
    if (qz.CurIsHaveSkip) {
        qz.CurIsHaveSkip = false;
        return;
    }
    // Not tied to a node: the battle scene is gone and the hub may not be running yet.
    delayTrigger(0.5, [] {
        if (G_event)
            G_event->send("battleEndEvent");
        if (guideTrigger())
            guideTrigger()("gxhd_hided");
    });
}

void SceneAndLayerMgr::showLayer(const std::shared_ptr<LayerProtocol>& obj, const Value& arg)
{
    Log::i("当前打开层ID:%s", obj->ID_);
    // A layer already on top is shown again with the new argument but not pushed twice, so one
    // hide still removes it.
    if (!CurOpenLayer.empty() && CurOpenLayer.back()->ID_ == obj->ID_) {
        Log::i("需要打开的层已经是最上层");
        showOrReveal(*obj, arg);
        raise(*obj);
        return;
    }
    CurOpenLayer.push_back(obj);
    Log::i("当前已经打开层数%d", CurOpenLayer.size());
    showOrReveal(*obj, arg);
    raise(*obj);
    // With two layers open the index is 0, the one just under the new top. An absent IsShowUpLayer
    // still covers it.
    if (CurOpenLayer.size() > 1 && obj->IsShowUpLayer != true)
        cover(*CurOpenLayer[CurOpenLayer.size() - 2]);
}

void SceneAndLayerMgr::cover(LayerProtocol& layer)
{
    restoreZ(layer);
    // Worked case: a base_layer with only IsThisLocalityClose set (true) passes the first two
    // tests and runs close(). IsNeedDirectHide makes it invisible without close(), and IsNeedHide
    // false leaves it visible. The covered layer stays on the stack whichever branch is taken.
    const bool mayHide = layer.IsNeedHide != false;
    if (layer.IsNeedDirectHide == true && mayHide)
        layer.protocolNode().setVisible(false);
    else if (!layer.IsThisLocalityClose && mayHide)
        layer.protocolNode().setVisible(false);
    else if (layer.IsThisLocalityClose == true && mayHide)
        closeOrHide(layer);
    else
        Log::i("关不掉%s", layer.ID_);
}

void SceneAndLayerMgr::hideLayer(const std::shared_ptr<LayerProtocol>& obj)
{
    if (CurOpenLayer.empty()) {
        Log::i("%s打开方式异常", obj->ID_);
    } else if (CurOpenLayer.back()->ID_ != obj->ID_) {
        Log::i("当前关闭层级非最上级 ID%s", obj->ID_);
        // The top layer is refreshed instead of the one beneath; the requested layer is still
        // closed and removed below.
        showOrReveal(*CurOpenLayer.back(), Value());
    } else if (CurOpenLayer.size() > 1 && obj->IsShowUpLayer != false) {
        auto& under = *CurOpenLayer[CurOpenLayer.size() - 2];
        Log::i("显示上一个层级%s", under.ID_);
        // The layer coming back gets an empty Value, not the argument it was first opened with, so
        // its showEvent must cope with that.
        showOrReveal(under, Value());
    } else {
        Log::i("最后一个层级");
    }
    restoreZ(*obj);
    // This tests whether the flag is present, not its value: false also leads to close() here,
    // while in cover it keeps the layer open.
    if (!obj->IsThisLocalityClose)
        obj->protocolNode().setVisible(false);
    else
        closeOrHide(*obj);
    for (auto it = CurOpenLayer.begin(); it != CurOpenLayer.end(); ++it) {
        if ((*it)->ID_ == obj->ID_) {
            CurOpenLayer.erase(it);
            break;
        }
    }
}

} // namespace game
