#pragma once
// What a new player starts with and what the server hands out, read once at start from the
// design tables under <res>/config. A table that is missing or broken is logged once and
// replaced by a small built-in default, so the server still answers.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace server {

inline constexpr std::int64_t kPowerItem = 101006;
inline constexpr std::int64_t kMaxPower = 30;
/// Seconds per regenerated point of power while below kMaxPower.
inline constexpr std::int64_t kPowerPeriod = 300;

struct CarnivalTask {
    std::int64_t id;
    int day; ///< 1..7: the carnival day from which the task is listed
};

struct StartTables {
    /// Resource item id and amount, power not included (a new player always has kMaxPower).
    std::vector<std::pair<std::int64_t, std::int64_t>> resources;
    std::int64_t head = 1;
    std::vector<std::int64_t> dailyTasks;
    std::vector<CarnivalTask> carnivalTasks;
    std::vector<std::int64_t> turntablePrizes; ///< Probability ids
    std::int64_t guideStart = 1;               ///< progress value of the first tutorial step
    std::set<std::int64_t> guideSteps;         ///< every progress value of the script (typeID, NextTypeID)
    std::set<std::string> guideRecords;        ///< the record names of the feature tutorials
};

/// Reads GameResources, HeadConfig, TaskConfig, Probability and NewcomerGuideConfig.
[[nodiscard]] StartTables loadStartTables(const std::filesystem::path& resDir);

/// The built-in defaults alone.
[[nodiscard]] StartTables builtInStartTables();

} // namespace server
