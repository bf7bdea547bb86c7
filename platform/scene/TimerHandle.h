#pragma once
// The owner of an ownerless timer: the timer runs until the handle is cancelled or destroyed.
// Cancelling a timer that already fired, or whose scheduler is gone, is a harmless no-op.
#include <memory>

namespace platform {

namespace detail {
struct TimerState {
    bool cancelled = false;
    bool finished = false;
};
} // namespace detail

class [[nodiscard]] TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<detail::TimerState> state) : m_state(std::move(state)) {}
    TimerHandle(TimerHandle&&) noexcept = default;
    TimerHandle& operator=(TimerHandle&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;
    ~TimerHandle() { cancel(); }

    void cancel()
    {
        if (m_state) {
            m_state->cancelled = true;
            m_state.reset();
        }
    }
    /// True while the timer may still fire.
    bool isActive() const { return m_state && !m_state->cancelled && !m_state->finished; }

private:
    std::shared_ptr<detail::TimerState> m_state;
};

} // namespace platform
