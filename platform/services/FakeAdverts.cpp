/*
 * Plays the advertising service from memory. Each request opens a token and channel pair, returns
 * the token and keeps the channel with its callback in a Pending, from which the answer is later
 * posted. Starts and loads leave their lists when answered, oldest first, while shows stay listed
 * so that emit can reach them repeatedly. m_ready links the two halves: a successful load adds a
 * placement and a show removes it.
 */
#include "platform/services/FakeAdverts.h"

#include <algorithm>

namespace platform::services {

RequestToken FakeAdverts::start(std::string_view customerTag, int zone, Started done)
{
    m_calls.push_back("start " + std::string(customerTag) + " " + std::to_string(zone));
    auto [token, channel] = AnswerChannel::open();
    m_starts.push_back({std::move(channel), {}, {}, std::move(done), {}});
    if (m_autoStart)
        finishStart(*m_autoStart);
    return std::move(token);
}

bool FakeAdverts::finishStart(bool ok)
{
    if (m_starts.empty())
        return false;
    Pending pending = std::move(m_starts.front());
    m_starts.erase(m_starts.begin());
    pending.channel.post([done = std::move(pending.started), ok] {
        if (done)
            done(ok);
    });
    return true;
}

RequestToken FakeAdverts::load(std::string_view placement, Loaded done)
{
    m_calls.push_back("load " + std::string(placement));
    auto [token, channel] = AnswerChannel::open();
    Pending pending{std::move(channel), std::string(placement), std::move(done), {}, {}};
    // An automatic answer bypasses m_loads, so finishLoad finds only loads that still wait.
    if (m_autoLoad)
        answerLoad(pending, *m_autoLoad, *m_autoLoad ? std::string() : "no fill");
    else
        m_loads.push_back(std::move(pending));
    return std::move(token);
}

bool FakeAdverts::finishLoad(bool loaded, std::string message)
{
    if (m_loads.empty())
        return false;
    Pending pending = std::move(m_loads.front());
    m_loads.erase(m_loads.begin());
    return answerLoad(pending, loaded, message);
}

bool FakeAdverts::answerLoad(Pending& pending, bool loaded, const std::string& message)
{
    // Readiness changes now but the callback is only queued, so isReady can already be true before
    // `done` has run.
    if (loaded)
        m_ready.insert(pending.placement);
    pending.channel.post([done = std::move(pending.loaded), loaded, message] {
        if (done)
            done(loaded, message);
    });
    return true;
}

bool FakeAdverts::isReady(std::string_view placement) const
{
    return m_ready.find(placement) != m_ready.end();
}

void FakeAdverts::setReady(std::string placement, bool ready)
{
    if (ready)
        m_ready.insert(std::move(placement));
    else
        m_ready.erase(placement);
}

// A placement that is not ready is accepted and recorded as well; the show is listed either way.
RequestToken FakeAdverts::show(std::string_view placement, Events events)
{
    m_calls.push_back("show " + std::string(placement));
    // A shown video is used up: the next show needs a new load.
    if (auto it = m_ready.find(placement); it != m_ready.end())
        m_ready.erase(it);
    auto [token, channel] = AnswerChannel::open();
    m_shows.push_back({std::move(channel), std::string(placement), {}, {}, std::move(events)});
    return std::move(token);
}

void FakeAdverts::emit(AdvertEvent event)
{
    // Cancelled shows are dropped here, the one place where m_shows shrinks.
    std::erase_if(m_shows, [](const Pending& p) { return p.channel.isCancelled(); });
    for (const Pending& show : m_shows) {
        // The callback is copied, not moved, because the same show must also serve later events,
        // such as Shown, then Rewarded, then Closed.
        show.channel.post([events = show.events, event, placement = show.placement] {
            if (events)
                events(event, placement);
        }, false);
    }
}

} // namespace platform::services
