/*
 * Answers the ranking and worship requests from the store's boards, keeping a player's worship in
 * one stored feature. The two rankings become lists of rows plus the asker's own place. A worship
 * makes its checks, grants the reward, then records the place. Both worship replies start from the
 * same list, filtered by day, so a new day begins empty without any reset step.
 */
#include "server/RankService.h"

#include <algorithm>
#include <string>

#include "server/DesignRows.h"
#include "server/Replies.h"
#include "server/WireNumber.h"

namespace server {
namespace {

using Value = game::codec::Value;

// Unix seconds divided by this give a UTC day number: 1700000000 / 86400 is 19675, which goes up
// by one at midnight UTC.
constexpr std::int64_t kDay = 86400;

} // namespace

RankService::RankService(PlayerStore& store, ProgressionService& grants,
    const std::filesystem::path& resDir, std::function<std::int64_t()> now)
    : m_store(store)
    , m_grants(grants)
    , m_now(std::move(now))
{
    // Read once, at construction. Without the table the map stays empty, and a worship still
    // succeeds and is recorded but grants nothing.
    if (auto rows = rows::readTable(resDir, "RankConfig.json", "ListRankConfigModel"))
        for (const Value& r : *rows)
            if (const auto place = rows::field(r, "Id"))
                m_rewards[*place] = rows::award(r.value("Reward", Value()));
}

std::optional<Value> RankService::handle(std::int64_t player, int id, const std::optional<Value>& body)
{
    switch (id) {
    case 180:
        return okReply({{"rank", topList(RankBoard::Stage, "psrStageId")}, {"selfrank", m_store.place(RankBoard::Stage, player)}});
    case 181: return worship(player, body);
    case 182:
        // Unlike 180, where selfrank is a bare number, here it is an object that also carries the
        // player's coins.
        return okReply({{"rank", topList(RankBoard::Coins, "rcrChangeNum")},
            {"selfrank",
                {{"ord", m_store.place(RankBoard::Coins, player)}, {"rcrChangeNum", m_store.resource(player, kCoinItem)}}}});
    case 183: return worshipInfo(player);
    default: return std::nullopt;
    }
}

Value RankService::topList(RankBoard board, const char* valueKey)
{
    Value rank = Value::array();
    for (const RankRow& r : m_store.topRows(board, kRows))
        rank.push_back({{"ofName", r.name}, {valueKey, r.value}, {"ofHeadpic", r.head}});
    return rank;
}

std::vector<std::int64_t> RankService::worshipped(std::int64_t p)
{
    const Value state = m_store.feature(p, "worship");
    std::vector<std::int64_t> places;
    // A record from another day, or one without a day, counts as no worship; the next worship
    // overwrites it.
    if (!state.is_object() || rows::field(state, "day") != m_now() / kDay)
        return places;
    const Value list = state.value("places", Value::array());
    if (list.is_array())
        for (const Value& v : list)
            if (const auto place = rows::whole(v))
                places.push_back(*place);
    return places;
}

Value RankService::worship(std::int64_t p, const std::optional<Value>& body)
{
    const Value* topn = body && body->is_object() && body->contains("topn") ? &(*body)["topn"] : nullptr;
    const auto place = topn ? wholeNumberStrict(*topn) : std::nullopt;
    if (!place || *place < 1 || *place > kWorshipPlaces)
        return failReply("a worship needs a topn of 1 to 3");
    auto places = worshipped(p);
    if (std::find(places.begin(), places.end(), *place) != places.end())
        return failReply("that place was worshipped today");
    // Asking for as many rows as the place number shows whether it is held: place 3 with two
    // ranked players yields 2 rows, so it is refused.
    if (m_store.top(RankBoard::Stage, static_cast<std::size_t>(*place)).size() < static_cast<std::size_t>(*place))
        return failReply("nobody holds that place");
    if (auto it = m_rewards.find(*place); it != m_rewards.end())
        for (const auto& [item, n] : it->second)
            if (n > 0)
                m_grants.grant(p, item, n);
    places.push_back(*place);
    // Writes the whole list back, earlier places of today included, since the feature is replaced
    // as one value.
    m_store.setFeature(p, "worship", {{"day", m_now() / kDay}, {"places", places}});
    return okReply();
}

Value RankService::worshipInfo(std::int64_t p)
{
    auto places = worshipped(p);
    // With two ranked players and place 1 worshipped, held is 2, place 3 is added and the reply is
    // 1, 3; place 2 is still open.
    const auto held = m_store.top(RankBoard::Stage, kWorshipPlaces).size();
    for (std::int64_t place = static_cast<std::int64_t>(held) + 1; place <= kWorshipPlaces; ++place)
        if (std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(place);
    std::sort(places.begin(), places.end());
    return okReply(places);
}

} // namespace server
