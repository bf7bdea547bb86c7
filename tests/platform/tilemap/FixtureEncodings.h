#pragma once
// The two-tileset fixture maps, one file per tile encoding: the tests' own (tests/data/tmx) and
// the shared one (skipped when absent). Each map's expected.json says what a reader must find;
// the few facts it does not hold are listed here per map.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "tests/support/Fixtures.h"

namespace platform::test {

inline constexpr const char* kFixtureEncodings[] = {"two-tilesets-csv.tmx", "two-tilesets-base64.tmx",
    "two-tilesets-base64-zlib.tmx", "two-tilesets-base64-gzip.tmx"};

struct FixtureMapFacts {
    lumbrook::test::FixtureRoot root;
    /// The external tileset's image, as the reader resolves it from the resource root.
    const char* externalImage;
    int externalColumns;
    /// A tile of "object" whose file GID carries the horizontal flip bit, and its GID.
    int flippedColumn;
    int flippedRow;
    unsigned flippedGid;
};

inline const FixtureMapFacts kFixtureMaps[] = {
    {lumbrook::test::ownFixtures(), "tmx/ice.png", 2, 2, 1, 6},
    {lumbrook::test::sharedFixtures(), "tmx/cover.png", 4, 0, 2, 2},
};

using FixtureParam = std::tuple<FixtureMapFacts, const char*>;

/// ("own", "two-tilesets-base64-zlib.tmx") runs as "own_twotilesetsbase64zlib".
inline std::string fixtureEncodingName(const ::testing::TestParamInfo<FixtureParam>& info)
{
    std::string name = std::get<1>(info.param);
    name = name.substr(0, name.find('.'));
    std::erase(name, '-');
    return std::string(std::get<0>(info.param).root.name) + "_" + name;
}

inline auto allFixtureMaps()
{
    return ::testing::Combine(::testing::ValuesIn(kFixtureMaps), ::testing::ValuesIn(kFixtureEncodings));
}

/// A file under a fixture root; empty when it cannot be read.
inline std::optional<std::string> readFixtureFile(const std::string& root, const std::string& path)
{
    std::ifstream in(root + "/" + path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace platform::test
