// The stage objects that act on their own at the end of a move: cat balls jump onto an element
// of their colour, hit dogs run along their path, oil tanks spill stains; and the step-end
// triggers of cells: a cleared honey source spreads honey, number beams raise counts in their
// line. Each animated batch opens one "changeGameState" bracket and closes it once.
#include <algorithm>

#include "game/board/eliminateData.h"
#include "game/board/detail/MechanicsHelpers.h"
#include "game/board/eliminateLogic.h"
#include "platform/core/Log.h"

namespace board {

namespace {

using detail::holdsSomething;
using detail::stepOf;

// Lengths of the objects' armature movements, in seconds.
constexpr double kCatJump1Seconds = 0.4, kCatJump2Seconds = 0.25;
constexpr double kDogStepSeconds = 0.3;
constexpr double kTankStartSeconds = 0.5, kStainStartSeconds = 0.3;
constexpr double kBeamStartSeconds = 0.5;

bool freeCover(const grid* t) { return t && !t->empty() && t->getGid() == 0; }

} // namespace

void eliminateData::lastThreeSteps()
{
    trigger_catBall();
    trigger_dog();
    trigger_oilTank();
}

// --- Cat balls ---

void eliminateData::trigger_catBall()
{
    pruneCells(catBalls.catBallList);
    if (catBalls.catBallList.empty())
        return;
    platform::logInfo("猫球怪吃元素");
    auto running = std::make_shared<int>(0);
    TileLayer* obj = objLayer();
    const std::vector<CellRef> balls = catBalls.catBallList;
    for (CellRef ballRef : balls) {
        grid* ball = findCell(ballRef);
        if (!holdsSomething(ball) || !ball->judgeIsHaveAction())
            continue;
        GridPtr target = getRandCanElimObj(ball->getMapId().value_or(19) - 19, false);
        if (!target)
            continue;
        ++*running;
        target->setState(elmeState::onAction);
        ball->_actionNode->playing = "jump1";
        m_env.scene.delay(kCatJump1Seconds + kCatJump2Seconds,
            [this, ballRef, targetRef = target->ref(), cfgId = ball->getCfgId(), running, obj] {
                grid* ball = liveCell(ballRef, "a cat ball's jump");
                grid* target = liveCell(targetRef, "a cat ball's prey");
                if (ball && target) {
                    const int gid = ball->getGid();
                    ball->clearEnd(obj);
                    // Emptied, the prey's old handles die with what it was: it is the cat ball now.
                    target->clearEnd(obj);
                    target->setGid(gid, obj);
                    target->initType(elemLayerFirsId, gid);
                    target->setCfg(this);
                    target->setState(elmeState::nor);
                    std::replace(catBalls.catBallList.begin(), catBalls.catBallList.end(), ballRef, target->ref());
                    target->createActionNode("wait", *this);
                }
                if (--*running == 0) {
                    m_env.scene.playEffById(std::to_string(cfgId) + "-landing");
                    m_env.scene.changeGameState(gameState::nor);
                }
            });
    }
    if (*running > 0) {
        m_env.scene.playEffById("301015-move");
        m_env.scene.changeGameState(gameState::moving);
    }
}

// --- Dogs ---

std::optional<std::pair<int, int>> eliminateData::dogNext(const grid& dog, int lastDir, int& dir) const
{
    const int x = dog.getX(), y = dog.getY();
    if (freeCover(topList.get(x, y)))
        return std::nullopt; // its cover is gone: it stays
    const std::pair<int, int> tries[] = {{elmeChange::right, elmeChange::left}, {elmeChange::left, elmeChange::right},
        {elmeChange::down, elmeChange::up}, {elmeChange::up, elmeChange::down}};
    for (auto [d, back] : tries) {
        if (lastDir == back)
            continue;
        auto [dx, dy] = stepOf(d);
        const int nx = x + dx, ny = y + dy;
        if (dog.alrWalkPath.count(cellKey(nx, ny)))
            continue;
        const grid* t = topList.get(nx, ny);
        if (!t || t->empty() || !t->isDogPath())
            continue;
        const grid* other = topObjList.get(nx, ny);
        if (other && !other->empty() && other->getGid() != 0)
            continue;
        dir = d;
        return std::make_pair(nx, ny);
    }
    return std::nullopt;
}

void eliminateData::dogStep(CellRef dogRef, std::pair<int, int> to, int dir, std::shared_ptr<int> running)
{
    GridPtr dog = sharedCell(liveCell(dogRef, "a running dog"));
    if (!dog) {
        if (--*running == 0)
            m_env.scene.changeGameState(gameState::nor);
        return;
    }
    auto [nx, ny] = to;
    dog->alrWalkPath.insert(cellKey(nx, ny));
    const int ox = dog->getX(), oy = dog->getY();
    const auto op = std::make_pair(dog->getPositionX(), dog->getPositionY());
    auto np = cellPosition(nx, ny);
    GridPtr other = topObjList.ptr(nx, ny);
    dog->changPosUpdate(nx, ny, np.first, np.second);
    topObjList.set(nx, ny, dog);
    if (other) {
        other->changPosUpdate(ox, oy, op.first, op.second);
        topObjList.set(ox, oy, other);
    }
    m_env.scene.playEffById(std::to_string(dog->getCfgId()) + "-go");
    dog->_nodePos = op;
    dog->runAction(*this, kDogStepSeconds, np, [] {});
    m_env.scene.delay(kDogStepSeconds, [this, dogRef, ox, oy, dir, running] {
        grid* dog = liveCell(dogRef, "a running dog");
        if (!dog) {
            if (--*running == 0)
                m_env.scene.changeGameState(gameState::nor);
            return;
        }
        TileLayer* layer = m_tileMap ? m_tileMap->getLayer(tileLayerName::topObj) : nullptr;
        dog->_nodePos.reset();
        if (layer) {
            layer->removeTile(ox - 1, oy - 1);
            layer->setGid(dog->getX() - 1, dog->getY() - 1, dog->getGid());
            layer->setTileVisible(dog->getX() - 1, dog->getY() - 1, !dog->judgeIsHaveAction());
        }
        int nextDir = 0;
        if (auto next = dogNext(*dog, dir, nextDir)) {
            dogStep(dogRef, *next, nextDir, running);
            return;
        }
        dog->setState(elmeState::nor);
        dog->alrWalkPath.clear();
        if (--*running == 0)
            m_env.scene.changeGameState(gameState::nor);
    });
}

void eliminateData::trigger_dog()
{
    pruneCells(dogs.dogList);
    if (dogs.dogList.empty())
        return;
    platform::logInfo("触发顽皮狗移动");
    auto running = std::make_shared<int>(0);
    std::vector<std::tuple<CellRef, std::pair<int, int>, int>> starts;
    for (CellRef ref : dogs.dogList) {
        grid* dog = findCell(ref);
        if (!dog->isHit)
            continue;
        dog->alrWalkPath = {cellKey(dog->getX(), dog->getY())};
        int dir = 0;
        if (auto first = dogNext(*dog, 0, dir)) {
            dog->setState(elmeState::moving);
            ++*running;
            starts.emplace_back(ref, *first, dir);
        } else {
            dog->alrWalkPath.clear();
        }
    }
    for (CellRef ref : dogs.dogList)
        findCell(ref)->isHit = false;
    if (*running == 0)
        return;
    m_env.scene.changeGameState(gameState::moving);
    for (auto& [dog, to, dir] : starts)
        dogStep(dog, to, dir, running);
}

// --- Oil tanks ---

void eliminateData::trigger_oilTank()
{
    pruneCells(oil.oilTank);
    if (oil.oilTank.empty() || !oil.oilStartStep || !oil.curOilCd)
        return;
    platform::logDebug("oil: start " + std::to_string(*oil.oilStartStep) + " cd " + std::to_string(*oil.curOilCd));
    if (*oil.oilStartStep > 0)
        *oil.oilStartStep -= 1;
    if (*oil.oilStartStep > 0)
        return;
    *oil.curOilCd -= 1;
    if (*oil.curOilCd > 0)
        return;
    oil.curOilCd = oil.oilUpdateCd.value_or(1);
    std::vector<std::pair<int, int>> cands;
    for (int x = 1; x <= elemList.width(); ++x)
        for (int y = 1; y <= elemList.height(); ++y) {
            const grid* e = elemList.get(x, y);
            if (judgeIsBoss(x, y) || !freeCover(topList.get(x, y)))
                continue;
            if (!holdsSomething(e) || !e->canClear())
                continue;
            cands.emplace_back(x, y);
        }
    const int n = int(cands.size());
    for (int i = 0; i < n; ++i)
        std::swap(cands[size_t(i)], cands[size_t(m_env.random.uniform(0, n - 1))]);
    const int stains
        = m_env.random.uniform(oil.oilOutMinNum.value_or(0), oil.oilOutMaxNum.value_or(0)) * int(oil.oilTank.size());
    platform::logDebug("oil stains " + std::to_string(stains));
    cands.resize(std::min<std::size_t>(cands.size(), std::size_t(std::max(stains, 0))));

    bool bracketed = false;
    for (std::size_t i = 0; i < oil.oilTank.size(); ++i) {
        const CellRef ref = oil.oilTank[i];
        grid* tank = findCell(ref);
        if (!tank->createActionNode("start", *this))
            continue;
        if (i == 0) {
            bracketed = true;
            m_env.scene.changeGameState(gameState::moving);
            m_env.scene.playEffById(std::to_string(tank->getCfgId()) + "-hide");
        }
        m_env.scene.delay(kTankStartSeconds, [this, ref] {
            grid* tank = liveCell(ref, "an oil tank's spill");
            if (!tank)
                return;
            tank->removeActionNode();
            if (TileLayer* obj = objLayer())
                obj->setTileVisible(tank->getX() - 1, tank->getY() - 1, true);
        });
    }
    if (!bracketed) {
        layStains(cands, false);
        return;
    }
    m_env.scene.delay(kTankStartSeconds, [this, cands] { layStains(cands, true); });
}

void eliminateData::layStains(const std::vector<std::pair<int, int>>& cells, bool bracketed)
{
    TileLayer* top = m_tileMap ? m_tileMap->getLayer(tileLayerName::top) : nullptr;
    auto pending = std::make_shared<int>(1);
    auto done = [this, pending, bracketed] {
        if (--*pending == 0 && bracketed)
            m_env.scene.changeGameState(gameState::nor);
    };
    bool first = true;
    for (auto [x, y] : cells) {
        GridPtr stain = createElemByGidAndName(0, tileLayerName::top);
        auto [px, py] = cellPosition(x, y);
        stain->changPosUpdate(x, y, px, py);
        stain->setState(elmeState::nor);
        stain->setCfg(this);
        topList.set(x, y, stain);
        if (top)
            top->setGid(x - 1, y - 1, stain->getGid());
        if (first)
            m_env.scene.playEffById(std::to_string(stain->getCfgId()) + "-hide");
        first = false;
        if (stain->createActionNode("start", *this, tileLayerName::top)) {
            ++*pending;
            m_env.scene.delay(kStainStartSeconds, [this, ref = stain->ref(), done] {
                if (grid* stain = liveCell(ref, "an oil stain's landing")) {
                    stain->removeActionNode();
                    if (TileLayer* t = m_tileMap ? m_tileMap->getLayer(tileLayerName::top) : nullptr)
                        t->setTileVisible(stain->getX() - 1, stain->getY() - 1, true);
                }
                done();
            });
        }
    }
    done();
}

// --- Honey and number beams ---

namespace eliminateLogic {

void triggerSpEff(const TriggerRecord& record, eliminateData& data)
{
    BoardTiles* map = data.getTileMap();
    TileLayer* top = map ? map->getLayer(tileLayerName::top) : nullptr;
    const int x = record.x, y = record.y;
    if (record.typeId == "elem_33") {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const int cx = x + dx, cy = y + dy;
                if (!freeCover(data.topList.get(cx, cy)))
                    continue;
                GridPtr honey = data.createElemByGidAndName(elmeGid::honey, tileLayerName::top);
                auto [px, py] = data.cellPosition(cx, cy);
                honey->changPosUpdate(cx, cy, px, py);
                honey->setState(elmeState::nor);
                honey->setCfg(&data);
                data.topList.set(cx, cy, honey);
                if (top)
                    top->setGid(cx - 1, cy - 1, honey->getGid());
            }
        return;
    }
    int dx = 0, dy = 0;
    if (record.typeId == "elem_29")
        dy = -1;
    else if (record.typeId == "elem_71")
        dx = 1;
    else if (record.typeId == "elem_72")
        dx = -1;
    else
        return;
    GridPtr beam = data.elemList.ptr(x, y);
    if (!beam || beam->empty() || !beam->createActionNode("start", data))
        return;
    data.env().scene.changeGameState(gameState::moving);
    data.env().scene.playEffById("301023");
    data.env().scene.delay(kBeamStartSeconds, [&data, ref = beam->ref(), dx, dy] {
        grid* beam = data.liveCell(ref, "a number beam");
        if (!beam) {
            data.env().scene.changeGameState(gameState::nor);
            return;
        }
        const int bx = beam->getX(), by = beam->getY();
        beam->removeActionNode();
        // The line runs to the board's edge; gaps and cells off the board take no count.
        for (int cx = bx + dx, cy = by + dy;
             cx >= 1 && cy >= 1 && cx <= data.elemList.width() && cy <= data.elemList.height(); cx += dx, cy += dy) {
            grid* e = data.elemList.get(cx, cy);
            if (!holdsSomething(e) || !e->isCanAddNum())
                continue;
            e->setNum(e->getNum() + data.env().random.uniform(1, 3));
        }
        if (TileLayer* obj = data.objLayer())
            obj->setTileVisible(bx - 1, by - 1, true);
        data.env().scene.updateElemNumView();
        data.env().scene.changeGameState(gameState::nor);
    });
}

} // namespace eliminateLogic
} // namespace board
