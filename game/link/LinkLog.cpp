/*
 * Passes each message as an argument to "%s", so percent signs in it stay literal.
 */
#include "game/link/LinkLog.h"

#include "game/shell/Log.h"

namespace game::linklog {

void d(std::string_view message) { Log::d("%s", message); }
void i(std::string_view message) { Log::i("%s", message); }
void e(std::string_view message) { Log::e("%s", message); }

} // namespace game::linklog
