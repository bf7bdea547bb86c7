#pragma once
// The feature tutorials (qz.G_guideFunc): short guides shown the first time a feature opens.
// Made at start with the other managers; its guides build on it.
#include "game/shell/Singleton.h"

namespace game {

class guideFunMgr : public KeptInstance<guideFunMgr> {};

} // namespace game
