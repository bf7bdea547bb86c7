#pragma once
// Armature files by game path, read once and shared by every Armature made from them. A file's
// sheet is loaded into the frame cache with the file and released with the cache's reset.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/armature/ArmatureData.h"

namespace platform::detail {

class ArmatureCache {
public:
    static ArmatureCache& getInstance();

    /// Null and one log line when the file is missing or malformed; a failure is remembered,
    /// so it is logged once.
    std::shared_ptr<const ArmatureFile> load(const std::string& path);
    void reset();

private:
    std::map<std::string, std::shared_ptr<const ArmatureFile>> m_files;
    /// One reference each, taken when the file was read.
    std::vector<std::string> m_heldSheets;
};

} // namespace platform::detail
