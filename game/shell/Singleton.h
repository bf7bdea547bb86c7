#pragma once
// The kept instance of a manager class: getInstance() makes it on first use, clearInstance()
// drops it so the next getInstance() starts fresh. Every manager derives from it; the table of
// managers in game/start makes and clears them all, in one order.
//
// A manager whose making has side effects of its own (a timer it starts on itself) declares
// `void onMade()`; it runs once on each new instance, right after it is made and kept, so the
// instance can already be reached through getInstance(). Wiring between subsystems is not done
// here but by the start-up table.
#include <memory>

namespace game {

template <class T>
class KeptInstance {
public:
    static std::shared_ptr<T> getInstance()
    {
        auto& kept = slot();
        if (!kept) {
            kept = std::make_shared<T>();
            if constexpr (requires(T& t) { t.onMade(); })
                kept->onMade();
        }
        return kept;
    }
    static void clearInstance() { slot().reset(); }
    /// The kept instance, or null; never makes one.
    static std::shared_ptr<T> peekInstance() { return slot(); }

private:
    static std::shared_ptr<T>& slot()
    {
        static std::shared_ptr<T> instance;
        return instance;
    }
};

} // namespace game
