#pragma once
// Reads our armature JSON into ArmatureFile. Pure: no files. A malformed file is refused whole,
// with one reason; nothing throws out of here.
#include <optional>
#include <string>
#include <string_view>

#include "platform/armature/ArmatureData.h"

namespace platform::detail {

struct ArmatureParseResult {
    std::optional<ArmatureFile> file;
    std::string error;
};

ArmatureParseResult parseArmatureFile(std::string_view text, std::string_view path);

} // namespace platform::detail
