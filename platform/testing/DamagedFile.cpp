/*
 * Ruins a file on disk in the chosen way, for tests of how its readers cope. Cutting it short or
 * emptying it needs an existing file and throws otherwise; the other kinds replace whatever is
 * there.
 */
#include "platform/testing/DamagedFile.h"

#include <fstream>
#include <random>

namespace platform::testing {

namespace fs = std::filesystem;

void damageFile(const fs::path& file, Damage damage)
{
    switch (damage) {
    case Damage::RandomBytes: {
        fs::remove(file);
        // The fixed seed gives the same bytes on each run.
        std::mt19937 bytes(7);
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 8192; ++i)
            out.put(static_cast<char>(bytes()));
        break;
    }
    case Damage::Truncated:
        fs::resize_file(file, fs::file_size(file) / 2);
        break;
    case Damage::Empty:
        fs::resize_file(file, 0);
        break;
    case Damage::Directory:
        fs::remove(file);
        fs::create_directory(file);
        break;
    case Damage::Symlink:
        fs::remove(file);
        fs::create_symlink(file.parent_path() / "gone" / file.filename(), file);
        break;
    }
}

} // namespace platform::testing
