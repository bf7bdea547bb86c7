/*
 * Holds config tables in memory by path and finds records in them. loadFrom reads the known files,
 * takes the array under each file's root key and passes it to set, which stores it and, for two
 * tables, indexes the records by an id field. getInfoById and getInfoByIn scan the list from
 * getAllData and answer an empty object when nothing fits, while getInfoByIndex uses the index and
 * answers null. A file that fails to load is logged and left out, so its lookups find nothing.
 */
#include "game/board/BoardTables.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "game/board/BoardConstants.h"
#include "game/shell/Value.h"
#include "platform/core/Log.h"

namespace board {

std::optional<double> readNumber(const Value& v) { return game::readNumber(v); }

namespace {

// A key that reads as a number is compared by number alone. A text key meets a wanted value that
// is no string through its JSON text, so the key "true" matches the boolean true.
bool keyMatches(const Value& key, const Value& wanted)
{
    if (auto k = readNumber(key)) {
        auto w = readNumber(wanted);
        return w && *w == *k;
    }
    if (!key.is_string())
        return false;
    if (wanted.is_string())
        return key.get_ref<const std::string&>() == wanted.get_ref<const std::string&>();
    return key.get_ref<const std::string&>() == wanted.dump();
}

// loadFrom uses the result unchecked, so each path in its loop needs a row here.
const char* rootKeyFor(std::string_view path)
{
    struct Root {
        const char* path;
        const char* key;
    };
    static const Root roots[] = {
        {tablePath::level_all, "ListCheckpointModel"},
        {tablePath::level_all_activity, "ListActivityCheckpointModel"},
        {tablePath::level_biscuits, "ListCheckpointCookieModel"},
        {tablePath::level_boss, "ListCheckpointBossModel"},
        {tablePath::level_defense, "ListCheckpointTowerModel"},
        {tablePath::level_fishing, "ListCheckpointRiverModel"},
        {tablePath::level_gophers, "ListCheckpointMoleModel"},
        {tablePath::level_order, "ListCheckpointNormalModel"},
        {tablePath::elemCfg, "ListElementConfigModel"},
        {tablePath::actionCfg, "List"},
        {tablePath::elemResCfg, "ListResourceConfigModel"},
    };
    for (const Root& r : roots)
        if (path == r.path)
            return r.key;
    return nullptr;
}

} // namespace

Value BoardTables::getInfoById(std::string_view path, const Value& id) const
{
    const Value* list = getAllData(path);
    if (!list || !list->is_array())
        return Value::object();
    for (const Value& rec : *list) {
        if (!rec.is_object())
            continue;
        const Value* key = nullptr;
        // The first spelling present decides; a record with both id and Id is judged by id.
        for (const char* name : {"id", "Id", "ID"}) {
            auto it = rec.find(name);
            if (it != rec.end()) {
                key = &*it;
                break;
            }
        }
        if (key && keyMatches(*key, id))
            return rec;
    }
    return Value::object();
}

Value BoardTables::getInfoByIn(std::string_view path, std::string_view field, const Value& value) const
{
    const Value* list = getAllData(path);
    if (!list || !list->is_array())
        return Value::object();
    for (const Value& rec : *list) {
        if (!rec.is_object())
            continue;
        auto it = rec.find(field);
        if (it != rec.end() && keyMatches(*it, value))
            return rec;
    }
    return Value::object();
}

JsonTables JsonTables::loadFrom(const std::string& root)
{
    JsonTables t;
    for (const char* path : {tablePath::level_all, tablePath::level_all_activity, tablePath::level_biscuits,
             tablePath::level_boss, tablePath::level_defense, tablePath::level_fishing, tablePath::level_gophers,
             tablePath::level_order, tablePath::elemCfg, tablePath::actionCfg, tablePath::elemResCfg}) {
        std::ifstream in(root + "/" + path);
        if (!in) {
            platform::logError(std::string("board tables: missing ") + path);
            continue;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        // With exceptions off, bad JSON comes back as a discarded value, which the next test
        // catches before it looks for the key.
        Value doc = Value::parse(ss.str(), nullptr, false);
        const char* key = rootKeyFor(path);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains(key) || !doc[key].is_array()) {
            platform::logError(std::string("board tables: malformed ") + path);
            continue;
        }
        t.set(path, std::move(doc[key]));
    }
    return t;
}

void JsonTables::set(const std::string& path, Value list)
{
    auto& idx = m_index[path];
    // Emptied first, since positions from an earlier list would point at the wrong records. Tables
    // without an index field keep it empty, so getInfoByIndex finds nothing in them.
    idx.clear();
    const char* field = path == tablePath::actionCfg ? "id" : path == tablePath::elemResCfg ? "IdNumber" : nullptr;
    if (field && list.is_array()) {
        // emplace keeps the first record when an id occurs twice, the same one a scan from the
        // front would meet.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].is_object() && list[i].contains(field))
                idx.emplace(list[i][field], i);
    }
    m_lists[path] = std::move(list);
}

const Value* JsonTables::getAllData(std::string_view path) const
{
    auto it = m_lists.find(path);
    return it == m_lists.end() ? nullptr : &it->second;
}

const Value* JsonTables::getInfoByIndex(std::string_view path, const Value& key) const
{
    auto it = m_index.find(path);
    if (it == m_index.end())
        return nullptr;
    auto rec = it->second.find(key);
    if (rec == it->second.end())
        return nullptr;
    // set writes the index and the list under the same path, so an index hit implies that the list
    // is there.
    return &m_lists.find(path)->second[rec->second];
}

} // namespace board
