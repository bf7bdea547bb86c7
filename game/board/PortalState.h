#pragma once
// The portals, keyed by the cell of their entry: drop portals (what falls into the entry comes
// out of the exit) and side portals (a belt or a fall running left or right into the entry).
// Held by the level state, whose portal queries forward here; a value, copied with the board.
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace board {

struct Portal {
    bool isDrop = true;
    int x = 0, y = 0;   ///< exit
    int ix = 0, iy = 0; ///< entry
    int dis = 0;        ///< side portals: elmeChange left or right
};

class PortalState {
public:
    /// A portal of the map, keyed by its entry; a second one at the same entry replaces it.
    void addPortal(const Portal& p);
    const std::map<std::string, Portal>& getPortalList() const { return portalList; }
    bool empty() const { return portalList.empty(); }

    /// The portal whose entry is (x, y), nullptr when none.
    const Portal* entryAt(int x, int y) const;
    /// A portal whose exit is (x, y) (drop portals only unless anyKind), nullptr when none.
    const Portal* exitAt(int x, int y, bool anyKind) const;

private:
    std::map<std::string, Portal> portalList;
};

} // namespace board
