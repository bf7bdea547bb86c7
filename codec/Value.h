#pragma once
// The dynamic value of the game and of the server: design records, wire bodies, stored values.
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "codec/ValueFwd.h"

// The library frees a container by first moving every value below it onto a heap stack of its
// own, so that no depth of nesting can overflow the call stack. For the shallow values the game
// handles (a decoded reply, a design record) that walk cost as much as decoding the value. Value
// frees its containers by recursion instead, each container's children by its own destructor,
// and keeps the walk only for what lies deeper than kRecursiveFreeDepth. The specialisation
// below replaces a member of the library's storage, so it is tied to the library's layout.
static_assert(NLOHMANN_JSON_VERSION_MAJOR == 3 && NLOHMANN_JSON_VERSION_MINOR == 11 && NLOHMANN_JSON_VERSION_PATCH == 2,
    "Value's teardown is written against this version of the JSON library's storage");

namespace game::codec::detail {
inline constexpr unsigned kRecursiveFreeDepth = 128;
/// Containers being freed by recursion on this thread, one inside another.
inline constinit thread_local unsigned t_freeDepth = 0;

template <class T> void release(T* p) noexcept
{
    ValueAllocator<T> alloc;
    std::allocator_traits<ValueAllocator<T>>::destroy(alloc, p);
    std::allocator_traits<ValueAllocator<T>>::deallocate(alloc, p, 1);
}

// Frees what a value of type t holds in its storage (the library's union of pointers and numbers).
template <class Storage> [[gnu::noinline]] void freeStorage(Storage& s, nlohmann::detail::value_t t) noexcept
{
    using nlohmann::detail::value_t;
    switch (t) {
    case value_t::object:
    case value_t::array:
        break;
    case value_t::string:
        release(s.string);
        return;
    case value_t::binary:
        release(s.binary);
        return;
    default:
        return;
    }
    if (t_freeDepth < kRecursiveFreeDepth) {
        ++t_freeDepth;
        if (t == value_t::object)
            release(s.object);
        else
            release(s.array);
        --t_freeDepth;
        return;
    }
    // Deeper than that, the containers below are moved out one level at a time, each freed once
    // it holds no container, so this frame is the deepest the teardown goes.
    std::vector<Value, ValueAllocator<Value>> stack;
    auto moveOut = [&stack](Value::object_t* object, Value::array_t* array) {
        if (array) {
            for (Value& child : *array)
                if (child.is_structured())
                    stack.push_back(std::move(child));
        } else if (object) {
            for (auto& member : *object)
                if (member.second.is_structured())
                    stack.push_back(std::move(member.second));
        }
    };
    if (t == value_t::object)
        moveOut(s.object, nullptr);
    else
        moveOut(nullptr, s.array);
    while (!stack.empty()) {
        Value item(std::move(stack.back()));
        stack.pop_back();
        moveOut(item.get_ptr<Value::object_t*>(), item.get_ptr<Value::array_t*>());
    }
    if (t == value_t::object)
        release(s.object);
    else
        release(s.array);
}
} // namespace game::codec::detail

template <> inline void game::codec::Value::json_value::destroy(nlohmann::detail::value_t t)
{
    // Numbers, booleans and null own nothing: this test is all their teardown costs.
    if (t == value_t::object || t == value_t::array || t == value_t::string || t == value_t::binary)
        game::codec::detail::freeStorage(*this, t);
}
