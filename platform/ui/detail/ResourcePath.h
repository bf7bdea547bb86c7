#pragma once
// How the widget module reaches shipped files: a resource path to a file, and a file's text.
#include <optional>
#include <string>
#include <string_view>

namespace platform::ui::detail {

/// Absolute file for a resource path ("lyt/common/mask.lyt"); empty for a path that is absolute
/// or leaves the resource root.
std::string resourceFile(std::string_view path);

/// Text of a resource file; nullopt (logged by the caller) when missing or unreadable.
std::optional<std::string> readResourceText(std::string_view path);

} // namespace platform::ui::detail
