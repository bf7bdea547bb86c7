#pragma once
// A stand-in payment store behind the native host, for tests and demonstrations only: every
// "pay" payload is answered with the one answer it was made with ("1" paid, "2" failed, "3" no
// usable account), at the next input step, with a log line. No money moves. Other payloads are
// logged and never answered, as the desktop build has no other native service.
#include <string>

#include "platform/services/NativeHost.h"

namespace game::run {

class StandInStore : public platform::services::NativeHost {
public:
    explicit StandInStore(std::string answer) : m_answer(std::move(answer)) {}
    [[nodiscard]] platform::services::NativeCall sendVex(std::string_view json, Answer onAnswer) override;

private:
    std::string m_answer;
};

} // namespace game::run
