#pragma once
// The ways a stored file is found damaged on a device, for tests of the stores that must survive
// them: its bytes replaced, cut short, emptied, a directory or a dangling link in its place.
#include <filesystem>

namespace platform::testing {

enum class Damage { RandomBytes, Truncated, Empty, Directory, Symlink };

/// Damages an existing file in place. Truncated keeps the first half, so an SQLite file keeps its
/// header page and loses the pages of its tables.
void damageFile(const std::filesystem::path& file, Damage damage);

} // namespace platform::testing
