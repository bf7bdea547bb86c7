#pragma once
// The design tables as the board reads them: records by table path, in file order, with the
// look-ups of the game's table module. An interface so that the board runs on the game's loaded
// tables in play and on small in-memory tables in tests. Misses give an empty record, never throw.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "codec/Value.h"

namespace board {

using Value = game::codec::Value;

/// The number a JSON value reads as (the game's one rule for texts that read as numbers).
std::optional<double> readNumber(const Value& v);

class BoardTables {
public:
    virtual ~BoardTables() = default;
    /// The table's records in file order; nullptr for a table that is not loaded.
    virtual const Value* getAllData(std::string_view path) const = 0;
    /// The indexed record (actionCfg by `id`, ResourceConfig by `IdNumber`), keyed with the type
    /// stored in the file; nullptr when absent.
    virtual const Value* getInfoByIndex(std::string_view path, const Value& key) const = 0;

    /// The record whose `id`/`Id`/`ID` matches (numbers and numeric texts compare as numbers);
    /// an empty object when none.
    Value getInfoById(std::string_view path, const Value& id) const;
    /// The same search on a named field.
    Value getInfoByIn(std::string_view path, std::string_view field, const Value& value) const;
};

/// Tables held in memory: loaded from files under a resource root, or set by a test.
class JsonTables final : public BoardTables {
public:
    /// Reads each path under root; a missing or malformed file logs one error and is skipped.
    static JsonTables loadFrom(const std::string& root);

    /// The list is the table's records (the content under its root key).
    void set(const std::string& path, Value list);

    const Value* getAllData(std::string_view path) const override;
    const Value* getInfoByIndex(std::string_view path, const Value& key) const override;

private:
    std::map<std::string, Value, std::less<>> m_lists;
    std::map<std::string, std::map<Value, size_t>, std::less<>> m_index;
};

/// The game's loaded tables (the shell's `cfg`) as the board reads them. A template over the
/// table module so the board builds and tests without the shell; the battle scene instantiates
/// it with the shell's tables.
template <class Tables> class TablesAdapter final : public BoardTables {
public:
    explicit TablesAdapter(const Tables& tables) : m_tables(tables) {}
    const Value* getAllData(std::string_view path) const override { return m_tables.getAllData(path); }
    const Value* getInfoByIndex(std::string_view path, const Value& key) const override
    {
        return m_tables.getInfoByIndex(path, key);
    }

private:
    const Tables& m_tables;
};

} // namespace board
