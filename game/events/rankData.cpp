/*
 * Fetches the two rankings and the worship flags, keeps them as plain rows and numbers, and tells
 * listeners through G_event about them. Requests go out from initServerData, each reply is
 * unpacked by its own handler, and a failed reply leaves the earlier data standing. The flags in
 * worshipRe are shared by the worship reply, by worship itself and by the badge event, which is
 * worked out from them afresh each time it is sent.
 */
#include "game/events/rankData.h"

#include "game/events/Awards.h"
#include "game/events/Reply.h"
#include "game/link/Proto.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/WireNumber.h"
#include "game/shell/ui/Popups.h"

namespace game {

namespace {

// Keeps the list's order, so a row's index plus 1 serves as its place; a non-object entry is
// skipped and the later ones move up. A missing value becomes 0 and an unreadable head becomes 1.
std::vector<rankData::Row> rowsOf(const Value& list, const char* valueKey)
{
    std::vector<rankData::Row> rows;
    if (!list.is_array())
        return rows;
    for (const Value& r : list) {
        if (!r.is_object())
            continue;
        rankData::Row row;
        row.name = events::textOf(r.value("ofName", Value()));
        row.value = wire::field<long long>(r, valueKey).value_or(0);
        row.headId = Value(readInteger(r.value("ofHeadpic", Value())).value_or(1));
        rows.push_back(std::move(row));
    }
    return rows;
}
} // namespace

void rankData::initServerData(bool mask)
{
    std::weak_ptr<rankData> weak = getInstance();
    auto send = [mask](int id, ReplyCallback cb) {
        if (qz.G_net)
            qz.G_net->send(id, std::nullopt, std::move(cb), true, true, mask);
    };
    send(Proto::rank::stage, [weak](const Value& reply, const std::string&) {
        if (auto self = weak.lock())
            self->onStageReply(reply);
    });
    send(Proto::rank::mon, [weak](const Value& reply, const std::string&) {
        if (auto self = weak.lock())
            self->onMonReply(reply);
    });
    // A masked refresh leaves worshipRe alone, so flags cleared locally by worship survive it.
    if (!mask)
        events::request(Proto::rank::worshipInfo, [weak](const Value& reply, const std::string&) {
            if (auto self = weak.lock())
                self->onWorshipReply(reply);
        });
}

void rankData::onStageReply(const Value& reply)
{
    const Value& r = events::result(reply);
    if (!events::isSuccess(reply) || !r.is_object())
        return;
    stageRank = rowsOf(r.value("rank", Value()), "psrStageId");
    oneselfStageRank = wire::field<long long>(r, "selfrank").value_or(0);
}

void rankData::onMonReply(const Value& reply)
{
    const Value& r = events::result(reply);
    if (events::isSuccess(reply) && r.is_object()) {
        monRank = rowsOf(r.value("rank", Value()), "rcrChangeNum");
        const Value own = r.value("selfrank", Value());
        oneselfMonRank = wire::field<long long>(own, "ord").value_or(0);
        oneselfMonConNum = wire::field<long long>(own, "rcrChangeNum").value_or(0);
    }
    // Outside the success test, so a view waiting on the event still redraws, then from the kept
    // rows.
    if (G_event)
        G_event->send("updateRankView");
}

void rankData::onWorshipReply(const Value& reply)
{
    const Value& r = events::result(reply);
    if (events::isSuccess(reply) && r.is_array()) {
        // All places start open and the listed ones are closed: [1, 3] gives false, true, false. A
        // number outside 1 to 3 is dropped before it can index the array.
        worshipRe.fill(true);
        for (const Value& v : r)
            if (auto place = readInteger(v); place && *place >= 1 && *place <= kWorshipPlaces)
                worshipRe[static_cast<std::size_t>(*place - 1)] = false;
    }
    rankTipsUpdate();
}

bool rankData::getWorshipInfoByIndex(int place) const
{
    // The range test comes first, so a place such as 0 or 4 never reaches the index.
    return place >= 1 && place <= kWorshipPlaces && worshipRe[static_cast<std::size_t>(place - 1)];
}

void rankData::rankTipsUpdate() const
{
    bool open = false;
    for (bool f : worshipRe)
        open = open || f;
    if (G_event)
        G_event->send("setRankTips", open);
}

void rankData::worship(int place)
{
    events::request(Proto::rank::worship, Value{{"topn", place}});
    const Value& row = cfg.getInfoById(cfg.fileName.rank, Value(place));
    const auto award = events::parseAward(row.is_object() ? row.value("Reward", Value()) : Value());
    if (!award.empty())
        ui::getAwardPanle(events::grantAward(award));
    if (place >= 1 && place <= kWorshipPlaces)
        worshipRe[static_cast<std::size_t>(place - 1)] = false;
    rankTipsUpdate();
}

} // namespace game
