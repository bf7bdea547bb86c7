#pragma once
// The two lists players are ranked on: the last stage passed, and a resource (the coins).
// Kept in memory as order-statistic trees over (value, player id), best first and ties by id,
// so the top rows and one player's place cost O(log n) rather than a scan and sort of every
// player. Temporary SQLite triggers mark each player whose row a statement touched, whoever
// wrote it; those players are read again before the next answer, so a change committed or
// rolled back shows as it stands in the database (what was read inside a transaction that
// rolls back is read again). One Rankings per database connection: it takes the connection's
// commit and rollback hooks.
#include <cstdint>
#include <memory>
#include <vector>

#include "server/Database.h"

namespace server {

class Rankings {
public:
    enum class Board { Stage, Resource };

    /// resourceItem: the resource the second board counts.
    Rankings(Database& db, std::int64_t resourceItem);
    ~Rankings();
    Rankings(const Rankings&) = delete;
    Rankings& operator=(const Rankings&) = delete;

    struct Entry {
        std::int64_t playerId;
        std::int64_t value;
    };
    /// The best n, best first. Reads the database (marked players, or all on first use), so
    /// call it inside the request's transaction; a failure throws DbError.
    std::vector<Entry> top(Board board, std::size_t n);
    /// A player's place from 1; 0 when the player is not on the board.
    std::int64_t place(Board board, std::int64_t player);

    struct Detail;

private:
    void refresh();

    Database& m_db;
    std::int64_t m_item;
    std::unique_ptr<Detail> m_detail;
};

} // namespace server
