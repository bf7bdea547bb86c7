#pragma once
// A panel the hub shows after adding it (the power panel): it draws itself at show(). Declared
// below the hub so the panels' owners can implement it.
namespace game {

class HubPanel {
public:
    virtual ~HubPanel() = default;
    virtual void show() = 0;
};

} // namespace game
