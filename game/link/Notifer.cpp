#include "game/link/Notifer.h"

#include "game/shell/Value.h"

#include <exception>
#include <utility>

#include "game/link/LinkLog.h"
#include "platform/core/Guard.h"

namespace game {

std::shared_ptr<Notifer> g_notifer;

void Notifer::addObserver(const std::string& name, ReplyCallback callback, int group)
{
    if (group == kNetGroup) {
        m_net[name].push_back({m_nextTicket++, std::move(callback)});
        return;
    }
    // Other groups hold observer objects; a bare callback there would never be called.
    linklog::e("reply callbacks belong to the net group: " + name);
}

void Notifer::addObserver(const std::string& name, std::shared_ptr<NotiferObserver> observer, int group)
{
    if (group == kNetGroup) {
        linklog::e("net group takes reply callbacks, not observers: " + name);
        return;
    }
    m_other[group][name] = std::move(observer);
}

void Notifer::removeObserver(const std::string& name, std::optional<int> group)
{
    if (!group) {
        linklog::e("异常观察类型为空");
        return;
    }
    if (*group == kNetGroup) {
        auto it = m_net.find(name);
        if (it == m_net.end())
            return;
        if (!it->second.empty())
            it->second.pop_front();
        if (it->second.empty())
            m_net.erase(it);
        return;
    }
    if (auto it = m_other.find(*group); it != m_other.end())
        it->second.erase(name);
}

std::map<std::string, std::size_t> Notifer::retrieve(int group) const
{
    std::map<std::string, std::size_t> out;
    if (group == kNetGroup) {
        for (const auto& [name, list] : m_net)
            out[name] = list.size();
    } else if (auto it = m_other.find(group); it != m_other.end()) {
        for (const auto& [name, observer] : it->second)
            out[name] = observer ? 1 : 0;
    }
    return out;
}

bool Notifer::send(const std::string& name, int group, const Value& message)
{
    if (group != kNetGroup) {
        auto it = m_other.find(group);
        if (it == m_other.end())
            return false;
        auto found = it->second.find(name);
        if (found == it->second.end() || !found->second)
            return false;
        auto observer = found->second; // may drop itself while it runs
        observer->eventReceive(message, Value());
        return false;
    }

    auto it = m_net.find(name);
    if (it == m_net.end())
        return false;
    const bool complete = message.is_object() && message.contains("headData") && message.contains("somadata")
        && !message.at("headData").is_null() && !message.at("somadata").is_null();
    if (!complete) {
        // Only the shape is logged: a body may carry credentials.
        std::string keys;
        if (message.is_object()) {
            for (const auto& [key, value] : message.items())
                keys += (keys.empty() ? "" : ", ") + key;
        }
        linklog::i("通知对象消息为空 {" + keys + "}");
        return false;
    }
    if (it->second.empty()) {
        linklog::e("通知失败,没有回调函数");
        return false;
    }
    linklog::d("开始通知观察对象 " + name);

    // Copy the callback out: it may append to this very list, or drop entries, while it runs.
    Waiting first = it->second.front();
    const Value& head = message.at("headData");
    const std::string headText = head.is_string() ? head.get<std::string>() : head.dump();
    // An error escaping the callback is logged and reported by the platform's guard; the
    // reply still counts as delivered.
    if (first.callback) {
        platform::guard("reply callback of " + name,
                        [&] { first.callback(message.at("somadata"), headText); });
    }
    // The one just called leaves the list, whatever the callback added meanwhile.
    if (auto again = m_net.find(name); again != m_net.end()) {
        auto& list = again->second;
        for (auto entry = list.begin(); entry != list.end(); ++entry) {
            if (entry->ticket == first.ticket) {
                list.erase(entry);
                break;
            }
        }
        if (list.empty())
            m_net.erase(again);
    }
    return true;
}

} // namespace game
