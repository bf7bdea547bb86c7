#pragma once
// The game's dynamic value by name only, for headers that pass it by reference and hold none: the
// full JSON header stays out of the files that include them. Value.h is the whole type, with the
// shell's number helpers.
#include "codec/ValueFwd.h"

namespace game {

using Value = codec::Value;

} // namespace game
