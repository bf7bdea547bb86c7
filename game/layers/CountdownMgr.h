#pragma once
// Countdown labels by key (qz.G_countDMgr). Each entry binds a text label to an end time in
// whole epoch seconds and an optional end callback; once a second (after startLifeCycle) every
// live label is rewritten and at most one entry ends per tick. Entries are never removed: a stop
// clears the end time, and updateEndTimes makes the entry live again. Labels are held weakly; an
// entry whose label is gone neither shows nor ends.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/shell/ui/Schedule.h"
#include "game/shell/Singleton.h"

namespace platform::ui {
class Text;
}

namespace game {

class CountdownMgr : public KeptInstance<CountdownMgr>, public Updatable {
public:
    using EndFn = std::function<void()>;

    struct Entry {
        std::weak_ptr<platform::ui::Text> node_;
        std::optional<long long> endTimes_;
        bool isNeedText_ = true;
        EndFn fun_;
        std::optional<double> len_;
        double initScale_ = 1.0;
        bool isNeedNewLien_ = false;
    };


    /// Ticks every second from now on (ownerless: it goes on under a battle).
    void startLifeCycle();

    /// Replaces the key's entry. Nothing when the label is gone or the end time or key absent.
    void add(const std::shared_ptr<platform::ui::Text>& label, std::optional<long long> endTime,
             std::optional<std::string> key, std::optional<bool> isNeedText = std::nullopt, EndFn fn = {});
    /// The same without an end time: the entry waits for updateEndTimes.
    void add_Node(const std::shared_ptr<platform::ui::Text>& label, std::optional<std::string> key,
                  std::optional<bool> isNeedText = std::nullopt, EndFn fn = {});
    void updateEndTimes(std::optional<std::string> key, std::optional<long long> endTime);
    /// Stops the entry; its label keeps its last text.
    void remove(std::optional<std::string> key);
    void stopCountDown(std::optional<std::string> key) { remove(std::move(key)); }
    /// Width to fit the label into, and its base scale (1 when absent). Logs "add len error"
    /// when the key or width is absent or the key has no entry.
    void addLen(std::optional<double> len, std::optional<std::string> key, std::optional<double> scale = std::nullopt);
    void addNewLine(std::optional<std::string> key);

    /// One tick.
    void tick();
    void update(float dt) override;

    const Entry* find(const std::string& key) const;

    std::map<std::string, Entry, std::less<>> countDList_;
};

} // namespace game
