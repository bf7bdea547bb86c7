#pragma once
// Where the game's res/ folder is: the folder LUMBROOK_RES_DIR names, else res/ beside the
// executable, else the checkout's res/ the build was made from. A folder named by the variable
// is the only one tried, so a mistyped setting is reported rather than passed over.
#include <filesystem>
#include <string>
#include <vector>

namespace game::run {

struct ResourceSearch {
    /// The chosen folder; empty when none is usable.
    std::filesystem::path root;
    /// One line naming the folders tried and the variable that sets them, when none is usable.
    std::string problem;
};

/// `fromVariable` is LUMBROOK_RES_DIR's value (empty when unset); `candidates` are tried in order.
ResourceSearch findResources(const std::string& fromVariable, const std::vector<std::filesystem::path>& candidates);

/// findResources with the environment, the executable's folder and the built-in path.
ResourceSearch findGameResources();

} // namespace game::run
