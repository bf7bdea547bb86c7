#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace platform::detail {

/// Removes the entries flagged `dead`, keeping the order of the rest. They are moved out before
/// they are destroyed: a callback's captures may reach back into the owner from their destructors.
template <class Entry>
void dropDead(std::vector<std::unique_ptr<Entry>>& entries)
{
    std::vector<std::unique_ptr<Entry>> dead;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->dead) {
            dead.push_back(std::move(entries[i]));
        } else {
            entries[kept++] = std::move(entries[i]);
        }
    }
    entries.resize(kept);
}

} // namespace platform::detail
