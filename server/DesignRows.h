#pragma once
// Reading the design tables' rows on the server: a table's list, whole numbers written as
// numbers or numeric texts, and the award form ("id_count|id_count").
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codec/Value.h"

namespace server::rows {

/// The list under root of resDir/config/file; nothing (logged) when missing or of another shape.
std::optional<game::codec::Value> readTable(const std::filesystem::path& resDir, const char* file, const char* root);
/// A whole number written as a number or a numeric text.
std::optional<std::int64_t> whole(const game::codec::Value& v);
/// A whole-number field of an object.
std::optional<std::int64_t> field(const game::codec::Value& row, const char* key);
/// "id_count" with a count of 0 or more.
std::optional<std::pair<std::int64_t, std::int64_t>> idCount(const game::codec::Value& v);
std::vector<std::string> split(const std::string& s, char sep);
/// Every well-formed "id_count" entry of an award text; others are skipped.
std::vector<std::pair<std::int64_t, std::int64_t>> award(const game::codec::Value& text);
/// The number of characters of valid UTF-8 text; nothing for invalid text (overlong forms,
/// surrogates and values above U+10FFFF included) and, unless allowed, for control characters.
std::optional<std::size_t> utf8Length(const std::string& s, bool allowControls);
/// A text field of an object with 1..limit characters of valid UTF-8; nothing otherwise.
std::optional<std::string> boundedText(const game::codec::Value& body, const char* key, std::size_t limit);

} // namespace server::rows
