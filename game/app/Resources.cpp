/*
 * Puts each candidate folder through the same checks and returns either its path or a line saying
 * why none passed, never both. findGameResources gathers the inputs from the process;
 * findResources decides from its arguments and the file system.
 */
#include "game/app/Resources.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace game::run {

namespace fs = std::filesystem;

namespace {

/// What keeps `dir` from being the resource folder; empty when it is one.
std::string unusable(const fs::path& dir)
{
    // With an error code the checks do not throw: a path that cannot be examined counts as
    // missing.
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return "is missing";
    // A folder needs the execute permission too, or the files inside cannot be opened.
    if (::access(dir.c_str(), R_OK | X_OK) != 0)
        return "is not readable";
    if (!fs::is_directory(dir / "config", ec))
        return "holds no config/ folder";
    return {};
}

fs::path executableDir()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

} // namespace

ResourceSearch findResources(const std::string& fromVariable, const std::vector<fs::path>& candidates)
{
    if (!fromVariable.empty()) {
        if (auto why = unusable(fromVariable); !why.empty())
            return {{}, "the resource folder " + fromVariable + " (from LUMBROOK_RES_DIR) " + why};
        return {fromVariable, {}};
    }
    std::string tried;
    for (const fs::path& dir : candidates) {
        if (dir.empty())
            continue;
        const auto why = unusable(dir);
        if (why.empty())
            return {dir, {}};
        // Two failures read "/a/res is missing, /b/res is not readable".
        tried += (tried.empty() ? "" : ", ") + dir.string() + " " + why;
    }
    return {{}, "no resource folder found (" + tried + "); set LUMBROOK_RES_DIR to the game's res/ folder"};
}

ResourceSearch findGameResources()
{
    const char* variable = std::getenv("LUMBROOK_RES_DIR");
    const fs::path beside = executableDir();
    // An unknown executable folder stays empty and is skipped; joined with "res" it would mean res
    // in the working directory.
    return findResources(variable ? variable : "", {beside.empty() ? fs::path() : beside / "res", LUMBROOK_RES_DIR});
}

} // namespace game::run
