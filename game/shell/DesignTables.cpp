#include "game/shell/DesignTables.h"

#include "game/shell/Log.h"
#include "game/shell/Utils.h"

namespace game {

DesignTables cfg;

namespace {

// Compares a record's key with a wanted id: numbers and numeric texts by number, other texts as
// texts. A wanted id that does not read as a number never matches a numeric key.
bool keyMatches(const Value& key, const Value& wanted, const std::optional<double>& wantedNumber)
{
    if (const auto k = readNumber(key))
        return wantedNumber && *k == *wantedNumber;
    if (!key.is_string())
        return false;
    return wanted.is_string() ? key.get_ref<const std::string&>() == wanted.get_ref<const std::string&>()
                              : key.get_ref<const std::string&>() == toText(wanted);
}

const Value* idField(const Value& record)
{
    if (!record.is_object())
        return nullptr;
    for (const char* name : {"id", "Id", "ID"}) {
        if (const auto it = record.find(name); it != record.end())
            return &*it;
    }
    return nullptr;
}

} // namespace

const Value& DesignTables::emptyRecord()
{
    static const Value empty = Value::object();
    return empty;
}

bool DesignTables::init()
{
    bool complete = true;
    for (const auto& table : kTableFiles) {
        auto json = loadJsonFile(table.path);
        if (!json) {
            complete = false;
            continue;
        }
        const auto root = json->is_object() ? json->find(table.rootKey) : json->end();
        if (!json->is_object() || root == json->end() || !root->is_array()) {
            Log::e("design table %s: no list under %s", table.path, table.rootKey);
            complete = false;
            continue;
        }
        data[std::string(table.path)] = std::move(*root);
    }
    loadData();
    return complete;
}

void DesignTables::loadData()
{
    tableData.clear();
    const std::pair<std::string_view, const char*> indexed[] = {
        {fileName.actionCfg, "id"},
        {fileName.elemResCfg, "IdNumber"},
    };
    for (const auto& [path, field] : indexed) {
        auto& index = tableData[std::string(path)];
        const Value* list = getAllData(path);
        if (!list)
            continue;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Value& record = (*list)[i];
            if (!record.is_object())
                continue;
            // The first record of a key wins, as the linear look-ups find it.
            if (const auto it = record.find(field); it != record.end())
                index.emplace(*it, i);
        }
    }
}

void DesignTables::setTable(std::string_view path, Value list)
{
    data[std::string(path)] = std::move(list);
}

void DesignTables::clear()
{
    data.clear();
    tableData.clear();
}

const Value& DesignTables::getInfoById(std::string_view path, const Value& id) const
{
    const Value* list = getAllData(path);
    if (!list)
        return emptyRecord();
    const auto wantedNumber = readNumber(id);
    for (const Value& record : *list) {
        if (const Value* key = idField(record); key && keyMatches(*key, id, wantedNumber))
            return record;
    }
    return emptyRecord();
}

const Value& DesignTables::getInfoByIn(std::string_view path, std::string_view field, const Value& value) const
{
    const Value* list = getAllData(path);
    if (!list)
        return emptyRecord();
    const auto wantedNumber = readNumber(value);
    for (const Value& record : *list) {
        if (!record.is_object())
            continue;
        if (const auto it = record.find(field); it != record.end() && keyMatches(*it, value, wantedNumber))
            return record;
    }
    return emptyRecord();
}

const Value* DesignTables::getAllData(std::string_view path) const
{
    const auto it = data.find(path);
    return it == data.end() || !it->second.is_array() ? nullptr : &it->second;
}

std::optional<Value> DesignTables::getAllDataByType(std::string_view path, const Value& value) const
{
    const Value* list = getAllData(path);
    if (!list)
        return std::nullopt;
    Value out = Value::array();
    for (const Value& record : *list) {
        if (!record.is_object())
            continue;
        // No conversion: the number 3 is not the text "3". JSON's own == treats 3 and 3.0 alike.
        if (const auto it = record.find("Type"); it != record.end() && *it == value)
            out.push_back(record);
    }
    return out;
}

const Value* DesignTables::getInfoByIndex(std::string_view path, const Value& key) const
{
    const auto index = tableData.find(path);
    if (index == tableData.end())
        return nullptr;
    const auto it = index->second.find(key);
    if (it == index->second.end())
        return nullptr;
    const Value* list = getAllData(path);
    return list && it->second < list->size() ? &(*list)[it->second] : nullptr;
}

} // namespace game
