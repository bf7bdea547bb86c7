#pragma once
// A scripted --tap presses only what is on screen: a widget scrolled out of its scroll view is
// first scrolled into view, as a player would drag it there.
namespace platform {
class Node;
}

namespace game {

/// Moves the nearest enclosing scroll view so the node's centre is on screen, when it is not.
void bringIntoView(platform::Node& node);

} // namespace game
