#pragma once
// Spawn and refill: the spawn points keyed by their cell, the counts of their own tables, and the
// stage's drop table with its cumulative chances.
// Held by the level state; the mechanic's functions there change it.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace board {

struct ChanceEntry {
    int elem = 0;
    double chan = 0;
};

struct SpawnPoint {
    int x = 0, y = 0;
    std::optional<std::vector<int>> spElem;
    std::vector<double> spRate;
    std::optional<int> spNum;
    std::vector<ChanceEntry> chance;
    bool notDown = false;
};

struct SpawnState {
    std::map<std::string, SpawnPoint> updateDownPos;
    std::map<std::string, int> _isHaveSpDown;
    std::vector<int> fallCube;
    std::vector<double> fallProb;
    std::vector<ChanceEntry> _chance_nor;
};

} // namespace board
