/*
 * Numbers new requests, writes them through the link and routes reply records back. A kept request
 * is listed in KeepData before the write; deliver removes its entry, then offers the record to the
 * notifier's callbacks and, if none takes it, to the push handler table. The link's countdown
 * resends or gives up entries of the same list, and keepJudge resends them after a reconnection. A
 * heartbeat goes out when the link has been idle long enough.
 */
#include "game/link/ServerDataMgr.h"

#include "game/shell/Value.h"

#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

#include "game/link/LinkLog.h"
#include "game/link/MaskLoadMgr.h"
#include "game/link/Notifer.h"
#include "game/link/Proto.h"
#include "game/link/PushHandlers.h"
#include "game/link/VexsocketMgr.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "platform/core/Guard.h"
#include "platform/net/PosixSocketFactory.h"

namespace game {

namespace {

std::shared_ptr<platform::net::SocketFactory>& factory()
{
    static std::shared_ptr<platform::net::SocketFactory> kept;
    return kept;
}

LinkHooks& linkHooks()
{
    static LinkHooks kept;
    return kept;
}

} // namespace

// Pads to the text form that observers and reply heads share: 7 becomes "007". A longer number is
// not cut.
std::string threeDigits(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%03d", n);
    return text;
}

ServerDataMgr::ServerDataMgr()
    : m_link(std::make_shared<VexsocketMgr>(*this))
{
    if (G_event)
        G_event->add("connectTcpSc", [](const EventArgs&) {});
}

ServerDataMgr::~ServerDataMgr()
{
    // The link's timers call back into this object: stop them before it goes.
    m_heartbeat.stop();
    m_link.reset();
}

void ServerDataMgr::setSocketFactory(std::shared_ptr<platform::net::SocketFactory> next)
{
    factory() = std::move(next);
}

platform::net::SocketFactory& ServerDataMgr::socketFactory()
{
    // Setting a null factory brings the real sockets back on the next use.
    if (!factory())
        factory() = std::make_shared<platform::net::PosixSocketFactory>();
    return *factory();
}

void ServerDataMgr::setHooks(LinkHooks hooks)
{
    linkHooks() = std::move(hooks);
}

const LinkHooks& ServerDataMgr::hooks()
{
    return linkHooks();
}

void ServerDataMgr::connect(const std::string& ip, int port)
{
    auto self = getInstance();
    self->m_link->initCfg(ip, port);
    self->m_link->startConnect();
}

void ServerDataMgr::close()
{
    getInstance()->m_link->closeConnect();
}

void ServerDataMgr::send(int id, std::optional<Value> body, ReplyCallback callback, bool isMoni, bool keep, bool mask)
{
    _send(id, body, isMoni, keep, mask);
    // Replies are read on a later frame, so adding the callback after the write misses none.
    if (callback) {
        if (!g_notifer)
            g_notifer = std::make_shared<Notifer>();
        g_notifer->addObserver(threeDigits(id), std::move(callback), kNetGroup);
    }
}

void ServerDataMgr::_send(int id, const std::optional<Value>& body, bool isMoni, bool keep, bool mask,
                          std::optional<int> seq)
{
    if (!m_link)
        return;
    int number = 0;
    // A given seq marks a resend, which keeps its first number. New requests count 1 to 999 and
    // then start at 1 again; 0 is not used.
    if (seq) {
        number = *seq;
    } else {
        if (++CurInfoNum > 999)
            CurInfoNum = 1;
        number = CurInfoNum;
    }
    // Shown before the write, because a failed sendInfo takes the mask down again.
    if (mask && maskLoadMgr)
        maskLoadMgr->showMask(false);
    // Recorded before the write, so a request that finds the link down is already listed for the
    // pass after reconnection.
    if (keep) {
        PendingEntry entry;
        entry.key = m_nextKey++;
        entry.Keep_Info = body;
        entry.Keep_Protoc = id;
        entry.Keep_IsMoni = isMoni;
        entry.Keep_Num = number;
        entry.isMask = mask;
        KeepData.push_back(std::move(entry));
    }
    // Only a first send counts towards the awaited masked replies; counting a resend too would
    // leave the count above zero after one reply.
    m_link->sendInfo(id, number, body, mask, !seq.has_value());
}

void ServerDataMgr::eventDelivery(const Value& record)
{
    deliver(record, std::nullopt);
}

void ServerDataMgr::deliver(const Value& record, std::optional<std::uint64_t> entryKey)
{
    if (!record.is_object() || !record.contains("headData") || !record.at("headData").is_string())
        return;
    const std::string headData = record.at("headData").get<std::string>();
    if (IsDisKeepInfo) {
        IsDisKeepInfo = false;
        DisKeepNum = 0;
    }

    int parsed = 0;
    const auto [end, ec] = std::from_chars(headData.data(), headData.data() + headData.size(), parsed);
    // The whole text must be a number: "102" matches entries of id 102, "10x" matches none by id.
    const std::optional<int> idNumber = (ec == std::errc() && end == headData.data() + headData.size())
        ? std::optional<int>(parsed)
        : std::nullopt;
    // Removes one entry at most, the oldest of that id unless a key names another. This precedes
    // the callback, which may send the same id again and must not lose the new entry.
    for (auto it = KeepData.begin(); it != KeepData.end(); ++it) {
        const bool match = entryKey ? it->key == *entryKey : (idNumber && it->Keep_Protoc == *idNumber);
        if (match) {
            KeepData.erase(it);
            break;
        }
    }

    if (!g_notifer)
        g_notifer = std::make_shared<Notifer>();
    // Keep the notifier alive even if a callback restarts the net module.
    auto notifer = g_notifer;
    if (notifer->sendMVC(headData, kNetGroup, record))
        return;

    auto mvc = net::eventMgr::getInstance();
    if (auto handler = mvc->EventReceiveList.find(headData); handler != mvc->EventReceiveList.end() && handler->second) {
        linklog::d("派送强推消息事件 " + headData);
        // Copied, so the handler may change the table while it runs.
        auto fn = handler->second;
        platform::guard("push handler of " + headData,
                        [&] { fn(headData, record.contains("somadata") ? record.at("somadata") : Value()); });
        return;
    }
    linklog::d("没有事件可派送 " + headData);
}

void ServerDataMgr::sendKeepData(PendingEntry& entry)
{
    // An entry starts with num 2: the first time it runs out it is resent from here, the second
    // time the link gives it up.
    entry.time = kResendAfter;
    // Copies: the write may run into a lost link, which must not see a half-moved entry.
    const auto id = entry.Keep_Protoc;
    const auto body = entry.Keep_Info;
    const auto isMoni = entry.Keep_IsMoni;
    const auto mask = entry.isMask;
    const auto seq = entry.Keep_Num;
    _send(id, body, isMoni, false, mask, seq);
}

void ServerDataMgr::keepJudge()
{
    // Counts passes with no record delivered in between: the first sets the flag, the next three
    // count 1, 2, 3, and the last of them closes the link.
    if (IsDisKeepInfo) {
        ++DisKeepNum;
        linklog::i("处理留存次数 " + std::to_string(DisKeepNum));
        if (DisKeepNum >= disKeepMaxNum) {
            linklog::e("处理留存次数过多,游戏异常");
            m_link->closeConnect();
            return;
        }
    }
    if (KeepData.empty()) {
        linklog::i("connect state error_103");
        return;
    }
    // Walks a copy of the keys, since a write that loses the link can change KeepData; each key is
    // looked up afresh.
    std::vector<std::uint64_t> keys;
    for (const auto& entry : KeepData)
        keys.push_back(entry.key);
    const auto link = m_link; // a write may drop the link; the object stays
    for (auto key : keys) {
        auto it = KeepData.begin();
        while (it != KeepData.end() && it->key != key)
            ++it;
        if (it == KeepData.end() || it->Keep_Protoc == Proto::Common::reconnection)
            continue;
        IsDisKeepInfo = true;
        linklog::i("处理留存消息: " + std::to_string(it->Keep_Protoc));
        // Restarts the countdown but leaves num alone, so this pass uses up none of the entry's
        // tries.
        it->time = kResendAfter;
        const auto id = it->Keep_Protoc;
        const auto body = it->Keep_Info;
        const bool mask = it->isMask;
        if (mask && maskLoadMgr)
            maskLoadMgr->showMask(false);
        // The mask is counted again here, because the lost connection cleared the earlier counts.
        link->sendInfo(id, it->Keep_Num, body, mask, true);
    }
}

void ServerDataMgr::regHeartbeatEvent()
{
    if (m_heartbeat.isRunning()) {
        linklog::d("have heartbeat fun");
        return;
    }
    linklog::d("开始心跳函数");
    m_heartbeat.start(1.0f, [this] { heartbeatTick(); });
}

void ServerDataMgr::closeHeartbeatEvent()
{
    if (!m_heartbeat.isRunning())
        return;
    linklog::d("关闭心跳函数");
    m_heartbeat.stop();
}

void ServerDataMgr::heartbeatTick()
{
    // The link sets this counter back to 0 when it sends and while a kept request counts down, so
    // only idle ticks add up.
    if (++HEARTBEAT_COUNT_TIME < HEARTBEAT_TIME)
        return;
    HEARTBEAT_COUNT_TIME = 0;
    // The empty callback takes the reply, which would otherwise go on to the push handlers.
    send(Proto::Common::heartbeat, std::nullopt, [](const Value&, const std::string&) {}, false, false, false);
}

} // namespace game
