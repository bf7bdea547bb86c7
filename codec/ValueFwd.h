#pragma once
// The dynamic value by name, for headers that pass it by reference and hold none: the JSON
// library's full header stays out of the files that include them. codec/Value.h is the whole type,
// and the one header to include where a Value is made or freed: it also holds how Value frees
// its containers, which the library's header alone does not.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "codec/SortedMap.h"
#include "codec/ValueAllocator.h"

namespace game::codec {

/// JSON value whose objects are SortedMap (members in key order, as a tree map keeps them) and
/// whose nodes come from ValueAllocator.
using Value = nlohmann::basic_json<SortedMap, std::vector, std::string, bool, std::int64_t, std::uint64_t, double,
                                   ValueAllocator>;

} // namespace game::codec
