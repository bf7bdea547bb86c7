#pragma once
// The portals, keyed by the cell of their entry: drop portals and side portals.
// Held by the level state; the mechanic's functions there change it.
#include <map>
#include <string>

namespace board {

struct Portal {
    bool isDrop = true;
    int x = 0, y = 0;   ///< exit
    int ix = 0, iy = 0; ///< entry
    int dis = 0;        ///< side portals: elmeChange left or right
};

struct PortalState {
    std::map<std::string, Portal> portalList;
};

} // namespace board
