/*
 * Turns one decoded client message into one reply for a player's session, running the work inside
 * a store transaction. A request enters through handle, or through handleOnce, which also
 * remembers the answer so that a resend does not repeat the effects. Both lead to dispatch, which
 * answers logins, profile, bag, hero and tutorial messages here and passes other ids to the stage,
 * event, rank, boss, turntable, shop and progression services. A login must come first: it puts
 * the player id and run into the session, and later messages take the player from there, not from
 * the body. The services share one store and read time through now().
 */
#include "server/GameService.h"

#include <algorithm>
#include <ctime>
#include <string>

#include <sodium.h>

#include "codec/MsgPack.h"
#include "server/DesignRows.h"
#include "server/Replies.h"
#include "server/ServerLog.h"
#include "server/WireNumber.h"

namespace server {
namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kCarnivalDays = 7;
constexpr std::size_t kMaxNameChars = 16;

// Valid UTF-8 of 1..kMaxNameChars characters, none of them a control character.
bool isAcceptableName(const std::string& s)
{
    // The limit counts characters, not bytes: 16 three-byte characters (48 bytes) pass and 17
    // ASCII letters do not. Text for which no length comes back is refused too.
    const auto chars = rows::utf8Length(s, false);
    return chars && *chars >= 1 && *chars <= kMaxNameChars;
}

// Gives a pointer into the body, valid only as long as the body lives. Null stands for no body, a
// body that is not an object, or a missing key; a key present with a null value still gives a
// pointer, so callers check the type themselves.
const Value* field(const std::optional<Value>& body, const char* key)
{
    if (!body || !body->is_object())
        return nullptr;
    auto it = body->find(key);
    return it == body->end() ? nullptr : &*it;
}

// A text field, or a number given where a text is meant (ids are sometimes sent as numbers).
std::optional<std::string> textField(const std::optional<Value>& body, const char* key)
{
    const Value* v = field(body, key);
    if (!v)
        return std::nullopt;
    if (v->is_string())
        return v->get<std::string>();
    // A whole number 42 becomes the text "42"; any other kind of value counts as if the field were
    // missing.
    if (const auto n = wholeNumberStrict(*v))
        return std::to_string(*n);
    return std::nullopt;
}

// The fallback covers a record that is not an object, a missing key and a value that is not a
// whole number, so a player with nothing stored yet reads as the default.
std::int64_t intOr(const Value& obj, const char* key, std::int64_t fallback)
{
    if (!obj.is_object())
        return fallback;
    auto it = obj.find(key);
    return it != obj.end() ? wholeNumberStrict(*it).value_or(fallback) : fallback;
}

// Returns a copy, so a caller such as upGuide can append to it without touching the record, and
// has to write it back itself.
Value listOr(const Value& obj, const char* key)
{
    if (obj.is_object()) {
        auto it = obj.find(key);
        if (it != obj.end() && it->is_array())
            return *it;
    }
    return Value::array();
}

} // namespace

namespace {

// Without a configured key a random one is drawn for this service object. Guest rows are looked up
// and checked with this key, so guests registered under a random key can log in only while the
// same key is in use.
GuestKey guestKeyFor(const std::optional<GuestKey>& given)
{
    if (given)
        return *given;
    GuestKey key;
    randombytes_buf(key.data(), key.size());
    return key;
}

} // namespace

// The initialisers read m_config because config has been moved from by then. Members are built in
// the order the class declares them, so m_config has to be declared ahead of whatever reads it.
// The lambdas capture this, so the object must stay at one address for as long as the services
// hold them.
GameService::GameService(PlayerStore& store, ServiceConfig config)
    : m_store(store)
    , m_config(std::move(config))
    , m_guestKey(guestKeyFor(m_config.guestKey))
    , m_progression(store, m_config.resDir, [this] { return now(); })
    , m_events(store, m_progression, m_config.resDir, m_config.start, [this] { return now(); })
    , m_stageLoop(store, m_progression, m_config.resDir, m_config.cardPick)
    , m_ranks(store, m_progression, m_config.resDir, [this] { return now(); })
    , m_turntable(store, m_progression, m_config.resDir, m_config.start.turntablePrizes, [this] { return now(); },
          [this](std::int64_t p, std::int64_t type, std::int64_t n) { m_events.countTask(p, type, n); })
    , m_worldBoss(store, m_config.resDir, [this] { return now(); })
    , m_shop(store, m_config.resDir, m_progression, [this] { return now(); })
{
}

std::int64_t GameService::now() const
{
    // A configured clock wins over the system clock, which lets tests set the time for the
    // services given a now() lambda as well.
    return m_config.now ? m_config.now() : static_cast<std::int64_t>(std::time(nullptr));
}

// An id not listed counts as changing state, so a new read-only message has to be added here to be
// treated as one.
bool GameService::isReadOnly(int id)
{
    switch (id) {
    case 101: case 120: case 122: case 151: case 180: case 182: case 183: case 210: case 211: case 212:
    case 242: case 245: case 270: case 273: case 301: case 363: case 367: case 401: case 500: case 600: case 603: case 702:
    case 900: case 903:
        return true;
    default:
        return false;
    }
}

Value GameService::handle(Session& session, int id, const std::optional<Value>& body)
{
    if (id == 101)
        return okReply(); // the heartbeat touches no state, so it takes no transaction
    // dispatch dereferences the session's player id for everything except 120, 121 and 122, so
    // isOpen must admit no other id that reaches it.
    if (!isOpen(id) && !session.playerId)
        return failReply("not logged in");
    return inTransaction(id, [&] { return dispatch(session, id, body); });
}

// Answers a resend with the first reply instead of running the request again. A reply is found by
// player, run, sequence, id and body hash together, so the same sequence number with another body
// is a new request. Refusals are kept like successes, so resending a refused message repeats the
// refusal.
Value GameService::handleOnce(Session& session, int id, int sequence, const std::vector<std::uint8_t>& bodyHash,
    const std::optional<Value>& body)
{
    // Kept replies are filed under a player, so a session without one cannot use them; the open
    // messages run afresh each time.
    if (!session.playerId || isOpen(id))
        return handle(session, id, body);
    const std::int64_t player = *session.playerId;
    return inTransaction(id, [&] {
        if (auto kept = m_store.keptReply(player, session.run, sequence, id, bodyHash, now() - kReplyLifetime)) {
            if (auto reply = game::codec::decode(*kept)) {
                logInfo("player " + std::to_string(player) + ": message " + std::to_string(id) + " seq "
                    + std::to_string(sequence) + " resent, first answer repeated");
                return *reply;
            }
            logError("player " + std::to_string(player) + ": kept reply unreadable, request served afresh");
        }
        Value reply = dispatch(session, id, body);
        // Stored in the same transaction as the request's own changes: both are committed or
        // neither is. If the work throws, no reply is kept and a resend runs it anew.
        m_store.keepReply(player, session.run, sequence, id, bodyHash, game::codec::encode(reply), now());
        return reply;
    });
}

// Commits only when work returns; an exception destroys the transaction uncommitted, which rolls
// it back, and the client gets a plain server error. A refusal returned as a reply is a normal
// return and is committed, so handlers must do their checks before their first write.
Value GameService::inTransaction(int id, const std::function<Value()>& work)
{
    try {
        PlayerStore::Transaction t(m_store);
        Value reply = work();
        t.commit();
        return reply;
    } catch (const DbError& e) {
        logError("message " + std::to_string(id) + ": database error, request rolled back: " + e.what());
    } catch (const std::exception& e) {
        logError("message " + std::to_string(id) + ": request failed and was rolled back: " + e.what());
    }
    return failReply("server error");
}

// Uses the same age limit as the lookup in handleOnce. A store failure is only logged, and the old
// rows wait for the next sweep.
void GameService::sweepReplies()
{
    try {
        m_store.forgetRepliesBefore(now() - kReplyLifetime);
    } catch (const DbError& e) {
        logError(std::string("kept replies not swept: ") + e.what());
    }
}

Value GameService::dispatch(Session& session, int id, const std::optional<Value>& body)
{
    // These three come first because they may arrive before the session has a player.
    switch (id) {
    case 120: return login(session, body);
    case 121: return registerGuest();
    case 122: return socialLogin(session, body);
    default: break;
    }
    const std::int64_t p = *session.playerId;
    switch (id) {
    case 151: return stageInfo(p);
    case 210: return playerInfo(p);
    case 211: return playerRes(p);
    case 212: return powerTime(p);
    case 214: return updateNickname(p, body);
    case 242: return guide(p);
    case 243: return upGuide(p, body);
    case 301: return bag(p);
    case 363: return heroes(p);
    case 367: return cardTrigger(p);
    case 702: return okReply(Value::object());
    default: break;
    }
    // Message 700 is shared between card payments and shop purchases. The stage loop gets the
    // first look, with a way to ask whether the shop has the offer; what it does not claim goes on
    // to the checks below.
    if (id == 700 && m_stageLoop.claimsPayment(p, body, [this](std::int64_t offer) { return m_shop.hasOffer(offer); }))
        return m_stageLoop.payForCards(p, body);
    // This check looks at the body as well as the id, so its place ahead of the other services
    // matters: an id it declines can still be served by one of them.
    if (StageLoopService::serves(id, body)) {
        bool video = false;
        Value reply = m_stageLoop.handle(p, id, body, &video);
        // A continue by video and the share video count for the video tasks.
        if (video)
            m_events.countVideo(p);
        return reply;
    }
    // The handlers return an empty optional for an id they do not serve, so each dereference here
    // relies on the serves check just before it.
    if (EventsService::serves(id))
        return *m_events.handle(p, id, body);
    if (RankService::serves(id))
        return *m_ranks.handle(p, id, body);
    if (WorldBossService::serves(id))
        return *m_worldBoss.handle(p, id, body);
    if (TurntableService::serves(id))
        return *m_turntable.handle(p, id, body);
    if (ShopService::serves(id))
        return *m_shop.handle(p, session.run, id, body);
    if (ProgressionService::serves(id)) {
        // Task progress counts what the stage line accepted, once: a repeated report of a stage
        // passed already is answered but not applied.
        const bool stageReport = id == 150;
        // Must be read before the progression service runs, since that may move maxStage. If it
        // goes from 12 to 13, the report was applied and the stage loop is told about 12. When the
        // same report comes again, 13 stays 13 and it does not count.
        const auto before = stageReport || id == 152 ? m_store.stage(p).maxStage : 0;
        Value reply = *m_progression.handle(p, id, body);
        if (reply.value("retStatus", 0) == 1) {
            const bool loss = stageReport && body && body->is_object() && body->value("type", 0) == 2;
            // A loss leaves maxStage where it was, so it has to be let through separately.
            // Messages other than 150 count as applied whenever the reply is a success.
            const bool applied = !stageReport || m_store.stage(p).maxStage != before || loss;
            m_events.countReport(p, id, body, applied);
            if (id == 152)
                m_stageLoop.entered(p, before);
            else if (loss && body->value("stageOrderId", Value()) == before)
                m_stageLoop.lost(p, before);
            else if (stageReport && applied)
                m_stageLoop.passed(p, before);
        }
        return reply;
    }
    return failReply("message " + std::to_string(id) + " is not served");
}

// Looks the guest up under the keyed account key first, and tries the older form only when no such
// row exists. A guest found in the older form is moved to the keyed one on success, so the next
// login takes the first path.
Value GameService::login(Session& session, const std::optional<Value>& body)
{
    const Value* account = field(body, "piAccount");
    const Value* password = field(body, "piPassword");
    if (!account || !password || !account->is_string() || !password->is_string())
        return failReply("login needs piAccount and piPassword texts");
    const auto& text = password->get_ref<const std::string&>();
    const auto found = m_store.findGuest(accountKey(account->get_ref<const std::string&>(), m_guestKey));
    if (!found) {
        // Called here rather than through the server's worker pool (tests, tools): check inline,
        // inside this request's transaction.
        if (auto legacy = legacyLogin(body)) {
            if (!legacy->verify()) {
                logInfo("guest login refused");
                return failReply("wrong account or password");
            }
            // The new account key comes from the password text, matching registerGuest, which
            // derives both the key and the hash from one issued text.
            m_store.rehashGuest(legacy->playerId, accountKey(text, m_guestKey), secretHash(text, m_guestKey));
            return loggedIn(session, legacy->playerId, body);
        }
    }
    // An unknown account and a wrong password get the same answer, so the reply does not tell
    // which of the two was wrong.
    if (!found || !verifySecret(found->second, text, m_guestKey)) {
        logInfo("guest login refused");
        return failReply("wrong account or password");
    }
    return loggedIn(session, found->first, body);
}

Value GameService::loggedIn(Session& session, std::int64_t player, const std::optional<Value>& body)
{
    session.playerId = player;
    // The run becomes part of the key for kept replies in handleOnce, so equal sequence numbers
    // from two runs do not collide. A missing piRun is stored as an empty text.
    session.run = textField(body, "piRun").value_or("");
    logInfo("player " + std::to_string(player) + " logged in");
    return okReply();
}

// Only finds the row and gathers what the check needs; the password is not verified here. Nothing
// is returned for a malformed body, an unknown account, a row already in the newer form or a store
// failure. The result holds its own copy of the text, so it can outlive the body.
std::optional<GameService::LegacyLogin> GameService::legacyLogin(const std::optional<Value>& body)
{
    const Value* account = field(body, "piAccount");
    const Value* password = field(body, "piPassword");
    if (!account || !password || !account->is_string() || !password->is_string())
        return std::nullopt;
    try {
        const auto found = m_store.findGuest(legacyAccountKey(account->get_ref<const std::string&>()));
        if (!found || !isLegacyHash(found->second))
            return std::nullopt;
        return LegacyLogin{found->first, found->second, password->get<std::string>()};
    } catch (const DbError& e) {
        logError(std::string("guest lookup failed: ") + e.what());
        return std::nullopt;
    }
}

// Completes a login whose check was run elsewhere, with the outcome passed in as verified. It
// opens its own transaction, unlike login, which already runs inside the one made by
// inTransaction.
Value GameService::finishLegacyLogin(Session& session, const LegacyLogin& login, bool verified, const std::optional<Value>& body)
{
    if (!verified) {
        logInfo("guest login refused");
        return failReply("wrong account or password");
    }
    try {
        PlayerStore::Transaction t(m_store);
        m_store.rehashGuest(login.playerId, accountKey(login.text, m_guestKey), secretHash(login.text, m_guestKey));
        t.commit();
        logInfo("player " + std::to_string(login.playerId) + ": guest check moved to the keyed hash");
    } catch (const DbError& e) {
        // The login stands; the row is tried again on the next one.
        logError("player " + std::to_string(login.playerId) + ": guest rehash failed: " + e.what());
    }
    return loggedIn(session, login.playerId, body);
}

// The issued text goes back to the client in this reply, while the store is given only the key and
// hash derived from it. The session is left alone, so the client still has to send a login with
// the text.
Value GameService::registerGuest()
{
    const std::string text = issueGuestText();
    const std::int64_t id = m_store.createGuest(accountKey(text, m_guestKey), secretHash(text, m_guestKey), m_config.start, now());
    logInfo("guest player " + std::to_string(id) + " registered");
    return okReply(text);
}

Value GameService::socialLogin(Session& session, const std::optional<Value>& body)
{
    if (!m_config.verifier)
        return failReply("social login is not available on this server");
    const auto threeId = textField(body, "piThreeId");
    const auto token = textField(body, "piToken");
    if (!threeId || threeId->empty() || !token)
        return failReply("social login needs piThreeId and piToken");
    // Verification comes before findOrCreateSocial, so a refused token never creates a player.
    if (!m_config.verifier->verify(*threeId, *token)) {
        logInfo("social login refused by the verifier");
        return failReply("social login could not be verified");
    }
    const std::int64_t id = m_store.findOrCreateSocial(*threeId, m_config.start, now());
    session.playerId = id;
    session.run = textField(body, "piRun").value_or("");
    logInfo("player " + std::to_string(id) + " logged in (social)");
    return okReply();
}

Value GameService::playerInfo(std::int64_t player)
{
    const auto profile = m_store.profile(player);
    if (!profile)
        return failReply("no such player");
    // piAccount here is the numeric player id, not the account text used at login.
    return okReply({{"piName", profile->name}, {"piAccount", player}, {"piHeadpic", profile->head}});
}

Value GameService::playerRes(std::int64_t player)
{
    // Settling has to come before the resources are read, or the list would show the balance from
    // before it.
    m_store.settlePower(player, now());
    Value list = Value::array();
    for (const auto& [item, value] : m_store.resources(player))
        list.push_back({{"psiUniqueNo", item}, {"psiVal", value}});
    return okReply(std::move(list));
}

Value GameService::powerTime(std::int64_t player)
{
    const auto profile = m_store.profile(player);
    if (!profile)
        return failReply("no such player");
    // Counts down seven days from the player's creation and stops at zero: two days in, 604800 -
    // 172800 = 432000 seconds are left.
    const std::int64_t carnivalLeft = std::max<std::int64_t>(0, profile->createdAt + kCarnivalDays * kDay - now());
    // A player with no stored end time reads as 0, which gives a negative difference and so is
    // reported as 0.
    const std::int64_t infiniteLeft = std::max<std::int64_t>(0, intOr(m_store.feature(player, "power"), "nolimitUntil", 0) - now());
    return okReply({{"vitcd", m_store.powerCountdown(player, now())}, {"jnhcd", carnivalLeft}, {"bosscd", m_worldBoss.secondsLeft()},
        {"nolimitcd", infiniteLeft}});
}

Value GameService::updateNickname(std::int64_t player, const std::optional<Value>& body)
{
    // The whole body is the name, a bare text and not an object with a field.
    if (!body || !body->is_string() || !isAcceptableName(body->get_ref<const std::string&>()))
        return failReply("the nickname is a text of 1 to 16 characters");
    m_store.setName(player, body->get<std::string>());
    return okReply();
}

Value GameService::stageInfo(std::int64_t player)
{
    const StageState s = m_store.stage(player);
    return okReply({{"maxstage", s.maxStage}, {"isfirstpass", s.firstPass}});
}


Value GameService::bag(std::int64_t player)
{
    Value list = Value::array();
    for (const BagStack& s : m_store.bag(player)) {
        Value entry = {{"pbItemId", s.itemId}, {"pbItemNum", s.num}};
        // Sent only for stacks that have a limit, so a missing validTime means none is set.
        if (s.validTime)
            entry["validTime"] = *s.validTime;
        list.push_back(std::move(entry));
    }
    return okReply(std::move(list));
}




Value GameService::heroes(std::int64_t player)
{
    Value list = Value::array();
    // No stored record gives an empty list. Entries that are not objects are skipped, and a card
    // without a status is reported with status 1.
    for (const Value& c : listOr(m_store.feature(player, "heroes"), "cards"))
        if (c.is_object())
            list.push_back({{"pcCardId", intOr(c, "pcCardId", 0)}, {"pcStatus", intOr(c, "pcStatus", 1)}});
    return okReply(std::move(list));
}

Value GameService::cardTrigger(std::int64_t player)
{
    return okReply({{"times", intOr(m_store.feature(player, "heroes"), "triggerNum", 0)}});
}

Value GameService::guide(std::int64_t player)
{
    const Value state = m_store.feature(player, "guide");
    // A player with no stored progress starts at the configured guideStart with no feature names.
    return okReply({{"val", intOr(state, "val", m_config.start.guideStart)}, {"funs", listOr(state, "funs")}});
}

// Progress must be a value of the script (or -1, finished); a feature name one of its records.
// A refusal stores nothing.
Value GameService::upGuide(std::int64_t player, const std::optional<Value>& body)
{
    const Value* pid = field(body, "pid");
    const Value* fid = field(body, "fid");
    if (!pid && !fid)
        return failReply("tutorial progress needs a pid or an fid");
    std::optional<std::int64_t> progress;
    if (pid) {
        progress = wholeNumberStrict(*pid);
        // -1 is accepted separately because it marks the end and need not be among the script's
        // steps.
        if (!progress || (*progress != -1 && !m_config.start.guideSteps.contains(*progress)))
            return failReply("not a tutorial progress value");
    }
    if (fid && (!fid->is_string() || !m_config.start.guideRecords.contains(fid->get<std::string>())))
        return failReply("not a feature tutorial name");
    // Starts from the stored record, so sending only a pid keeps the feature names and sending
    // only an fid keeps the progress.
    Value state = m_store.feature(player, "guide");
    if (!state.is_object())
        state = Value::object();
    if (progress)
        state["val"] = *progress;
    if (fid) {
        Value funs = listOr(state, "funs");
        // The list acts as a set: sending a name that is already there leaves it unchanged.
        if (std::find(funs.begin(), funs.end(), *fid) == funs.end())
            funs.push_back(*fid);
        state["funs"] = std::move(funs);
    }
    m_store.setFeature(player, "guide", state);
    return okReply();
}

} // namespace server
