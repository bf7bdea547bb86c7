#pragma once
// Adverts for tests: records every call; loads and starts are answered at once (queued), later
// on demand, or never; a shown video emits the events the test chooses.
#include "platform/services/Adverts.h"

#include <optional>
#include <set>
#include <vector>

namespace platform::services {

class FakeAdverts : public Adverts {
public:
    [[nodiscard]] RequestToken start(std::string_view customerTag, int zone, Started done) override;
    [[nodiscard]] RequestToken load(std::string_view placement, Loaded done) override;
    bool isReady(std::string_view placement) const override;
    [[nodiscard]] RequestToken show(std::string_view placement, Events events) override;

    /// Answer later starts / loads at the next input step with this result; nullopt: wait for
    /// finishStart / finishLoad. Defaults: start ok, loads wait.
    void setAutoStart(std::optional<bool> ok) { m_autoStart = ok; }
    void setAutoLoad(std::optional<bool> loaded) { m_autoLoad = loaded; }

    /// Answers the oldest unanswered load; a success makes its placement ready. False when
    /// none waits.
    bool finishLoad(bool loaded, std::string message = {});
    bool finishStart(bool ok);
    /// Queues one event for every shown video still listening (the newest show last).
    /// Rewarded or Closed does not end a show: real services send more after either.
    void emit(AdvertEvent event);

    /// Calls in order, as "start android 0", "load main_video", "show main_video".
    const std::vector<std::string>& getCalls() const { return m_calls; }
    void setReady(std::string placement, bool ready);

private:
    struct Pending {
        AnswerChannel channel;
        std::string placement;
        Loaded loaded;
        Started started;
        Events events;
    };
    bool answerLoad(Pending& pending, bool loaded, const std::string& message);

    std::vector<std::string> m_calls;
    std::vector<Pending> m_starts;
    std::vector<Pending> m_loads;
    std::vector<Pending> m_shows;
    std::set<std::string, std::less<>> m_ready;
    std::optional<bool> m_autoStart = true;
    std::optional<bool> m_autoLoad;
};

} // namespace platform::services
