#pragma once
// UTF-8 helpers for texts that count characters, not bytes: letter colours, length limits,
// wrapping. A byte that does not start a well-formed sequence counts as one character of its
// own, so broken outside text never stalls a loop or reads past the end.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

/// Byte length of the character that starts at text[pos] (1 for a malformed byte).
std::size_t utf8CharLength(std::string_view text, std::size_t pos);

/// Number of characters in text.
std::size_t utf8Length(std::string_view text);

/// The characters of text, each as its own byte range, in order.
std::vector<std::string_view> utf8Chars(std::string_view text);

/// The first count characters of text (all of it when it has fewer).
std::string_view utf8Prefix(std::string_view text, std::size_t count);

/// Code point of the character at text[pos]; U+FFFD for a malformed byte.
char32_t utf8Decode(std::string_view text, std::size_t pos);

} // namespace platform::ui
