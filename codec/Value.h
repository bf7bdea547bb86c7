#pragma once
// The dynamic value of the game and of the server: design records, wire bodies, stored values.
#include <nlohmann/json.hpp>

#include "codec/ValueFwd.h"
