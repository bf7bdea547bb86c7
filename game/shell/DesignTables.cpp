#include "game/shell/DesignTables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/shell/Log.h"
#include "game/shell/Utils.h"

namespace game {

DesignTables cfg;

namespace {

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

// A record's key matches a wanted id when both read as the same number (numbers and numeric
// texts alike), or when the key is another text equal to the wanted one (a value that is not a
// text in its shown form). A wanted id that does not read as a number never matches a numeric key.
template <class KeyOf>
DesignTables::KeyIndex DesignTables::buildIndex(const Value& list, KeyOf keyOf)
{
    KeyIndex index;
    index.list = &list;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Value* key = keyOf(list[i]);
        if (!key)
            continue;
        // The first record of a key wins, as a walk from the top finds it.
        if (const auto n = readNumber(*key)) {
            if (*n == *n) // NaN equals nothing
                index.byNumber.emplace(*n, i);
        } else if (key->is_string()) {
            index.byText.emplace(key->get_ref<const std::string&>(), i);
        }
    }
    return index;
}

std::size_t DesignTables::KeyIndex::NumberHash::operator()(double d) const
{
    // -0.0 and 0.0 are equal keys and must hash alike; adding 0.0 makes them one bit pattern.
    d += 0.0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    bits ^= bits >> 33;
    bits *= 0xff51afd7ed558ccdULL;
    bits ^= bits >> 33;
    return static_cast<std::size_t>(bits);
}

const Value* DesignTables::KeyIndex::find(const Value& wanted) const
{
    // A text that reads as a number can equal no other text key, and a finite number shows as a
    // numeric text; so one of the two maps decides.
    const auto number = readNumber(wanted);
    if (number && (wanted.is_string() || std::isfinite(*number))) {
        const auto it = byNumber.find(*number);
        return it == byNumber.end() ? nullptr : &(*list)[it->second];
    }
    if (number) {
        // An infinity matches an infinite key; its shown form ("null") may match a text key.
        const auto it = byNumber.find(*number);
        const auto text = byText.find(toText(wanted));
        const std::size_t a = it == byNumber.end() ? list->size() : it->second;
        const std::size_t b = text == byText.end() ? list->size() : text->second;
        return std::min(a, b) < list->size() ? &(*list)[std::min(a, b)] : nullptr;
    }
    const auto it = wanted.is_string() ? byText.find(wanted.get_ref<const std::string&>()) : byText.find(toText(wanted));
    return it == byText.end() ? nullptr : &(*list)[it->second];
}

void DesignTables::indexTable(std::string_view path)
{
    m_recentById.fill({});
    if (const auto fields = m_byField.find(path); fields != m_byField.end())
        m_byField.erase(fields);
    if (const auto index = m_byId.find(path); index != m_byId.end())
        m_byId.erase(index);
    if (const Value* list = getAllData(path))
        m_byId.emplace(std::string(path), buildIndex(*list, idField));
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
    m_recentById.fill({});
    m_byId.clear();
    m_byField.clear();
    for (const auto& [path, list] : data)
        indexTable(path);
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
    indexTable(path);
}

void DesignTables::clear()
{
    data.clear();
    tableData.clear();
    m_recentById.fill({});
    m_byId.clear();
    m_byField.clear();
}

const Value& DesignTables::getInfoById(std::string_view path, const Value& id) const
{
    auto& recent = m_recentById[(reinterpret_cast<std::uintptr_t>(path.data()) >> 3) % m_recentById.size()];
    if (!recent.table || recent.text != path.data() || recent.table->first != path) {
        const auto index = m_byId.find(path);
        if (index == m_byId.end())
            return emptyRecord();
        recent = {path.data(), &*index};
    }
    const Value* record = recent.table->second.find(id);
    return record ? *record : emptyRecord();
}

const Value& DesignTables::getInfoByIn(std::string_view path, std::string_view field, const Value& value) const
{
    auto table = m_byField.find(path);
    if (table == m_byField.end()) {
        if (!getAllData(path))
            return emptyRecord();
        table = m_byField.emplace(std::string(path), std::map<std::string, KeyIndex, std::less<>>()).first;
    }
    auto& fields = table->second;
    auto index = fields.find(field);
    if (index == fields.end()) {
        const Value* list = getAllData(path);
        if (!list)
            return emptyRecord();
        const std::string name(field);
        auto keyOf = [&name](const Value& record) -> const Value* {
            if (!record.is_object())
                return nullptr;
            const auto it = record.find(name);
            return it == record.end() ? nullptr : &*it;
        };
        index = fields.emplace(name, buildIndex(*list, keyOf)).first;
    }
    const Value* record = index->second.find(value);
    return record ? *record : emptyRecord();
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
