// The apply pass: one walk over the board that carries the marks of a clear to every layer,
// counts targets, scores, starts the animations and tells the battle scene how many it started.
// Every animation it starts ends on a later frame, so the count is always sent first.
#include <memory>
#include <set>

#include "game/board/BoardConstants.h"
#include "game/board/eliminateLogic.h"
#include "platform/core/Log.h"

namespace board::eliminateLogic {

namespace {

// The shares are summed onto m_mult, which starts at 1: two new specials worth a and b give base *
// (1 + a + b). A map id outside the list adds 0.
double specialBonus(int mapId)
{
    switch (mapId) {
    case elmeChangeGid::paperPlane:
    case elmeChangeGid::threeAThree:
        return gameParameter::vertiElemAdd;
    case elmeChangeGid::fiveAFive:
        return gameParameter::bombAdd;
    case elmeChangeGid::sevenASeven:
        return gameParameter::paperPlaneAdd;
    case elmeChangeGid::alikeColor:
        return gameParameter::alikeColorAdd;
    default:
        return 0;
    }
}

// Holds the tallies of a single pass; synchroGid() makes a fresh one and it is gone once run()
// returns. The callbacks it starts run after that, so they capture the scene or the data, not
// `this`.
class ApplyPass {
public:
    explicit ApplyPass(eliminateData& data)
        : m_data(data), m_scene(data.env().scene), m_map(data.getTileMap()), m_obj(layer(tileLayerName::object)),
          m_top(layer(tileLayerName::top)), m_coll(layer(tileLayerName::surColl)),
          m_surf(layer(tileLayerName::surface)), m_dogs(layer(tileLayerName::topObj))
    {
    }

    void run()
    {
        CellGrid& list = m_data.getElemList();
        for (int x = 1; x <= list.width(); ++x)
            for (int y = 1; y <= list.height(); ++y)
                cell(x, y, list.get(x, y));
        // Sent after the walk, because a special found in a late cell also multiplies the points
        // of cells visited before it.
        m_scene.updateScore(m_base * m_mult);
        m_data.trigger_hideLayer();
        m_data.trigger_hitBoss(m_bossHits);
        // Three counted animations send 3 here and later -1 three times; sounds and triggers wait
        // until the count is out.
        m_scene.gameActionEvent(actionEvent::hide, m_count);
        for (const std::string& id : m_sounds)
            m_scene.playEffById(id);
        for (const TriggerRecord& t : m_triggers)
            m_scene.triggerSpEff(t);
    }

private:
    TileLayer* layer(const char* name) { return m_map ? m_map->getLayer(name) : nullptr; }

    // The config id is read at the call, so where a cell is about to change shape this comes
    // before setGid() and setCfg(). The set keeps one entry per id: ten equal cells sound once.
    void hideSound(const grid& c) { m_sounds.insert(std::to_string(c.getCfgId()) + "-hide"); }

    /// One counted animation that ends by taking the running count down, on a later frame.
    void counted(double seconds)
    {
        ++m_count;
        BattleServices& scene = m_scene;
        scene.delay(seconds, [&scene] { scene.gameActionEvent(actionEvent::hide, -1); });
    }

    void hideAnim(grid& c)
    {
        // Returns before counting, since a cell without a hide animation would not send the -1
        // that a raised count waits for.
        if (!c.judgeIsHideAnimation())
            return;
        ++m_count;
        BattleServices& scene = m_scene;
        c.playHideAction(m_data, [&scene] { scene.gameActionEvent(actionEvent::hide, -1); });
    }

    // Board cells count from 1 and tiles from 0, so cell (1, 1) reads tile (0, 0). A missing
    // object layer reads as 0.
    int tileGid(int x, int y) const { return m_obj ? m_obj->getGid(x - 1, y - 1) : 0; }

    void target(grid& c)
    {
        if (m_data.updatetarget(c))
            m_sounds.insert("10024");
    }

    // One hit on a cover. With a next shape it moves to the following gid, say 57 to 58, and stays
    // on the cell; otherwise it is cleared if it can be, or left as it is. Score, animation and
    // sound come first, while the cell is still the old shape.
    void hitCover(grid& c)
    {
        if (c.hasNextShape()) {
            m_base += c.getSocre();
            hideAnim(c);
            hideSound(c);
            c.setGid(c.getGid() + 1, m_top);
            c.initType();
            c.setCfg(&m_data);
            c.norRecState();
        } else if (c.canClear()) {
            target(c);
            m_base += c.getSocre();
            hideAnim(c);
            hideSound(c);
            c.clearEnd(m_top);
        }
    }

    // Asked after hitCover(): a cover that was just cleared no longer counts, one that changed
    // shape still does.
    bool coverLeft(int x, int y) const
    {
        grid* c = m_data.topList.get(x, y);
        return c && !c->empty() && c->getGid() != 0 && !c->isClear();
    }

    // Moves an uncovered dog from the top object list into the element slot. The same grid object
    // changes lists, so its gid, layer name and armature are redone for the element layer, and its
    // old slot receives an empty cell. Without a dog at the cell nothing happens.
    void dogStepsDown(int x, int y)
    {
        GridPtr dog = m_data.topObjList.ptr(x, y);
        if (!dog || dog->empty() || dog->isClear() || dog->getGid() == 0 || dog->getMapId() != elmeGid::dog)
            return;
        const int first = m_data.elemLayerFirsId.value_or(0);
        dog->setFirstId(first);
        dog->_layerName = "elem";
        dog->setGid(first + elmeGid::dog);
        dog->initType(first, first + elmeGid::dog);
        dog->_isDropOut = false;
        dog->removeActionNode();
        dog->createActionNode("wait", m_data);
        hideSound(*dog);
        m_data.getElemList().set(x, y, dog);
        if (m_obj)
            m_obj->setGid(x - 1, y - 1, dog->getGid());
        hitAnim(*dog, true);
        if (m_dogs)
            m_dogs->removeTile(x - 1, y - 1);
        m_data.topObjList.set(
            x, y, m_data.cerateSpace(x, y, dog->getPositionX(), dog->getPositionY(), tileLayerName::object));
        // It is an element now, no longer a running dog.
        m_data.dogs.removeDog(m_data, *dog);
    }

    /// A dog under a cover that stays is marked hit; with `shown` its hit plays, counted.
    void dogHit(int x, int y, bool shown)
    {
        grid* dog = m_data.topObjList.get(x, y);
        if (!dog || dog->empty() || dog->isClear() || dog->getMapId() != elmeGid::dog)
            return;
        dog->isHit = true;
        if (shown)
            hitAnim(*dog, false);
    }

    /// A creature's counted hit; with `backToWait` its armature plays "wait" again at the end.
    void hitAnim(grid& c, bool backToWait)
    {
        if (!c.judgeIsHaveAction() || c._btAtkName.empty())
            return;
        ++m_count;
        BattleServices& scene = m_scene;
        eliminateData& data = m_data;
        // The cell is captured by handle and looked up when the hit ends, as it may have left the
        // board by then. The -1 goes out before the lookup, so a lost cell cannot hold the count
        // up.
        c.isHvaeBtAtkAction(m_data, [&scene, &data, cell = c.ref(), backToWait] {
            scene.gameActionEvent(actionEvent::hide, -1);
            if (grid* held = data.findCell(cell); held && backToWait && held->_actionNode)
                held->_actionNode->playing = "wait";
        });
    }

    // Takes one layer from under an element that went or turned special: the collectable if there
    // is one, the floor only when the collectable is missing or already cleared. A floor under a
    // fresh collectable therefore needs a further clear. The layer itself needs no clearing mark
    // here.
    void floors(int x, int y, bool sounds)
    {
        grid* coll = m_data.surfCollList.get(x, y);
        auto take = [&](grid& f, TileLayer* l) {
            target(f);
            m_base += f.getSocre();
            if (sounds)
                hideSound(f);
            hideAnim(f);
            f.clearEnd(l);
        };
        if (coll && !coll->empty() && !coll->isClear() && coll->isNotMaskCollect()) {
            take(*coll, m_coll);
        } else if (!coll || coll->isClear()) {
            grid* floor = m_data.surfaceList.get(x, y);
            if (floor && !floor->empty() && !floor->isClear() && floor->canClear())
                take(*floor, m_surf);
        }
    }

    // Same order of layers as floors(), for a cell without an object tile. No element was cleared
    // above, so the layer must carry its own clearing mark, such as a blast sets.
    void floorsMarked(int x, int y)
    {
        grid* coll = m_data.surfCollList.get(x, y);
        auto take = [&](grid& f, TileLayer* l) {
            target(f);
            m_base += f.getSocre();
            hideSound(f);
            hideAnim(f);
            f.clearEnd(l);
        };
        if (coll && !coll->empty() && !coll->isClear() && coll->isClearing()) {
            take(*coll, m_coll);
        } else if (!coll || coll->isClear()) {
            grid* floor = m_data.surfaceList.get(x, y);
            if (floor && !floor->empty() && !floor->isClear() && floor->isClearing())
                take(*floor, m_surf);
        }
    }

    // Map id 41 gives catCoinNum pieces with config id 301036, other ids cockieNum pieces with
    // 301026. For n = 3, updatetarget() runs three times after 0.3 seconds, each on a temporary
    // grid carrying the config id and position. These delays are not part of m_count.
    void spill(grid& box, int mapId)
    {
        const int n = mapId == 41 ? m_data.catCoinNum : m_data.cockieNum;
        const int as = mapId == 41 ? 301036 : 301026;
        hideSound(box);
        if (n <= 0)
            return;
        eliminateData& data = m_data;
        const int x = box.getX(), y = box.getY();
        for (int i = 0; i < n; ++i) {
            m_scene.delay(0.3, [&data, as, x, y] {
                grid piece;
                piece._cfgId = as;
                piece.setXY(x, y);
                data.updatetarget(piece);
            });
        }
    }

    // Compares the cell's gid g with the gid t its tile still shows. g = 0 with t set is a cell to
    // clear or restore; two different gids with a change object mean it turned special; both 0
    // leaves the cover and floors to look at.
    void cell(int x, int y, grid* c)
    {
        if (!c || c->empty())
            return;
        const int g = c->getGid();
        int t = tileGid(x, y);
        if (c->getMapId() == elmeGid::dog && c->_layerName == "boss")
            t = c->getFirstId().value_or(0) + elmeGid::dog;
        // Most cells show what they hold, or hold an element that is not turning special: nothing
        // to carry, and no owning reference taken.
        if (g != 0 && (g == t || !c->getChangeObj()))
            return;
        const GridPtr e = sharedCell(c);
        const int first = e->getFirstId().value_or(0);
        // Offset within the tile set: with a first id of 1, tile gid 42 gives 41, the number
        // spill() tests for.
        const int tMap = t - first;
        grid* cover = m_data.topList.get(x, y);

        if (g == 0 && t != 0) {
            const bool hasCover = cover && !cover->empty() && cover->getGid() != 0;
            const bool honey = hasCover && cover->judgeIsHoney();
            if (hasCover)
                hitCover(*cover);
            // hasCover was read before the hit, so an ordinary cover shields its element for this
            // pass even when the hit removed it. Honey and _endElem lift that shield.
            const bool goes = (!hasCover || honey || e->_endElem) && e->isClearing() && tMap != elmeGid::defObj;
            if (goes) {
                // Read now because the branches below may change or clear the cell, while the
                // trigger steps after them need the old values.
                const int trig = e->getSpcTrigger();
                const int childId = e->getChildElemId();
                const bool hadHide = e->judgeIsHideAnimation();
                const TriggerRecord rec{e->getCfgId(), x, y, e->_nameType};
                if (e->isBoss()) {
                    ++m_bossHits;
                    e->setGid(t);
                    e->norRecState();
                } else if (e->hasNextShape()) {
                    m_base += e->getSocre();
                    hideAnim(*e);
                    hideSound(*e);
                    // The cell's own gid is 0 here, so the next shape is counted from the tile: 12
                    // becomes 13.
                    e->setGid(t + 1, m_obj);
                    e->initType();
                    e->setCfg(&m_data);
                    e->norRecState();
                    e->isHvaeBtAtkAction(m_data);
                } else if (trig == speTriggerType::onClear) {
                    m_base += e->getSocre();
                    hideSound(*e);
                    const int to
                        = e->_recordChgGid && *e->_recordChgGid != 0 ? *e->_recordChgGid : m_data.getRandomGid();
                    if (hadHide)
                        hideAnim(*e);
                    e->setGid(to, m_obj);
                    e->initType();
                    e->setCfg(&m_data);
                    e->norRecState();
                    // Comes on top of the count in hideAnim(), so a cell with a hide animation
                    // adds two here.
                    counted(0.3);
                } else if (!e->getOnTrigCleNotDes()) {
                    m_base += e->getSocre();
                    if (tMap == elmeGid::dog) {
                        e->_backUpsCfgId = 301021;
                        hideSound(*e);
                        target(*e);
                        m_scene.claerElem(x, y);
                        hideAnim(*e);
                        e->clearEnd(m_obj);
                    } else {
                        if (e->isCanClick())
                            m_scene.onElimSpElem(1);
                        if (e->isHaveSynAction()) {
                            counted(0.2);
                        } else {
                            // Called directly and not through target(), since a paper plane that
                            // met a target still flies, and without the "10024" sound.
                            const bool wasTarget = m_data.updatetarget(*e);
                            if (!wasTarget && tMap != elmeChangeGid::paperPlane) {
                                hideSound(*e);
                                hideAnim(*e);
                            } else if (tMap == elmeChangeGid::paperPlane) {
                                hideAnim(*e);
                                e->_onStateTrigger = true;
                                auto [to, fn] = m_data.getCurStateTrigger();
                                if (to) {
                                    m_sounds.insert("302001-hide");
                                    m_scene.shovelAction(e, to, fn);
                                }
                                e->_onStateTrigger = false;
                            } else {
                                m_sounds.insert("10024");
                            }
                        }
                        m_scene.claerElem(x, y);
                        e->clearEnd(m_obj);
                    }
                    floors(x, y, true);
                } else {
                    e->setGid(t);
                    e->norRecState();
                }
                if (trig == speTriggerType::onClearColl) {
                    spill(*e, tMap);
                } else if (childId != 0 && !hadHide) {
                    m_triggers.push_back(rec);
                }
            } else {
                // Takes the gid back from the tile; left at 0, the next pass would treat the cell
                // as waiting again.
                e->setGid(t);
                e->norRecState();
                if (!coverLeft(x, y))
                    dogStepsDown(x, y);
                else
                    dogHit(x, y, false);
            }
        } else if (g != t && g != 0 && e->getChangeObj()) {
            // The cell already holds its new gid, so the points come from the row of
            // _backUpsCfgId; its own score serves when that row is not found.
            double score = e->getSocre();
            if (const ElemCfgRow* was = m_data.getCfgById(e->_backUpsCfgId))
                score = was->Fraction;
            target(*e);
            e->_onBackNum.reset();
            m_base += score;
            if (m_obj)
                m_obj->setGid(x - 1, y - 1, g);
            e->norRecState(true);
            // The pulse is counted here and ends itself once, also when cut short.
            ++m_count;
            e->playMainSynAction(m_data);
            e->setCfg(&m_data);
            m_mult += specialBonus(e->getMapId().value_or(0));
            if (cover && !cover->empty() && cover->getGid() != 0)
                hitCover(*cover);
            floors(x, y, false);
        } else if (g == 0 && t == 0) {
            // With no object on the cell, the cover must carry the clearing mark itself; in the
            // two cases above it is hit along with its element.
            if (cover && !cover->empty() && cover->isClearing() && cover->getGid() != 0) {
                hitCover(*cover);
                if (!coverLeft(x, y)) {
                    dogStepsDown(x, y);
                } else {
                    dogHit(x, y, true);
                }
            }
            floorsMarked(x, y);
        }
    }

    eliminateData& m_data;
    BattleServices& m_scene;
    BoardTiles* m_map;
    TileLayer *m_obj, *m_top, *m_coll, *m_surf, *m_dogs;
    double m_base = 0, m_mult = 1;
    int m_count = 0, m_bossHits = 0;
    std::set<std::string> m_sounds;
    std::vector<TriggerRecord> m_triggers;
};

} // namespace

void synchroGid(eliminateData& data) { ApplyPass(data).run(); }

} // namespace board::eliminateLogic
