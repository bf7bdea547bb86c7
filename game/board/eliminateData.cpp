/*
 * Builds a battle's level state from the design tables and answers basic questions about it:
 * element rows, moves or time left, pixel places. Construction follows a fixed order: the element
 * rows are indexed, the stage row gives the level type, the type picks a second table with
 * mechanics, drops, limit and targets, and last the battle items are marked. Boss and mole data
 * turn config ids into tile offsets through the element rows, so those must come first. A missing
 * stage or per-type row is logged and leaves defaults instead of stopping the build.
 */
#include "game/board/eliminateData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "game/board/BoardConstants.h"
#include "game/board/detail/Split.h"
#include "platform/core/Log.h"

namespace board {

using detail::asText;
using detail::split;
using detail::toInt;
using detail::toNumber;

namespace {

// Gives a reference to one shared null when the record is no object or lacks the name, so callers
// can pass the result straight to asText, readNumber or notZero. A found reference points into rec
// and lasts only as long as it does.
const Value& field(const Value& rec, const char* name)
{
    static const Value null;
    if (!rec.is_object())
        return null;
    auto it = rec.find(name);
    return it == rec.end() ? null : *it;
}

// A missing value counts as true, and so does text that is no number; only a value read as zero
// gives false. Drop and Move are therefore on by default.
bool notZero(const Value& v)
{
    if (v.is_null())
        return true;
    auto n = readNumber(v);
    return !(n && *n == 0);
}

const char* perTypeTable(int type)
{
    switch (type) {
    case levelType::nor:
        return tablePath::level_order;
    case levelType::gophers:
        return tablePath::level_gophers;
    case levelType::boss:
        return tablePath::level_boss;
    case levelType::towerDe:
        return tablePath::level_defense;
    case levelType::biscuits:
        return tablePath::level_biscuits;
    case levelType::river:
        return tablePath::level_fishing;
    default:
        return nullptr;
    }
}

// Turns rates into rising upper bounds in percent: rates 0.25 and 0.75 give 25 and 100. An id
// without a rate adds nothing and repeats the previous bound; surplus rates are ignored.
std::vector<ChanceEntry> cumulative(const std::vector<int>& ids, const std::vector<double>& rates)
{
    std::vector<ChanceEntry> out;
    double sum = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        sum += 100.0 * (i < rates.size() ? rates[i] : 0.0);
        out.push_back({ids[i], sum});
    }
    // Rates written to two places (0.33 + 0.33 + 0.34) can sum to 99.999...; a draw of 100 must
    // still find an entry, so a last sum within rounding of 100 is snapped to it.
    if (!out.empty() && std::fabs(out.back().chan - 100.0) < 1e-6)
        out.back().chan = 100.0;
    return out;
}

} // namespace

const std::string& eliminateData::tileLayerNameObject()
{
    static const std::string name = tileLayerName::object;
    return name;
}

eliminateData::eliminateData(int stageId, std::optional<int> subType, BoardEnv env) : m_env(env)
{
    id = stageId;
    // The slots must exist before initCfgInfo runs, because itemUnlockInfo only marks slots
    // already in the list and never adds one.
    for (int itemId : {elemCfgNumId::hammer, elemCfgNumId::forcedExchange, elemCfgNumId::update,
             elemCfgNumId::sonicBall, elemCfgNumId::bigTen})
        haveItemList.push_back(ItemSlot{itemId, {}, std::nullopt});
    initCfgFile();
    initCfgInfo(stageId, subType);
    collectElemList.clear();
}

void eliminateData::initCfgFile()
{
    // m_rows points to const rows, so the filling goes through built. It is set before the table
    // is read: if that fails, lookups meet empty maps instead of a null pointer.
    auto built = std::make_shared<ElemRows>();
    m_rows = built;
    const Value* rows = m_env.tables.getAllData(tablePath::elemCfg);
    if (!rows || !rows->is_array()) {
        platform::logError("eliminateData: no element table");
        return;
    }
    for (const Value& rec : *rows) {
        auto idNum = readNumber(field(rec, "Id"));
        if (!idNum)
            continue;
        ElemCfgRow row;
        row.Id = int(*idNum);
        row.TilemapName = asText(field(rec, "TilemapName"));
        row.NextShape = readNumber(field(rec, "NextShape"));
        row.Drop = notZero(field(rec, "Drop"));
        row.Move = notZero(field(rec, "Move"));
        row.ResourcePath = asText(field(rec, "ResourcePath"));
        row.ChildElement = int(readNumber(field(rec, "ChildElement")).value_or(0));
        for (const std::string& code : split(asText(field(rec, "TriggerType")), '|')) {
            if (code == "1")
                row.matchClear = true;
            else if (code == "2")
                row.blastClear = true;
            else if (code == "3")
                row.collideClear = true;
        }
        // notZero alone would turn a missing Destroy into true, so null is ruled out first: here a
        // missing value means false.
        row.survives = !field(rec, "Destroy").is_null() && notZero(field(rec, "Destroy"));
        if (auto c = readNumber(field(rec, "Collect")))
            row.Collect = int(*c);
        row.Fraction = readNumber(field(rec, "Fraction")).value_or(0);
        row.Class = asText(field(rec, "Class"));
        row.Shovel = readNumber(field(rec, "Shovel")) == 1.0;
        row.tileOffset = detail::tileOffsetOf(row.TilemapName);
        row.layerPart = split(row.TilemapName, '_')[0];

        if (const Value* res = m_env.tables.getInfoByIndex(tablePath::elemResCfg, Value(row.Id))) {
            const std::string anim = asText(field(*res, "Animation"));
            const Value& animNum = field(*res, "AnimationNum");
            row.animation1 = asText(field(*res, "Animation1"));
            row.animation1Num = asText(field(*res, "Animation1Num"));
            if (!anim.empty()) {
                if (auto n = readNumber(animNum)) {
                    row.animHide = "anim/animation/" + anim + " ";
                    row.animHideNum = int(*n);
                } else {
                    row.animHideDb = anim;
                    row.animNameDb = asText(animNum);
                    row.actionNameDb = "start";
                }
            } else if (row.Id == 301027 || row.Id == 301014) {
                row.animHideDb = row.animation1;
                row.animNameDb = row.animation1Num;
                row.actionNameDb = "start";
            }
        }
        // The name has to be stored before the row is moved away. On a repeated name the later Id
        // wins in this index, while the earlier row can still be found by its own Id.
        built->cfgFileInfo_tileId[row.TilemapName] = row.Id;
        built->cfgFileInfo_id[row.Id] = std::move(row);
    }
    // Builds the layer and number index from the finished name map. The raw pointers stay valid
    // because std::map does not move its nodes, and both sit in the same ElemRows, so they live
    // equally long.
    for (const auto& [name, rowId] : built->cfgFileInfo_tileId) {
        const std::size_t cut = name.rfind('_');
        if (cut == std::string::npos)
            continue;
        const std::string_view digits = std::string_view(name).substr(cut + 1);
        int n = 0;
        const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // Only the names a cell can make: no sign, no leading zero, nothing after the number.
        if (err != std::errc() || end != digits.data() + digits.size() || n < 0 || n >= kIndexedOffsets
            || digits != std::to_string(n))
            continue;
        auto it = built->cfgFileInfo_id.find(rowId);
        if (it == built->cfgFileInfo_id.end())
            continue;
        const std::string layer = name.substr(0, cut);
        auto at = std::find_if(
            built->byLayer.begin(), built->byLayer.end(), [&](const auto& entry) { return entry.first == layer; });
        if (at == built->byLayer.end())
            at = built->byLayer.insert(built->byLayer.end(), {layer, {}});
        // Grows to reach n and fills the gaps with null: a layer whose first name carries 29 gets
        // 30 slots, 29 of them null until their own names turn up.
        if (at->second.size() <= std::size_t(n))
            at->second.resize(std::size_t(n) + 1, nullptr);
        at->second[std::size_t(n)] = &it->second;
    }
}

const ElemCfgRow* eliminateData::getCfgById(int cfgId) const
{
    auto it = m_rows->cfgFileInfo_id.find(cfgId);
    return it == m_rows->cfgFileInfo_id.end() ? nullptr : &it->second;
}

const ElemCfgRow* eliminateData::getCfgByTileMapName(const std::string& name) const
{
    auto it = m_rows->cfgFileInfo_tileId.find(name);
    return it == m_rows->cfgFileInfo_tileId.end() ? nullptr : getCfgById(it->second);
}

const ElemCfgRow* eliminateData::getCfgByTileMapName(const std::string& layer, int mapId) const
{
    // Numbers the index does not cover, such as -1 or 4096, take the longer way through the built
    // name. Inside the range the index is complete, so a gap or an unknown layer means there is no
    // row.
    if (mapId < 0 || mapId >= kIndexedOffsets)
        return getCfgByTileMapName(layer + "_" + std::to_string(mapId));
    for (const auto& [name, rows] : m_rows->byLayer)
        if (name == layer)
            return std::size_t(mapId) < rows.size() ? rows[std::size_t(mapId)] : nullptr;
    return nullptr;
}

std::optional<std::string> eliminateData::getTileMapNameById(int cfgId) const
{
    const ElemCfgRow* row = getCfgById(cfgId);
    if (!row)
        return std::nullopt;
    return row->TilemapName;
}

// Only the world-boss subType changes the table read here. The type found decides which second
// table initSubInfo opens; without a stage row it is 0 and the build still goes on.
void eliminateData::initCfgInfo(int stageId, std::optional<int> subType)
{
    const char* table = subType == levelType::worldBoss ? tablePath::level_all_activity : tablePath::level_all;
    Value row = m_env.tables.getInfoByIn(table, "CheckpointId", Value(stageId));
    if (row.empty())
        platform::logError("eliminateData: no stage row for layout " + std::to_string(stageId));
    type = int(readNumber(field(row, "Type")).value_or(0));
    const std::string award = asText(field(row, "Award"));
    if (!award.empty()) {
        for (const std::string& piece : split(award, '|')) {
            auto parts = split(piece, '_');
            if (parts.size() < 2)
                continue;
            auto k = toInt(parts[0]);
            auto v = toInt(parts[1]);
            if (k && v)
                awardInfo[*k] = *v;
        }
    }
    initSubInfo(type, stageId);
    itemUnlockInfo();
    m_env.scene.updateStep(step);
}

void eliminateData::initSubInfo(int levelTypeValue, int stageId)
{
    targets.clear();
    const char* table = perTypeTable(levelTypeValue);
    Value row = table ? m_env.tables.getInfoById(table, Value(stageId)) : Value::object();
    if (row.empty())
        platform::logError("eliminateData: no per-type row for layout " + std::to_string(stageId) + " type "
            + std::to_string(levelTypeValue));

    auto numbers = [](const Value& v) {
        std::vector<double> out;
        const std::string text = asText(v);
        if (text.empty())
            return out;
        for (const std::string& p : split(text, '|'))
            if (auto n = toNumber(p))
                out.push_back(*n);
        return out;
    };
    // Reads lists of number pairs: "7_5|8_3" gives (7, 5) and (8, 3). Incomplete pieces are
    // dropped, and unlike awardInfo the result keeps table order and repeats.
    auto countEntries = [](const Value& v) {
        std::vector<std::pair<int, int>> out;
        const std::string text = asText(v);
        if (text.empty())
            return out;
        for (const std::string& piece : split(text, '|')) {
            auto parts = split(piece, '_');
            if (parts.size() < 2)
                continue;
            auto a = toInt(parts[0]);
            auto b = toInt(parts[1]);
            if (a && b)
                out.emplace_back(*a, *b);
        }
        return out;
    };
    auto tileOffsetOfCfg = [this](int cfgId) -> std::optional<int> {
        const ElemCfgRow* r = getCfgById(cfgId);
        return r ? r->tileOffset : std::nullopt;
    };

    if (levelTypeValue == levelType::boss) {
        std::vector<std::vector<AtkEntry>> atkData;
        const std::string atk = asText(field(row, "Atk"));
        if (!atk.empty()) {
            // Commas part the attack groups and bars the entries within one: "7_2|8_1,9_3" gives
            // two groups, of two entries and one. Unknown ids are logged and skipped, but their
            // group is still added, so later groups keep their place.
            for (const std::string& group : split(atk, ',')) {
                std::vector<AtkEntry> g;
                for (auto [cfgId, num] : countEntries(Value(group))) {
                    const ElemCfgRow* r = getCfgById(cfgId);
                    if (!r || !r->tileOffset) {
                        platform::logError("eliminateData: boss attack id without tile " + std::to_string(cfgId));
                        continue;
                    }
                    g.push_back(AtkEntry{*r->tileOffset, num, r->layerPart});
                }
                atkData.push_back(std::move(g));
            }
        }
        boss.configure(int(readNumber(field(row, "Hp")).value_or(0)), std::move(atkData),
            int(readNumber(field(row, "AtkCd")).value_or(0)), int(readNumber(field(row, "CdStart")).value_or(0)));
    } else if (levelTypeValue == levelType::gophers) {
        int monsterId = 0;
        if (auto m = readNumber(field(row, "Monster")))
            monsterId = tileOffsetOfCfg(int(*m)).value_or(0);
        moles.configure(monsterId, int(readNumber(field(row, "HoleNum")).value_or(0)),
            int(readNumber(field(row, "MonsterNum")).value_or(0)), int(readNumber(field(row, "AppearCd")).value_or(0)),
            int(readNumber(field(row, "CdStart")).value_or(0)));
    } else if (levelTypeValue == levelType::towerDe) {
        for (auto [cfgId, num] : countEntries(field(row, "Control"))) {
            walker.addControl(cfgId, num);
        }
    } else if (levelTypeValue == levelType::river) {
        std::vector<int> elems;
        for (double d : numbers(field(row, "TargetType")))
            elems.push_back(int(d));
        river.setDropTable(std::move(elems), numbers(field(row, "TargetRate")));
    }

    std::vector<int> fallCube;
    for (double d : numbers(field(row, "FallCube")))
        fallCube.push_back(int(d));
    spawn.setDropTable(std::move(fallCube), numbers(field(row, "FallProb")));

    // The form is "kind:count". "1:25" sets step and curStep to 25, of which only step is counted
    // down by deductStep; "2:60" sets stageTime to 60 and leaves step at 0. judgeStageLimit tells
    // the two apart by whether stageTime is set.
    const std::string stepText = asText(field(row, "Step"));
    if (auto parts = split(stepText, ':'); parts.size() >= 2) {
        auto kind = toInt(parts[0]);
        auto count = toInt(parts[1]);
        if (kind == 1 && count) {
            step = curStep = *count;
        } else if (kind == 2 && count) {
            stageTime = *count;
        }
    }

    const std::string target = asText(field(row, "Target"));
    if (target == "-1") {
        targets.setNotTargetLimit();
    } else if (!target.empty()) {
        for (auto [cfgId, num] : countEntries(Value(target)))
            targets.addTarget(cfgId, num);
    }

    mapFile = asText(field(row, "Map"));
    getMapFirstId();

    // Entries look like "box:3,cockie:2,oil:1_2_3_4". Unknown names are passed over, and with
    // fewer than four oil parts setSpill is not called.
    const std::string special = asText(field(row, "SpecialElement"));
    if (!special.empty()) {
        for (const std::string& entry : split(special, ',')) {
            auto kv = split(entry, ':');
            if (kv.size() < 2)
                continue;
            if (kv[0] == "box") {
                catCoinNum = toInt(kv[1]).value_or(0);
            } else if (kv[0] == "cockie") {
                cockieNum = toInt(kv[1]).value_or(0);
            } else if (kv[0] == "oil") {
                auto p = split(kv[1], '_');
                if (p.size() >= 4) {
                    oil.setSpill(toInt(p[0]), toInt(p[1]), toInt(p[2]), toInt(p[3]));
                }
            }
        }
    }
    setChance();
}

// Goes through the stage rows for an Unlock of the form "3:itemId". With curStage 10, a row with
// Id 8 marks the item's slot "unlock", while one with Id 12 writes lockStage 12. Other kinds, and
// items without a slot, change nothing.
void eliminateData::itemUnlockInfo()
{
    const Value* rows = m_env.tables.getAllData(tablePath::level_all);
    if (!rows || !rows->is_array())
        return;
    for (const Value& rec : *rows) {
        const Value& unlock = field(rec, "Unlock");
        if (unlock.is_null() || readNumber(unlock) == 0.0)
            continue;
        auto parts = split(asText(unlock), ':');
        if (parts.size() < 2 || parts[0] != "3")
            continue;
        auto itemId = toInt(parts[1]);
        auto stage = readNumber(field(rec, "Id"));
        if (!itemId || !stage)
            continue;
        for (ItemSlot& slot : haveItemList) {
            if (slot.id != *itemId)
                continue;
            if (int(*stage) <= m_env.curStage)
                slot.type = "unlock";
            else
                slot.lockStage = int(*stage);
        }
    }
}

// Derives both bound lists from the lists held by spawn and river, so it has to run again whenever
// those change. Off a river level the river bounds are emptied.
void eliminateData::setChance()
{
    spawn.setChance(cumulative(spawn.getFallCube(), spawn.getFallProb()));
    river.setChance(type == levelType::river ? cumulative(river.getRiverElem(), river.getRiverElemRate())
                                             : std::vector<ChanceEntry>{});
}

// Says whether moves remain after this one: going from 1 to 0 gives false. There is no floor, so a
// further call makes step negative.
bool eliminateData::deductStep()
{
    // A world-boss level counts its moves too, although no label shows them.
    step -= 1;
    ++movesMade;
    m_env.scene.updateStep(step);
    return step > 0;
}

// Time outranks moves: once stageTime is set, step is not looked at, so a timed stage goes on with
// step at 0 or below.
bool eliminateData::judgeStageLimit() const
{
    if (stageTime)
        return *stageTime > 0;
    return step > 0;
}

// x counts from 1 at the left; y counts downwards while pixels count upwards, so the row y =
// height lands at 0. With height 9 and cells of 80 by 80, (3, 8) gives (160, 80).
std::pair<double, double> eliminateData::cellPosition(int x, int y) const
{
    return {(x - 1) * m_cellW, (elemList.height() - y) * m_cellH};
}

} // namespace board
