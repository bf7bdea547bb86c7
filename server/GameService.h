#pragma once
// Answers one request with its reply envelope {retStatus, retResult, retMsg}. Each request runs
// in one transaction: its changes are stored together or not at all. Every message but the
// heartbeat and the three logins needs a logged-in session and acts on that player only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "codec/Value.h"

#include "server/Accounts.h"
#include "server/EventsService.h"
#include "server/PlayerStore.h"
#include "server/ProgressionService.h"
#include "server/RankService.h"
#include "server/ShopService.h"
#include "server/SocialVerifier.h"
#include "server/StageLoopService.h"
#include "server/StartTables.h"
#include "server/TurntableService.h"
#include "server/WorldBossService.h"

namespace server {

using Value = game::codec::Value;

/// Who is on the other end of a connection.
struct Session {
    std::optional<std::int64_t> playerId;
    /// The game process's own token from its login (piRun), empty when it sent none. A
    /// re-login after a reconnection carries the same one; a restarted game a new one.
    std::string run;
};

struct ServiceConfig {
    std::filesystem::path resDir; ///< design tables root (holds config/), for handlers that read them
    StartTables start = builtInStartTables();
    std::optional<GuestKey> guestKey; ///< empty: a fresh key, good for this process only
    std::shared_ptr<SocialVerifier> verifier; ///< null: social login refused
    std::function<std::int64_t()> now;        ///< unix seconds; null: the system clock
    StageLoopService::Pick cardPick;          ///< the card choice's draws; null: random
};

class GameService {
public:
    /// Every service reads and writes through store, which outlives this.
    GameService(PlayerStore& store, ServiceConfig config);
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    /// The reply body for message id. Never throws: a store failure rolls back and answers
    /// retStatus 0.
    Value handle(Session& session, int id, const std::optional<Value>& body);

    /// As handle(), for a state-changing request of a logged-in player. Its reply is kept in
    /// the transaction of its change, under the player's run and the sequence number, so a
    /// repeat of the same request (same message and body hash) within kReplyLifetime is
    /// answered with the first reply and not applied again, even after a restart.
    Value handleOnce(Session& session, int id, int sequence, const std::vector<std::uint8_t>& bodyHash,
        const std::optional<Value>& body);
    /// Seconds a kept reply answers a resend.
    static constexpr std::int64_t kReplyLifetime = 600;
    /// Drops kept replies past their lifetime; run now and then.
    void sweepReplies();

    /// A guest login whose row predates keyed checks (Argon2): slow to check, so the server runs
    /// verify() off its loop and then finishLegacyLogin() on it.
    struct LegacyLogin {
        std::int64_t playerId;
        std::string hash;
        std::string text;
        [[nodiscard]] bool verify() const { return verifyPassword(hash, text); }
    };
    /// The legacy row a 120 body names; nothing when it names a current row or none at all.
    std::optional<LegacyLogin> legacyLogin(const std::optional<Value>& body);
    /// Ends a legacy login: on success the row gets keyed hashes and the session its player.
    Value finishLegacyLogin(Session& session, const LegacyLogin& login, bool verified, const std::optional<Value>& body);

    /// Messages served without a login.
    static bool isOpen(int id) { return id == 101 || id == 120 || id == 121 || id == 122; }
    /// Messages that change nothing, so a repeat is simply answered afresh. Logins count as
    /// such too: logging in twice is harmless.
    static bool isReadOnly(int id);

    /// The player's best world-boss damage against the open boss (for tests).
    std::int64_t bestBossDamage(std::int64_t player) { return m_worldBoss.bestDamage(player); }

private:
    Value dispatch(Session& session, int id, const std::optional<Value>& body);
    Value login(Session& session, const std::optional<Value>& body);
    Value registerGuest();
    Value socialLogin(Session& session, const std::optional<Value>& body);
    Value playerInfo(std::int64_t player);
    Value playerRes(std::int64_t player);
    Value powerTime(std::int64_t player);
    Value updateNickname(std::int64_t player, const std::optional<Value>& body);
    Value stageInfo(std::int64_t player);
    Value bag(std::int64_t player);
    Value heroes(std::int64_t player);
    Value cardTrigger(std::int64_t player);
    Value guide(std::int64_t player);
    Value upGuide(std::int64_t player, const std::optional<Value>& body);

    std::int64_t now() const;
    std::int64_t today() const { return now() / 86400; }

    /// work() in one transaction: committed when it returns, rolled back (and answered
    /// retStatus 0) when it throws.
    Value inTransaction(int id, const std::function<Value()>& work);
    Value loggedIn(Session& session, std::int64_t player, const std::optional<Value>& body);

    PlayerStore& m_store;
    ServiceConfig m_config;
    GuestKey m_guestKey;
    ProgressionService m_progression; // stage reports, items and heroes
    EventsService m_events;           // sign-in, mail, tasks, videos
    StageLoopService m_stageLoop;     // losses, continues, the share reward, the card choice
    RankService m_ranks;              // rankings and worship
    TurntableService m_turntable;     // the prize turntable
    WorldBossService m_worldBoss;     // attempts, damage and its ranking
    ShopService m_shop;               // purchases, the power refill, feedback and the avatar
};

} // namespace server
