/*
 * Answers a payment payload through an answer channel with the fixed text given at construction,
 * and only logs anything else; the caller gets the channel's token back either way.
 */
#include "game/app/StandInStore.h"

#include "game/shell/Log.h"
#include "game/shell/Value.h"

namespace game::run {

platform::services::NativeCall StandInStore::sendVex(std::string_view json, Answer onAnswer)
{
    auto [token, channel] = platform::services::AnswerChannel::open();
    const Value payload = Value::parse(json, nullptr, false);
    if (payload.is_object() && payload.value("act", Value()) == "pay") {
        Log::i("stand-in store: offer %s answered %s (no money moves)", toText(payload.value("id", Value())), m_answer);
        // The callback and the answer are copied into the posted task, so the reply does not read
        // the store when it runs later.
        channel.post([onAnswer, answer = m_answer] {
            if (onAnswer)
                onAnswer(answer);
        });
    } else {
        Log::i("stand-in store: %s is not a payment; no answer", toText(payload.value("act", Value())));
    }
    return {std::move(token), true, "stand-in"};
}

} // namespace game::run
