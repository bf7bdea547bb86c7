#include "game/link/PushHandlers.h"

namespace game::net {
} // namespace game::net
