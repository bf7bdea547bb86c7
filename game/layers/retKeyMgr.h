#pragma once
// The back-key stack (qz.G_retMgr): layers pushed by their show and popped by their close, top
// last. Holds layers weakly: a layer gone from the tree is only dropped, never closed.
#include <memory>
#include <vector>
#include "game/shell/Singleton.h"

namespace game {

class base_layer;

class retKeyMgr : public KeptInstance<retKeyMgr> {
public:

    void add(const std::shared_ptr<base_layer>& layer);
    /// Pops the last entry, whichever layer it is; nothing on an empty stack.
    void remove();
    /// Closes the top entry through its toClose when it still exists, else drops the entry.
    void onEventKey();

    std::vector<std::weak_ptr<base_layer>> retSList;
};

} // namespace game
