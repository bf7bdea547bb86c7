/*
 * Stores listeners by event name, calls them on a send, and reads loosely typed arguments back as
 * numbers or text. add puts the function behind a shared pointer held in eventList and returns a
 * token with a weak pointer to it, which remove uses to find that same entry. sendArgs hands one
 * EventArgs by reference to each listener it calls.
 */
#include "game/shell/EventMgr.h"

#include <cstdint>

#include "game/shell/Log.h"

namespace game {

std::shared_ptr<eventMgr> G_event;

namespace {

template <class T>
bool tryNumber(const std::any& v, double& out)
{
    // The pointer form of any_cast matches the exact type only and gives null instead of throwing,
    // which is why anyToNumber tries the types one by one.
    if (const T* p = std::any_cast<T>(&v)) {
        out = static_cast<double>(*p);
        return true;
    }
    return false;
}

} // namespace

bool anyToNumber(const std::any& v, double& out)
{
    return tryNumber<int>(v, out) || tryNumber<double>(v, out) || tryNumber<long long>(v, out)
        || tryNumber<long>(v, out) || tryNumber<unsigned>(v, out) || tryNumber<unsigned long>(v, out)
        || tryNumber<unsigned long long>(v, out) || tryNumber<float>(v, out) || tryNumber<bool>(v, out)
        || tryNumber<short>(v, out) || tryNumber<unsigned short>(v, out) || tryNumber<char>(v, out)
        || tryNumber<signed char>(v, out) || tryNumber<unsigned char>(v, out);
}

const std::any& EventArgs::at(std::size_t i) const
{
    // One shared empty value, so the returned reference stays valid for a position past the end.
    static const std::any none;
    return i < m_values.size() ? m_values[i] : none;
}

double EventArgs::numberAt(std::size_t i) const
{
    double out = 0;
    if (i < m_values.size())
        anyToNumber(m_values[i], out);
    return out;
}

std::string EventArgs::text(std::size_t i) const
{
    if (i >= m_values.size())
        return {};
    const std::any& v = m_values[i];
    if (const auto* s = std::any_cast<std::string>(&v))
        return *s;
    if (const auto* s = std::any_cast<std::string_view>(&v))
        return std::string(*s);
    if (const auto* s = std::any_cast<const char*>(&v))
        return *s ? std::string(*s) : std::string();
    return {};
}

eventMgr::Token eventMgr::add(std::string_view name, Listener fn)
{
    if (name.empty() || !fn) {
        Log::e("事件注册失败 %s %s", name, fn ? "function" : "nil");
        return {};
    }
    auto it = eventList.find(name);
    if (it == eventList.end())
        it = eventList.emplace(std::string(name), ListenerList()).first;
    // The list alone owns the listener; the token's weak pointer neither keeps it alive nor
    // dangles once it is dropped.
    auto kept = std::make_shared<const Listener>(std::move(fn));
    it->second.push_back(kept);
    return Token{std::string(name), kept};
}

void eventMgr::remove(const Token& token)
{
    const auto fn = token.listener.lock();
    const auto it = eventList.find(token.name);
    if (!fn || it == eventList.end())
        return;
    // Compares pointers, not functions: if the same function was added twice, only the token's own
    // entry goes.
    std::erase(it->second, fn);
    if (it->second.empty())
        eventList.erase(it);
}

std::any eventMgr::sendArgs(std::string_view name, const EventArgs& args)
{
    const auto found = eventList.find(name);
    if (found == eventList.end() || found->second.empty()) {
        Log::d("触发事件失败 %s", name);
        return {};
    }
    Log::d("触发事件 %s", name);
    const std::size_t n = found->second.size();
    std::any result;
    for (std::size_t i = 0; i < n; ++i) {
        // Looked up again at each position: a listener may drop the name or add to it.
        const auto it = eventList.find(name);
        if (it == eventList.end() || i >= it->second.size())
            break;
        // This copy keeps the function alive while it runs, even if it removes itself or drops the
        // name.
        const auto fn = it->second[i];
        result = (*fn)(args);
    }
    return result;
}

void eventMgr::delelEvent(std::string_view name)
{
    if (const auto it = eventList.find(name); it != eventList.end())
        eventList.erase(it);
}

const eventMgr::ListenerList* eventMgr::getEventFuncListByKey(std::string_view name) const
{
    const auto it = eventList.find(name);
    return it == eventList.end() ? nullptr : &it->second;
}

} // namespace game
