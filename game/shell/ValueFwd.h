#pragma once
// The game's dynamic value by name only (nlohmann's forward header), for headers that pass it by
// reference and hold none: the full JSON header stays out of the files that include them.
// Value.h is the whole type, with the shell's number helpers.
#include <nlohmann/json_fwd.hpp>

namespace game {

using Value = nlohmann::json;

} // namespace game
