/*
 * Declares the player store that the services reach through PlayerStore, backed by one owned
 * database connection and one owned set of rankings. An instance comes either from open, which
 * reports failure through a null pointer and a reason, or from the constructor, which is handed a
 * connection. The transaction hooks are protected here, so code holding a SqliteStore cannot call
 * them on it directly.
 */
#pragma once
// The store in one SQLite file (see Database.h): every read and write as SQL with bound
// values, the rankings kept in memory beside it (see Rankings.h). One per connection.
#include <memory>
#include <string>

#include "server/Database.h"
#include "server/PlayerStore.h"

namespace server {

class Rankings;

class SqliteStore final : public PlayerStore {
public:
    /// Opens (creating and migrating) the database at path; null with a reason on failure.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string* error);
    // Takes ownership of the connection. It must not be null, because database() dereferences it
    // without a check.
    explicit SqliteStore(std::unique_ptr<Database> db);
    // Declared here and defined elsewhere because Rankings is only forward-declared: destroying
    // the unique_ptr to it needs the complete type.
    ~SqliteStore() override;

    /// The connection, for what only SQLite has (checkpoints, checks of the file).
    [[nodiscard]] Database& database() { return *m_db; }

    std::int64_t createGuest(const std::vector<std::uint8_t>& accountKey, const std::string& passwordHash,
        const StartTables& start, std::int64_t now) override;
    std::optional<std::pair<std::int64_t, std::string>> findGuest(const std::vector<std::uint8_t>& accountKey) override;
    void rehashGuest(std::int64_t player, const std::vector<std::uint8_t>& accountKey, const std::string& check) override;
    std::int64_t findOrCreateSocial(const std::string& socialId, const StartTables& start, std::int64_t now) override;

    std::optional<Profile> profile(std::int64_t player) override;
    void setHead(std::int64_t player, std::int64_t head) override;
    void setName(std::int64_t player, const std::string& name) override;

    std::vector<std::pair<std::int64_t, std::int64_t>> resources(std::int64_t player) override;
    std::int64_t resource(std::int64_t player, std::int64_t item) override;
    void setResource(std::int64_t player, std::int64_t item, std::int64_t value) override;

    std::vector<BagStack> bag(std::int64_t player) override;
    std::int64_t bagCount(std::int64_t player, std::int64_t item) override;
    void bagAdd(std::int64_t player, std::int64_t item, std::int64_t n) override;
    void bagAddTimed(std::int64_t player, std::int64_t item) override;
    std::int64_t bagTake(std::int64_t player, std::int64_t item, std::int64_t n) override;

    StageState stage(std::int64_t player) override;
    void setStage(std::int64_t player, const StageState& state) override;

    // The services in this program read the whole value, change their copy and write it back with
    // setFeature, so two writers of one name would overwrite each other's fields.
    game::codec::Value feature(std::int64_t player, const char* name) override;
    void setFeature(std::int64_t player, const char* name, const game::codec::Value& state) override;

    std::int64_t bossDamage(std::int64_t window, std::int64_t player) override;
    void setBossDamage(std::int64_t window, std::int64_t player, std::int64_t best) override;

    // A default argument is chosen by the static type at the call, not by the override that runs,
    // so the window default here and in place must match the one in PlayerStore.
    std::vector<RankEntry> top(RankBoard board, std::size_t n, std::int64_t window = 0) override;
    std::int64_t place(RankBoard board, std::int64_t player, std::int64_t window = 0) override;

    std::optional<std::vector<std::uint8_t>> keptReply(std::int64_t player, const std::string& run, int sequence,
        int message, const std::vector<std::uint8_t>& bodyHash, std::int64_t notBefore) override;
    void keepReply(std::int64_t player, const std::string& run, int sequence, int message,
        const std::vector<std::uint8_t>& bodyHash, const std::vector<std::uint8_t>& reply, std::int64_t now) override;
    void forgetRepliesBefore(std::int64_t t) override;

protected:
    void begin() override;
    void commit() override;
    void rollback() override;

private:
    // The parameters cover both ways an account is made: key and hash as createGuest receives
    // them, socialId as findOrCreateSocial does. They are pointers so that one can be absent.
    std::int64_t insertPlayer(int kind, const std::vector<std::uint8_t>* key, const std::string* hash,
        const std::string* socialId, const StartTables& start, std::int64_t now);
    std::int64_t nextStack(std::int64_t player);

    // Declared before m_rankings, so it is destroyed after it: the connection is still there while
    // the rankings go away.
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Rankings> m_rankings;
};

} // namespace server
