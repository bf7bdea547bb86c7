#pragma once
// cfg: the 37 design tables, each a list of records kept under its file path (a path relative to
// the resource root, as cfg.fileName gives it), with the look-ups every subsystem uses. Records
// keep their JSON types. Loaded once at start and only read afterwards; records are shared,
// never copied, by the look-ups that return references. The by-id look-ups read an index built
// when a table is stored; a by-field look-up builds its field's index on first use.
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/shell/Value.h"

namespace game {

struct TableFile {
    std::string_view key;
    std::string_view path;
    std::string_view rootKey;
};

/// The tables in load order.
inline constexpr std::array<TableFile, 37> kTableFiles = {{
    {"level_all", "config/Checkpoint.json", "ListCheckpointModel"},
    {"level_biscuits", "config/CheckpointCookie.json", "ListCheckpointCookieModel"},
    {"level_boss", "config/CheckpointBoss.json", "ListCheckpointBossModel"},
    {"level_defense", "config/CheckpointTower.json", "ListCheckpointTowerModel"},
    {"level_fishing", "config/CheckpointRiver.json", "ListCheckpointRiverModel"},
    {"level_gophers", "config/CheckpointMole.json", "ListCheckpointMoleModel"},
    {"level_order", "config/CheckpointNormal.json", "ListCheckpointNormalModel"},
    {"item", "config/ItemConfig.json", "ListItemConfigModel"},
    {"probability", "config/Probability.json", "ListProbabilityModel"},
    {"signIn", "config/SignConfig.json", "ListSignConfigModel"},
    {"elemCfg", "config/ElementConfig.json", "ListElementConfigModel"},
    {"actionCfg", "app/config/actionCfg.json", "List"},
    {"elemResCfg", "config/ResourceConfig.json", "ListResourceConfigModel"},
    {"translation", "config/TranslationConfig.json", "ListTranslationConfigModel"},
    {"gameRes", "config/GameResources.json", "ListGameResourcesModel"},
    {"task", "config/TaskConfig.json", "ListTaskConfigModel"},
    {"carnivalAward", "config/CarnivalAward.json", "ListCarnivalAwardModel"},
    {"headConfig", "config/HeadConfig.json", "ListHeadConfigModel"},
    {"rewardPool", "config/RewardPool.json", "ListRewardPoolModel"},
    {"shopConfig", "config/ShopConfig.json", "ListShopConfigModel"},
    {"giftPackage", "config/GiftPackage.json", "ListGiftPackageModel"},
    {"payment", "config/PaymentInformation.json", "ListPaymentInformationModel"},
    {"mail", "config/MailConfig.json", "ListMailConfigModel"},
    {"worldBossAward", "config/WorldBossAward.json", "ListWorldBossAwardModel"},
    {"worldBoss", "config/WorldBoss.json", "ListWorldBossModel"},
    {"activity", "config/ActivityConfig.json", "ListActivityConfigModel"},
    {"level_all_activity", "config/ActivityCheckpoint.json", "ListActivityCheckpointModel"},
    {"rank", "config/RankConfig.json", "ListRankConfigModel"},
    {"cardConfig", "config/CardConfig.json", "ListCardConfigModel"},
    {"cardSkills", "config/CardSkills.json", "ListCardSkillsModel"},
    {"cardUnlock", "config/CardUnlock.json", "ListCardUnlockModel"},
    {"guideConfig", "config/NewcomerGuideConfig.json", "ListNewcomerGuideConfigModel"},
    {"guideFuncConfig", "config/GuideIndexConfig.json", "ListGuideIndexConfigModel"},
    {"resurrection", "config/ReviveConfig.json", "ListReviveConfigModel"},
    // The sound table shares the resource table's root key; the files differ.
    {"musicandefffig", "config/musicandeff.json", "ListResourceConfigModel"},
    {"videoAward", "config/VideoAward.json", "ListVideoAwardModel"},
    {"TipsConfig", "config/TipsConfig.json", "ListTipsConfigModel"},
}};

/// The path of each table by its short key: cfg.fileName.level_all.
struct TableFileNames {
    std::string_view level_all = kTableFiles[0].path;
    std::string_view level_biscuits = kTableFiles[1].path;
    std::string_view level_boss = kTableFiles[2].path;
    std::string_view level_defense = kTableFiles[3].path;
    std::string_view level_fishing = kTableFiles[4].path;
    std::string_view level_gophers = kTableFiles[5].path;
    std::string_view level_order = kTableFiles[6].path;
    std::string_view item = kTableFiles[7].path;
    std::string_view probability = kTableFiles[8].path;
    std::string_view signIn = kTableFiles[9].path;
    std::string_view elemCfg = kTableFiles[10].path;
    std::string_view actionCfg = kTableFiles[11].path;
    std::string_view elemResCfg = kTableFiles[12].path;
    std::string_view translation = kTableFiles[13].path;
    std::string_view gameRes = kTableFiles[14].path;
    std::string_view task = kTableFiles[15].path;
    std::string_view carnivalAward = kTableFiles[16].path;
    std::string_view headConfig = kTableFiles[17].path;
    std::string_view rewardPool = kTableFiles[18].path;
    std::string_view shopConfig = kTableFiles[19].path;
    std::string_view giftPackage = kTableFiles[20].path;
    std::string_view payment = kTableFiles[21].path;
    std::string_view mail = kTableFiles[22].path;
    std::string_view worldBossAward = kTableFiles[23].path;
    std::string_view worldBoss = kTableFiles[24].path;
    std::string_view activity = kTableFiles[25].path;
    std::string_view level_all_activity = kTableFiles[26].path;
    std::string_view rank = kTableFiles[27].path;
    std::string_view cardConfig = kTableFiles[28].path;
    std::string_view cardSkills = kTableFiles[29].path;
    std::string_view cardUnlock = kTableFiles[30].path;
    std::string_view guideConfig = kTableFiles[31].path;
    std::string_view guideFuncConfig = kTableFiles[32].path;
    std::string_view resurrection = kTableFiles[33].path;
    std::string_view musicandefffig = kTableFiles[34].path;
    std::string_view videoAward = kTableFiles[35].path;
    std::string_view TipsConfig = kTableFiles[36].path;
};

class DesignTables {
public:
    DesignTables() = default;
    // The indexes point into the tables.
    DesignTables(const DesignTables&) = delete;
    DesignTables& operator=(const DesignTables&) = delete;

    TableFileNames fileName;
    /// Each table's record list (a JSON array) by file path, in file order.
    std::map<std::string, Value, std::less<>> data;
    /// The two index maps: actionCfg by `id`, elemResCfg by `IdNumber`, keyed with the stored
    /// type (the number 1001 and the text "1001" are different keys). Values index into data.
    std::map<std::string, std::map<Value, std::size_t>, std::less<>> tableData;

    /// Loads every table through loadJsonFile, then builds the indexes. A table whose file is
    /// missing, malformed or lacks its root list logs one error naming it and is left out;
    /// the result is false when any table was left out, so start-up can stop.
    bool init();
    void loadData();
    /// Stores one table's records (a JSON array); for tests and tools.
    void setTable(std::string_view path, Value list);
    /// Test-only: no tables at all.
    void clear();

    /// The record whose `id`, else `Id`, else `ID` matches: numbers and numeric texts compare as
    /// numbers, other texts as texts. An empty record when none matches or the table is absent.
    const Value& getInfoById(std::string_view path, const Value& id) const;
    /// The same search on a named field.
    const Value& getInfoByIn(std::string_view path, std::string_view field, const Value& value) const;
    /// The table's own list; nullptr for a table that is not loaded.
    const Value* getAllData(std::string_view path) const;
    /// A new list of the records whose `Type` equals value with no conversion (3 is not "3");
    /// empty for a table that is not loaded.
    std::optional<Value> getAllDataByType(std::string_view path, const Value& value) const;
    /// The indexed record under key, keyed with the stored type; nullptr for a miss and for every
    /// table that is not indexed.
    const Value* getInfoByIndex(std::string_view path, const Value& key) const;

    /// The shared empty record that misses return.
    static const Value& emptyRecord();

private:
    /// Where the first record of each key sits: numeric keys (numbers and numeric texts) by their
    /// number, other texts as texts. Only looked up, never walked, so hashing shows no order.
    struct KeyIndex {
        const Value* list = nullptr;
        struct NumberHash {
            std::size_t operator()(double d) const;
        };
        std::unordered_map<double, std::size_t, NumberHash> byNumber;
        std::unordered_map<std::string, std::size_t> byText;
        const Value* find(const Value& wanted) const;
    };
    template <class KeyOf>
    static KeyIndex buildIndex(const Value& list, KeyOf keyOf);
    void indexTable(std::string_view path);

    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>()(path); }
    };
    /// By path; only looked up, never walked.
    std::unordered_map<std::string, KeyIndex, PathHash, std::equal_to<>> m_byId;
    /// Recent by-id tables by the address of the caller's path text (cfg.fileName's texts are
    /// static): a look-up whose slot holds its text compares it once and skips the search, also
    /// when look-ups alternate between tables. Emptied whenever m_byId changes.
    struct RecentTable {
        const char* text = nullptr;
        const std::pair<const std::string, KeyIndex>* table = nullptr;
    };
    mutable std::array<RecentTable, 8> m_recentById{};
    /// By path, then by field.
    mutable std::map<std::string, std::map<std::string, KeyIndex, std::less<>>, std::less<>> m_byField;
};

/// The game's tables.
extern DesignTables cfg;

/// Named item ids of the currencies and power packs. Power itself is the resource 101006.
namespace itemIdMap {
inline constexpr int diamond = 101001;
inline constexpr int coin = 101002;
inline constexpr int colaCan = 101003;
inline constexpr int doubleT = 101005;
inline constexpr int jigs = 101007;
inline constexpr int power_s = 201001;
inline constexpr int power_m = 201002;
inline constexpr int power_b = 201003;

struct Entry {
    std::string_view name;
    int id;
};
inline constexpr std::array<Entry, 8> all = {{
    {"diamond", diamond}, {"coin", coin}, {"colaCan", colaCan}, {"doubleT", doubleT},
    {"jigs", jigs}, {"power_s", power_s}, {"power_m", power_m}, {"power_b", power_b},
}};
} // namespace itemIdMap

/// Power, the resource kept apart from itemIdMap.
inline constexpr int kPowerResId = 101006;

/// Resource item ids and the fields of the player's record that hold them.
struct PlayerResEntry {
    int itemId;
    std::string_view pIn;
};
inline constexpr std::array<PlayerResEntry, 6> playerResCfg = {{
    {101001, "diamond"}, {101002, "coin"}, {101003, "colaCan"},
    {101004, "shield"}, {101005, "doubleTru"}, {101007, "jigs"},
}};

} // namespace game
