#include "game/link/VexsocketMgr.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "game/link/LinkLog.h"
#include "game/shell/TextIds.h"
#include "game/shell/Texts.h"
#include "game/link/MaskLoadMgr.h"
#include "game/link/Proto.h"
#include "game/link/ServerDataMgr.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "platform/net/Socket.h"

namespace game {

namespace {

void sendBusEvent(std::string_view name)
{
    if (!G_event) {
        linklog::e("no event bus for " + std::string(name));
        return;
    }
    G_event->send(name);
}

} // namespace

VexsocketMgr::VexsocketMgr(ServerDataMgr& owner)
    : m_owner(owner)
{
}

VexsocketMgr::~VexsocketMgr()
{
    m_connectTimer.stop();
    m_receiveTimer.stop();
    m_countTimer.stop();
    m_retryTimer.stop();
    if (socketTcp)
        socketTcp->close();
}

void VexsocketMgr::initCfg(std::string nextIp, int nextPort)
{
    ip = std::move(nextIp);
    port = nextPort;
}

bool VexsocketMgr::isIpv6(const std::string& host)
{
    if (port <= 0 || port > 65535)
        return false;
    const auto families = ServerDataMgr::socketFactory().resolve(host, static_cast<std::uint16_t>(port));
    return std::find(families.begin(), families.end(), platform::net::AddressFamily::IPv6) != families.end();
}

void VexsocketMgr::connectServer(bool reconnect)
{
    if (ip.empty() || port <= 0 || port > 65535) {
        linklog::e("connect error_101");
        m_owner.KeepData.clear();
        // Nothing runs, so a later request must be free to try again.
        IsInRecTion = false;
        return;
    }
    const bool v6 = isIpv6(ip);
    linklog::i("connect " + ip + ":" + std::to_string(port) + (v6 ? " ipv6" : " ipv4"));

    m_connectTimer.stop();
    m_retryTimer.stop();
    if (socketTcp)
        socketTcp->close();
    socketTcp = ServerDataMgr::socketFactory().create(v6 ? platform::net::AddressFamily::IPv6
                                                          : platform::net::AddressFamily::IPv4);
    if (!socketTcp->connect(ip, static_cast<std::uint16_t>(port)))
        linklog::e("connect start failed: " + socketTcp->getLastError());

    m_reconnecting = reconnect;
    m_connectPolls = 0;
    m_connectTimer.start(0.1f, [this] { connectPoll(); });
}

bool VexsocketMgr::_connect()
{
    return socketTcp && socketTcp->probeConnect() == platform::net::ConnectState::Connected;
}

VexsocketMgr::KeepAlive VexsocketMgr::keepAlive()
{
    return {shared_from_this(), m_owner.weak_from_this().lock()};
}

void VexsocketMgr::connectPoll()
{
    const auto alive = keepAlive();
    if (_connect()) {
        m_connectTimer.stop();
        connectMag();
        return;
    }
    if (++m_connectPolls <= kConnectPollLimit)
        return;
    m_connectTimer.stop();
    linklog::e("connect time out " + ip + ":" + std::to_string(port));
    sendBusEvent("connectServerFail");
    disconnectionState();
    IsInRecTion = false;
    if (m_reconnecting)
        scheduleRetry();
}

void VexsocketMgr::scheduleRetry()
{
    if (!ServerDataMgr::hooks().reconnection)
        return;
    m_retryPause = m_retryPause <= 0 ? kRetryFirstPause : std::min(m_retryPause * 2, kRetryMaxPause);
    linklog::i("reconnect in " + std::to_string(static_cast<int>(m_retryPause)) + " s");
    m_retryTimer.startOnce(m_retryPause, [this] {
        if (IsConnect || IsInRecTion)
            return;
        IsInRecTion = true;
        connectServer(true);
    });
}

void VexsocketMgr::connectMag()
{
    linklog::i("连接成功 ip:" + ip + " 端口:" + std::to_string(port));
    IsConnect = true;
    ++ConRECNum;

    StartPlayLoad = false;
    WaitInfoBag.clear();
    IsInRecTion = false;
    // A partial frame of an earlier connection means nothing on this one.
    CurCacheBag.reset();
    stopCountTime();
    HEARTBEAT_COUNT_TIME = 0;

    m_receiveTimer.start(0.0f, [this] { receivePoll(); });

    if (!m_reconnecting) {
        checkGameState();
        sendBusEvent("connectTcpSc");
        m_owner.regHeartbeatEvent();
        startCountTime();
        return;
    }

    IsWaitRec = true;
    const auto& relogin = ServerDataMgr::hooks().reconnection;
    if (!relogin) {
        // No hub, so no session to restore: the login scene logs in on its own.
        reconnectionSucceed();
        return;
    }
    std::weak_ptr<VexsocketMgr> weak = weak_from_this();
    relogin([weak](const Value& reply, const std::string&) {
        // Replies of one id reach callbacks oldest first, so the callback of a re-login lost
        // with its link may be the one that hears the next one: any answer while a re-login
        // is awaited is that answer.
        auto self = weak.lock();
        if (!self || !self->IsWaitRec)
            return;
        if (reply.is_object() && reply.contains("retStatus") && readNumber(reply.at("retStatus")) == 1.0)
            self->reconnectionSucceed();
        else
            self->reconnectionFailed();
    });
}

void VexsocketMgr::reconnectionSucceed()
{
    linklog::i("重连成功");
    IsWaitRec = false;
    m_retryPause = 0;
    m_owner.regHeartbeatEvent();
    startCountTime();
    disconnectionEnd();
}

void VexsocketMgr::reconnectionFailed()
{
    linklog::e("重连失败");
    if (const auto& toast = ServerDataMgr::hooks().toast)
        toast(shownText(textId::reconnectFailed));
    // Not a dead end: the link goes down and the next request reconnects and logs in again.
    disconnectionState();
}

void VexsocketMgr::disconnectionEnd()
{
    linklog::i("重新连接成功处理");
    StartPlayLoad = true;
    pauseAction();
    WaitInfoBag.clear();
    if (!m_owner.KeepData.empty())
        m_owner.keepJudge();
}

void VexsocketMgr::sendInfo(std::optional<int> id, int seq, const std::optional<Value>& body, bool mask,
                            bool countMask)
{
    if (!IsConnect) {
        linklog::e("connect error_103_SD");
        close(true);
        dropMasked(mask);
        return;
    }
    if (!id) {
        linklog::e("send data error_head nil");
        dropMasked(mask);
        return;
    }
    if (*id < 100 || *id > 999) {
        linklog::e("send data error_Form " + std::to_string(*id));
        dropMasked(mask);
        return;
    }
    auto frame = body ? codec::encodeFrame(*id, seq, *body) : codec::encodeFrame(*id, seq);
    if (!frame) {
        linklog::e("send data error_Form " + std::to_string(*id) + " body too large");
        dropMasked(mask);
        return;
    }
    HEARTBEAT_COUNT_TIME = 0;

    // The socket queues what the kernel does not take yet, so a short write never splits a
    // frame on the wire; only a broken link fails here.
    const auto generation = m_generation;
    if (!socketTcp || !socketTcp->write(*frame)) {
        linklog::e("send data fail :" + std::to_string(*id) + "    newwork error");
        if (_connect()) {
            linklog::i("连接状态成功");
        } else {
            linklog::e("连接状态已断开");
            close(true);
        }
        if (generation != m_generation || !IsConnect) {
            dropMasked(mask);
            return;
        }
    }
    linklog::d("send " + threeDigits(*id) + " seq " + threeDigits(seq) + " len " + std::to_string(frame->size()));

    if (mask) {
        if (countMask)
            InfoBagBuffer(threeDigits(*id));
        StartPlayLoad = true;
    }
}

void VexsocketMgr::dropMasked(bool mask)
{
    if (!mask)
        return;
    StartPlayLoad = true;
    pauseAction();
}

void VexsocketMgr::receivePoll()
{
    // A reply callback may restart the net module; this object and its owner live to the end.
    const auto alive = keepAlive();
    if (!socketTcp)
        return;
    // Bytes the kernel would not take at write time go out now.
    if (socketTcp->getPendingWriteBytes() > 0 && !socketTcp->flush()) {
        linklog::e("消息异常 或 服务器关闭");
        close(true);
        return;
    }
    m_decodedThisStep = 0;
    // Frames left from an earlier step go first, in order, before anything new is read.
    if (CurCacheBag.buffered() > 0 && (!decodeBuffered(false) || m_decodedThisStep >= kDecodeBudgetBytes))
        return;
    if (CurCacheBag.buffered() >= codec::kMaxFrameLength + codec::kHeaderBytes)
        return;
    auto read = socketTcp->readAvailable();
    switch (read.status) {
    case platform::net::ReadStatus::NothingYet:
        return;
    case platform::net::ReadStatus::Data:
        unpackDataTwo(read.bytes);
        return;
    case platform::net::ReadStatus::PeerClosed:
    case platform::net::ReadStatus::Error: {
        const auto generation = m_generation;
        // Whole replies that came in before the close are still answers: deliver them all now,
        // as no later step will read this link.
        CurCacheBag.feed(read.bytes);
        if (!decodeBuffered(true) || generation != m_generation)
            return;
        m_receiveTimer.stop();
        linklog::e(std::string("消息异常 或 服务器关闭 ")
                   + (read.status == platform::net::ReadStatus::PeerClosed ? ServerClose : read.error));
        linklog::i(m_owner.KeepData.empty() ? "没有留存" : "还有留存");
        close(true);
        return;
    }
    }
}

void VexsocketMgr::unpackDataTwo(std::span<const std::uint8_t> bytes)
{
    CurCacheBag.feed(bytes);
    decodeBuffered(false);
}

bool VexsocketMgr::decodeBuffered(bool unbounded)
{
    const auto generation = m_generation;
    while (generation == m_generation && (unbounded || m_decodedThisStep < kDecodeBudgetBytes)) {
        const std::size_t before = CurCacheBag.buffered();
        codec::Frame frame;
        const auto status = CurCacheBag.next(frame);
        if (status == codec::FrameReader::Status::NeedMore)
            return true;
        if (status == codec::FrameReader::Status::Error) {
            protocolError(CurCacheBag.error());
            return false;
        }
        m_decodedThisStep += before - CurCacheBag.buffered();
        handleFrame(frame);
    }
    return generation == m_generation;
}

void VexsocketMgr::handleFrame(codec::Frame& frame)
{
    Value body;
    if (frame.body) {
        body = std::move(*frame.body);
    } else {
        linklog::e("unpack data error ID:" + frame.id + " Len:0");
        body = Value{{"retStatus", 0}};
    }
    // The status only: a body may carry credentials.
    const auto status = body.is_object() ? body.find("retStatus") : body.end();
    linklog::d("reply " + frame.id + " seq " + frame.sequence + " status "
               + (status != body.end() && status->is_number() ? status->dump() : std::string("none")));
    delBagBuffer(frame.id);
    if (IsConnect)
        pauseAction();
    m_owner.eventDelivery(Value{{"headData", frame.id}, {"somadata", std::move(body)}});
}

void VexsocketMgr::protocolError(const std::string& reason)
{
    // Nothing after a broken frame can be trusted; start over on a new connection.
    linklog::e("protocol error, link dropped: " + reason);
    close(true);
}

void VexsocketMgr::closeConnect()
{
    linklog::i("外部断开");
    disconnectionState();
    IsInRecTion = false;
    m_retryTimer.stop();
    m_retryPause = 0;
}

void VexsocketMgr::close(bool)
{
    if (IsInRecTion) {
        linklog::i("正处于重连状态");
        return;
    }
    const bool awaitingRelogin = IsWaitRec;
    disconnectionState();
    if (awaitingRelogin) {
        // Lost before the re-login was answered: no tight loop of logins, but a paced retry (or
        // the next request, whichever comes first) reconnects.
        WaitInfoBag.clear();
        stopCountTime();
        scheduleRetry();
        return;
    }
    IsInRecTion = true;
    connectServer(true);
}

void VexsocketMgr::disconnectionState()
{
    IsConnect = false;
    IsWaitRec = false;
    ++m_generation;
    linklog::i("连接服务器失败");
    WaitInfoBag.clear();
    // Nothing is awaited any more, so no mask may stay up.
    StartPlayLoad = true;
    pauseAction();
    stopCountTime();
    m_owner.closeHeartbeatEvent();
    m_connectTimer.stop();
    m_receiveTimer.stop();
    if (socketTcp)
        socketTcp->close();
}

void VexsocketMgr::InfoBagBuffer(const std::string& id)
{
    ++WaitInfoBag[id];
}

void VexsocketMgr::delBagBuffer(const std::string& id)
{
    auto it = WaitInfoBag.find(id);
    if (it == WaitInfoBag.end())
        return;
    if (--it->second <= 0)
        WaitInfoBag.erase(it);
}

void VexsocketMgr::pauseAction()
{
    if (!StartPlayLoad)
        return;
    if (!WaitInfoBag.empty()) {
        const auto& [name, count] = *WaitInfoBag.begin();
        linklog::d("have data not receive Name:" + name + " Num:" + std::to_string(count));
        return;
    }
    if (maskLoadMgr)
        maskLoadMgr->hideMask();
    StartPlayLoad = false;
}

void VexsocketMgr::startCountTime()
{
    if (!IsConnect || m_countTimer.isRunning())
        return;
    m_countTimer.start(0.5f, [this] { countTimeTick(); });
}

void VexsocketMgr::stopCountTime()
{
    m_countTimer.stop();
}

void VexsocketMgr::countTimeTick()
{
    auto& list = m_owner.KeepData;
    std::vector<std::uint64_t> keys;
    keys.reserve(list.size());
    for (const auto& entry : list)
        keys.push_back(entry.key);

    const auto alive = keepAlive(); // a give-up callback may restart the net module
    for (auto key : keys) {
        auto it = std::find_if(list.begin(), list.end(), [key](const PendingEntry& e) { return e.key == key; });
        if (it == list.end())
            continue;
        if (it->time > 0) {
            HEARTBEAT_COUNT_TIME = 0;
            it->time -= 0.5;
            linklog::d("消息计时 " + std::to_string(it->Keep_Protoc) + " " + std::to_string(it->time));
            continue;
        }
        if (_connect()) {
            if (--it->num > 0) {
                m_owner.sendKeepData(*it);
                continue;
            }
            const std::string head = threeDigits(it->Keep_Protoc);
            const bool masked = it->isMask;
            delBagBuffer(head);
            if (masked)
                StartPlayLoad = true;
            pauseAction();
            m_owner.deliver(Value{{"headData", head}, {"somadata", {{"retStatus", 0}}}}, key);
            continue;
        }
        if (!IsConnect) {
            stopCountTime();
            pauseAction();
            return;
        }
        WaitInfoBag.clear();
        StartPlayLoad = true;
        pauseAction();
        close(true);
        return;
    }
    if (!IsConnect) {
        stopCountTime();
        pauseAction();
    }
}

} // namespace game
