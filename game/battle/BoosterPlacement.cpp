// Booster placement: the boosters picked before the battle and a continue's awards add moves or
// fly from the moves label onto random plain elements and turn them into specials.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "game/battle/Continues.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/shell/Log.h"
#include "game/shell/ui/UiKit.h"
#include "platform/armature/Armature.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/tilemap/TileMap.h"
#include "platform/ui/Text.h"

namespace battle {

namespace gs = board::gameState;

namespace {
constexpr const char* kFlyer = "anim/jianglishike/jianglishike.ExportJson";
constexpr const char* kLanding = "anim/jiesuan_Export/jiesuan";
constexpr const char* kMoveArmature = "add_step/jiabushu";
constexpr float kFlightSeconds = 0.5f;
} // namespace

void eliminateGmaeScene::tryHeroCard() { triggerHero_start(); }

void eliminateGmaeScene::changeElemGidOnOpen()
{
    if (!_eliminateData)
        return;
    board::eliminateData& data = *_eliminateData;
    // Each refill colour takes the next one (the last the first): a one-to-one change of colours,
    // so the board's matches, and its lack of them, stay as they were.
    std::vector<int> colours;
    // The order of this list is the order of the cycle. With fewer than two colours there is
    // nothing to change to, and the board stays as it is.
    for (const auto& [id, on] : data.getAllDownBaseElem())
        colours.push_back(id);
    if (colours.size() < 2)
        return;
    // A tile's gid is the first id of its tileset plus the tile's offset: first id 1 and offset 4
    // give 5.
    const int first = data.getFirstIdByName(board::tileLayerName::object).value_or(1);
    board::CellGrid& list = data.getElemList();
    int changed = 0;
    // The grid counts columns and rows from 1, so both bounds are inclusive.
    for (int x = 1; x <= list.width(); ++x)
        for (int y = list.height(); y >= 1; --y) {
            board::grid* e = list.get(x, y);
            if (!e || e->empty() || e->isClear() || !e->judgeIsBaseElem())
                continue;
            const auto at = std::find(colours.begin(), colours.end(), e->getCfgId());
            // An element whose colour is not among the refill colours keeps it.
            if (at == colours.end())
                continue;
            // With the colours 1, 2, 3 an element of colour 1 becomes 2, and one of colour 3 wraps
            // round to 1.
            const int next = std::next(at) == colours.end() ? colours.front() : *std::next(at);
            const board::ElemCfgRow* row = data.getCfgById(next);
            if (!row || !row->tileOffset) {
                Log::e("battle: colour %d has no tile; the replay keeps colour %d", next, e->getCfgId());
                continue;
            }
            e->setGid(first + *row->tileOffset, data.objLayer());
            e->setCfg(&data, row);
            e->initType();
            ++changed;
        }
    Log::i("battle: the replay recoloured %d elements", changed);
}

// Places all picked boosters at once. The hero's turn has to follow exactly when nothing is in the
// air any more: either from here, or from flightDone after the last landing.
void eliminateGmaeScene::onChangeELemOnItem(bool byHero)
{
    if (_curPickOnList.empty()) {
        if (!byHero)
            tryHeroCard();
        return;
    }
    std::vector<int> ids;
    // The ids are copied out and the picks cleared before anything is placed, so a second call
    // finds an empty list and places nothing twice.
    for (const auto& [id, on] : _curPickOnList)
        ids.push_back(id);
    _curPickOnList.clear();
    // Flights of an earlier call may still be in the air, so the count is compared with its value
    // from before this call.
    const int before = m_flights;
    for (int id : boosterEntries(ids))
        placeOne(id, byHero);
    const bool started = m_flights > before;
    // When the picks only added moves or were skipped, no landing will come to call flightDone,
    // and the hero's turn is started here instead.
    if (m_flights == 0 && state() == gs::nor && (!byHero || !started))
        tryHeroCard();
}

// Handles one booster. Extra moves take effect at once and are not counted as a flight; a special
// changes its element only on landing, and m_flights counts it until then.
void eliminateGmaeScene::placeOne(int id, bool byHero)
{
    if (!_eliminateData)
        return;
    // Zero means that the booster is not one that adds moves.
    if (const int moves = boosterMoves(id)) {
        _eliminateData->addSetp(moves);
        updateStep(_eliminateData->getStep());
        // The label only carries the animation; the moves have been added already, with or without
        // it.
        if (_stepTx) {
            auto arm = game::ui::loadSpine(kMoveArmature);
            arm->setPosition(_stepTx->getContentSize().width / 2, _stepTx->getContentSize().height / 2);
            arm->setMovementEventCallback([](platform::Armature& a, platform::ArmatureMovementEvent e, const std::string&) {
                if (e == platform::ArmatureMovementEvent::End)
                    a.removeFromParent();
            });
            _stepTx->addChild(arm, 10);
            arm->play("start");
        }
        playEffById(std::to_string(id));
        Log::i("battle: %d moves more", moves);
        return;
    }
    // An id of zero or less is not looked up in the element table; boosterSpecial then decides
    // from the id alone.
    const board::ElemCfgRow* row = id > 0 ? _eliminateData->getCfgById(id) : nullptr;
    const auto special = boosterSpecial(id, row ? row->tileOffset : std::nullopt);
    if (!special) {
        Log::e("battle: booster %d names no special; skipped", id);
        return;
    }
    board::GridPtr target = _eliminateData->getRandCanElimObj(std::nullopt, true);
    if (!target) {
        Log::i("battle: no plain element left for booster %d", id);
        return;
    }
    // Only the first flight locks the board and plays the launch sound. Three boosters count up to
    // 3, their landings count down again, and flightDone unlocks the board at 0.
    if (m_flights++ == 0) {
        setState(gs::onAction);
        playEffById("10011");
    }
    // Marked now so no later flight of the same placement picks it.
    target->setState(board::elmeState::clearing);
    std::weak_ptr<platform::Node> weak = shared_from_this();
    // Runs half a second later, when the scene or its level data may be gone, so both are tested
    // again. The target is held by the closure and outlives the flight in any case.
    auto land = [this, weak, id, target, kind = *special, byHero] {
        if (weak.expired() || !_eliminateData)
            return;
        board::eliminateData* data = _eliminateData.get();
        const int first = data->getFirstIdByName(board::tileLayerName::object).value_or(1);
        // The landing is what makes the element a special: new tile first, then the configuration,
        // the normal state in place of the clearing mark, and the type.
        target->setGid(first + kind, data->objLayer());
        target->setCfg(data);
        target->norRecState();
        target->initType();
        target->setNum(1);
        target->hideNumNode();
        // The colour entry has no sound under its own id here and borrows the windmill's.
        playEffById(std::to_string(id == kColorEntry ? kWindmill : id));
        platform::TileMap* map = _eliminateView ? _eliminateView->getTileMap() : nullptr;
        auto landing = platform::Armature::create(kLanding);
        if (map) {
            const auto [tx, ty] = target->getSetNodePos();
            landing->setPosition(map->convertToWorldSpace({static_cast<float>(tx), static_cast<float>(ty)}));
        }
        // The flight counts as done only when the landing effect has played out, so the board
        // stays locked until then.
        landing->setMovementEventCallback([this, weak, byHero](platform::Armature& a, platform::ArmatureMovementEvent e, const std::string&) {
            if (e != platform::ArmatureMovementEvent::End)
                return;
            a.removeFromParent();
            if (!weak.expired())
                flightDone(byHero);
        });
        addChild(landing, 100);
        landing->play("animation", false);
    };
    platform::TileMap* map = _eliminateView ? _eliminateView->getTileMap() : nullptr;
    auto flyer = platform::Armature::create(kFlyer);
    // Without the label the flight starts at the origin, and without a map it ends where it
    // starts; it still takes its time and lands.
    const platform::Vec2 from = _stepTx ? _stepTx->getWorldCenter() : platform::Vec2{0, 0};
    platform::Vec2 to = from;
    if (map) {
        const auto [tx, ty] = target->getSetNodePos();
        to = map->convertToWorldSpace({static_cast<float>(tx) + 30.0f, static_cast<float>(ty)});
    }
    // Anchored at the middle of its right end, so the flyer's tip is the point that follows the
    // path and the body trails behind.
    flyer->setAnchorPoint({1.0f, 0.5f});
    flyer->setPosition(from);
    // atan2 counts counter-clockwise while node rotation is clockwise, hence the minus. A target
    // straight below the label gives atan2 = -90 degrees and a rotation of 90, which points the
    // flyer down.
    flyer->setRotation(static_cast<float>(-std::atan2(to.y - from.y, to.x - from.x) * 180.0 / std::numbers::pi));
    addChild(flyer, 100);
    flyer->play("shexian");
    // The flyer owns this action and the action owns the closure, so a strong pointer in it would
    // keep the flyer alive through itself.
    std::weak_ptr<platform::Node> weakFlyer = flyer;
    platform::runAction(*flyer, platform::Sequence::create({platform::MoveTo::create(kFlightSeconds, to),
        platform::CallFunc::create([weakFlyer, land] {
            // Copied to the stack first, because removing the flyer can destroy the running action
            // and the closure with it.
            auto fn = land;
            if (auto f = weakFlyer.lock())
                f->removeFromParent();
            fn();
        })}));
}

void eliminateGmaeScene::flightDone(bool byHero)
{
    // Goes on only for the landing that brings the count to exactly 0; a call with nothing in the
    // air changes nothing and the count never turns negative.
    if (m_flights <= 0 || --m_flights > 0)
        return;
    setState(gs::nor);
    // A placement made for the hero must not start the hero again when it ends.
    if (!byHero)
        tryHeroCard();
}

} // namespace battle
