#pragma once
// The event bus: listeners by event name, called in the order added; a send returns the result
// of the last listener it called. Arguments are passed as they are, neither checked nor copied
// per listener. The global bus is G_event; the server link's push table is another class of the
// same name (net::eventMgr), always reached through qz.G_mvc.
//
// A send walks the listener count taken when it starts, looking each position up again: a
// listener added during a send runs from the next send on, and after delelEvent of the name the
// rest of that send finds nothing. Nested sends run to completion inside the outer one. An
// exception from a listener ends the send and goes to the caller.
#include <any>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>
#include "game/shell/Singleton.h"

namespace game {

/// The arguments of a send, with accessors that convert between arithmetic types.
class EventArgs {
public:
    EventArgs() = default;
    explicit EventArgs(std::vector<std::any> values) : m_values(std::move(values)) {}

    std::size_t size() const { return m_values.size(); }
    bool has(std::size_t i) const { return i < m_values.size() && m_values[i].has_value(); }
    const std::any& at(std::size_t i) const;

    /// An arithmetic argument converted to T (int, double, bool ...); 0 when absent or of
    /// another kind.
    template <class T>
        requires std::is_arithmetic_v<T>
    T num(std::size_t i) const
    {
        return static_cast<T>(numberAt(i));
    }
    /// A text argument (std::string, std::string_view or a C string); "" otherwise.
    std::string text(std::size_t i) const;
    /// An argument of exactly the type T; nullptr when absent or of another type.
    template <class T>
    const T* get(std::size_t i) const
    {
        return i < m_values.size() ? std::any_cast<T>(&m_values[i]) : nullptr;
    }

private:
    double numberAt(std::size_t i) const;
    std::vector<std::any> m_values;
};

/// Converts an arithmetic std::any to double; empty for any other content.
bool anyToNumber(const std::any& value, double& out);

class eventMgr : public KeptInstance<eventMgr> {
public:
    using Listener = std::function<std::any(const EventArgs&)>;
    /// Names one added listener, so its owner can take away exactly that one.
    struct Token {
        std::string name;
        std::weak_ptr<const Listener> listener;
    };


    /// Appends fn to the listeners of name, no duplicate check. An empty name or function is
    /// refused with the log line "事件注册失败" (and an empty token).
    Token add(std::string_view name, Listener fn);
    /// Listeners returning nothing count as returning an empty result.
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Listener> && std::is_invocable_v<F&, const EventArgs&>)
    Token add(std::string_view name, F&& fn)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, const EventArgs&>>) {
            return add(name, Listener([f = std::forward<F>(fn)](const EventArgs& a) mutable {
                f(a);
                return std::any();
            }));
        } else {
            return add(name, Listener([f = std::forward<F>(fn)](const EventArgs& a) mutable {
                return std::any(f(a));
            }));
        }
    }

    /// Calls the listeners of name; the last one's result, or empty when none ran.
    std::any sendArgs(std::string_view name, const EventArgs& args);
    template <class... Args>
    std::any send(std::string_view name, Args&&... args)
    {
        return sendArgs(name, EventArgs(std::vector<std::any>{toAny(std::forward<Args>(args))...}));
    }

    /// Drops every listener of name at once, whoever added it.
    void delelEvent(std::string_view name);
    /// Drops the one listener a token names; a token whose listener is gone does nothing. A
    /// listener removed during a send of its name may let that send skip the next one.
    void remove(const Token& token);

    /// Held by shared pointer so that a listener dropping its own name survives its own call.
    using ListenerList = std::vector<std::shared_ptr<const Listener>>;

    /// The listeners of name; nullptr when the name has none.
    const ListenerList* getEventFuncListByKey(std::string_view name) const;

    std::map<std::string, ListenerList, std::less<>> eventList;

private:
    // Text literals travel as std::string so listeners read one type.
    template <class T>
    static std::any toAny(T&& v)
    {
        using D = std::decay_t<T>;
        if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*> || std::is_same_v<D, std::string_view>)
            return std::any(std::string(v));
        else
            return std::any(std::forward<T>(v));
    }

};

/// The game's bus, set from eventMgr::getInstance() when the constants load at start.
extern std::shared_ptr<eventMgr> G_event;

/// Names of the platform's node events; nothing sends them on the bus.
namespace GameEvent {
inline constexpr std::string_view EVENT_CLOSED = "EVENT_CLOSED";
inline constexpr std::string_view NETWORK_CLOSING = "NETWORK_CLOSING";
inline constexpr std::string_view NETWORK_CONNECTED = "NETWORK_CONNECTED";
inline constexpr std::string_view NETWORK_CONNECTED_FAILURE = "NETWORK_CONNECTED_FAILURE";
} // namespace GameEvent

} // namespace game
