#pragma once
// Spawn and refill: the spawn points keyed by their cell, the counts of their own tables, and the
// stage's drop table with its cumulative chances. The draw picks a config id from a spawn point's
// own table or the stage's; a point's own drops are counted once the move settles. Held by the
// level state, which makes the drawn elements; a value, copied with the board.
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

class SpawnState {
public:
    /// The stage row's drop table: element ids and their rates.
    void setDropTable(std::vector<int> elems, std::vector<double> rates);
    const std::vector<int>& getFallCube() const { return fallCube; }
    const std::vector<double>& getFallProb() const { return fallProb; }
    /// The cumulative chances of the stage's table, made from the drop table.
    void setChance(std::vector<ChanceEntry> chance) { _chance_nor = std::move(chance); }
    const std::vector<ChanceEntry>& getChanceNor() const { return _chance_nor; }
    /// A spawn point of the map, keyed by its cell.
    void addPoint(SpawnPoint sp);
    std::map<std::string, SpawnPoint>& getUpdateDownPos() { return updateDownPos; }
    const std::map<std::string, SpawnPoint>& getUpdateDownPos() const { return updateDownPos; }
    bool isSpawnPoint(int x, int y) const;

    /// The config id of the stage's table for the draw r (0-100): its first entry whose
    /// cumulative chance reaches r; absent when none does.
    std::optional<int> drawStageTable(int r) const;
    /// The config id a refill at `sp` drops for the draw r (0-100): the point's own table first
    /// (noted as its own drop), then the stage's, another than avoidId; absent when neither gives one.
    std::optional<int> draw(const SpawnPoint& sp, std::optional<int> avoidId, int r);
    /// The points that dropped from their own tables since the last count: each spends one of
    /// its count; a spent point falls back to the stage's table or, marked notDown, goes.
    void checkSpDownNum();
    bool hasOwnDrops() const { return !_isHaveSpDown.empty(); }
    /// The base colours (301001-301006) any table can drop, each mapped to 1.
    std::map<int, int> getAllDownBaseElem() const;

private:
    std::map<std::string, SpawnPoint> updateDownPos;
    std::map<std::string, int> _isHaveSpDown;
    std::vector<int> fallCube;
    std::vector<double> fallProb;
    std::vector<ChanceEntry> _chance_nor;
};

} // namespace board
