#pragma once
// The lists players are ranked on: the last stage passed, a resource (the coins), and the
// damage of one world-boss window (the last one asked for). Kept in memory as order-statistic
// trees over (value, player id), best first and ties by id, so the top rows and one player's
// place cost O(log n) rather than a scan and sort, or a count, of every player. Temporary SQLite triggers mark each player whose row a statement touched, whoever
// wrote it; those players are read again before the next answer, so a change committed or
// rolled back shows as it stands in the database (what was read inside a transaction that
// rolls back is read again). One Rankings per database connection: it takes the connection's
// commit and rollback hooks.
#include <cstdint>
#include <memory>
#include <vector>

#include "server/Database.h"
#include "server/PlayerStore.h"

namespace server {

class Rankings {
public:
    /// resourceItem: the resource the second board counts.
    Rankings(Database& db, std::int64_t resourceItem);
    ~Rankings();
    Rankings(const Rankings&) = delete;
    Rankings& operator=(const Rankings&) = delete;

    /// The best n, best first (RankBoard::Coins counts resourceItem; window is the boss's).
    /// Reads the database (marked players, or all on first use or a new window), so call it
    /// inside the request's transaction; a failure throws DbError.
    std::vector<RankEntry> top(RankBoard board, std::size_t n, std::int64_t window = 0);
    /// A player's place from 1; 0 when the player is not on the board.
    std::int64_t place(RankBoard board, std::int64_t player, std::int64_t window = 0);

    struct Detail;

private:
    void refresh();
    void refreshBoss(std::int64_t window);

    Database& m_db;
    std::int64_t m_item;
    std::unique_ptr<Detail> m_detail;
};

} // namespace server
