/*
 * Builds the start values by taking the built-in defaults and replacing them table by table. The
 * tables are independent: one that cannot be read leaves its own fields at the default and does
 * not stop the others. Rows are read leniently, with numbers accepted as text and the id key in
 * several spellings, and rows lacking what is needed are skipped.
 */
#include "server/StartTables.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "codec/Value.h"

#include "server/ServerLog.h"
#include "server/WireNumber.h"

namespace server {
namespace {

using Value = game::codec::Value;

// Rows of a design table: the list under its root key, or nothing (logged) when the file is
// missing or not of that shape.
std::optional<Value> readRows(const std::filesystem::path& resDir, const char* file, const char* root)
{
    const auto path = resDir / "config" / file;
    std::ifstream in(path);
    if (!in) {
        logWarn(std::string("design table missing, using the built-in default: ") + path.string());
        return std::nullopt;
    }
    // Parsing with exceptions off turns malformed JSON into a discarded value, which the next test
    // catches together with a wrong shape.
    Value doc = Value::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains(root) || !doc[root].is_array()) {
        logWarn(std::string("design table unreadable (no list ") + root + "), using the built-in default: " + path.string());
        return std::nullopt;
    }
    return std::move(doc[root]);
}

// A number field that may be written as a number or a numeric text.
std::optional<std::int64_t> number(const Value& row, const char* key)
{
    if (!row.is_object())
        return std::nullopt;
    const auto it = row.find(key);
    if (it == row.end())
        return std::nullopt;
    return wholeNumber(*it);
}

// The first spelling that holds a number wins; a key that is present but not numeric falls through
// to the next one.
std::optional<std::int64_t> rowId(const Value& row)
{
    for (const char* key : {"Id", "id", "ID"})
        if (auto n = number(row, key))
            return n;
    return std::nullopt;
}

} // namespace

// Daily and carnival tasks have no default, so both lists stay empty when TaskConfig cannot be
// read.
StartTables builtInStartTables()
{
    StartTables t;
    t.resources = {{101001, 50}, {101002, 1000}};
    t.head = 1;
    t.turntablePrizes = {1, 2, 3, 4, 5, 6, 7, 8};
    t.guideStart = 1;
    t.guideSteps = {1};
    t.guideRecords = {"change_card", "stage_use_item"};
    return t;
}

StartTables loadStartTables(const std::filesystem::path& resDir)
{
    StartTables t = builtInStartTables();

    if (auto rows = readRows(resDir, "GameResources.json", "ListGameResourcesModel")) {
        // The defaults go as soon as the table is readable, even if no row then qualifies. Power
        // is skipped because it is not part of this list, and so are items with an initial amount
        // of 0 or less.
        t.resources.clear();
        for (const Value& row : *rows) {
            const auto id = rowId(row);
            const auto amount = number(row, "InitNum");
            if (id && amount && *amount > 0 && *id != kPowerItem)
                t.resources.emplace_back(*id, *amount);
        }
    }
    // Only the first row matters: its id is the head of a new player.
    if (auto rows = readRows(resDir, "HeadConfig.json", "ListHeadConfigModel"); rows && !rows->empty())
        t.head = rowId(rows->front()).value_or(t.head);

    if (auto rows = readRows(resDir, "TaskConfig.json", "ListTaskConfigModel")) {
        for (const Value& row : *rows) {
            const auto id = rowId(row);
            if (!id)
                continue;
            // Rows without Carnival 1 are daily tasks. The day is clamped to 1..7 before it is
            // narrowed to int: a missing Day gives 1, 0 gives 1 and 9 gives 7.
            if (number(row, "Carnival").value_or(0) == 1)
                t.carnivalTasks.push_back({*id, static_cast<int>(std::clamp<std::int64_t>(number(row, "Day").value_or(1), 1, 7))});
            else
                t.dailyTasks.push_back(*id);
        }
    }
    if (auto rows = readRows(resDir, "Probability.json", "ListProbabilityModel")) {
        std::vector<std::int64_t> ids;
        for (const Value& row : *rows)
            if (auto id = rowId(row))
                ids.push_back(*id);
        // Unlike the resources, the default prizes remain when no row has an id, so the list is
        // not emptied here.
        if (!ids.empty())
            t.turntablePrizes = std::move(ids);
    }
    if (auto rows = readRows(resDir, "NewcomerGuideConfig.json", "ListNewcomerGuideConfigModel"); rows && !rows->empty()) {
        t.guideStart = number(rows->front(), "typeID").value_or(t.guideStart);
        // The set is started afresh from the first step. Rows with typeID 1, NextTypeID 2 and
        // typeID 2, NextTypeID 3 then give {1, 2, 3}.
        t.guideSteps = {t.guideStart};
        t.guideRecords.clear();
        for (const Value& row : *rows) {
            for (const char* key : {"typeID", "NextTypeID"})
                if (const auto n = number(row, key))
                    t.guideSteps.insert(*n);
            // Despite its name the field is read as text, a record name, and not as a flag; an
            // empty one means no record.
            if (const auto it = row.find("IsRecord"); it != row.end() && it->is_string() && !it->get<std::string>().empty())
                t.guideRecords.insert(it->get<std::string>());
        }
    }
    return t;
}

} // namespace server
