#pragma once
// The shared two-tileset fixture map, one file per tile encoding, and a test name for each.
#include <gtest/gtest.h>

#include <string>

namespace platform::test {

inline constexpr const char* kFixtureEncodings[] = {"two-tilesets-csv.tmx", "two-tilesets-base64.tmx",
    "two-tilesets-base64-zlib.tmx", "two-tilesets-base64-gzip.tmx"};

/// "two-tilesets-base64-zlib.tmx" runs as "twotilesetsbase64zlib".
inline std::string fixtureEncodingName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    name = name.substr(0, name.find('.'));
    std::erase(name, '-');
    return name;
}

} // namespace platform::test
