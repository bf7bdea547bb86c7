#pragma once
// The kept instance of a manager class: getInstance() makes it on first use, clearInstance()
// drops it so the next getInstance() starts fresh (the registry's start functions, tests).
#include <memory>

namespace game {

template <class T>
class KeptInstance {
public:
    static std::shared_ptr<T> getInstance()
    {
        if (!slot())
            slot() = std::make_shared<T>();
        return slot();
    }
    static void clearInstance() { slot().reset(); }

private:
    static std::shared_ptr<T>& slot()
    {
        static std::shared_ptr<T> instance;
        return instance;
    }
};

} // namespace game
