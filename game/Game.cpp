// The game's umbrella library: every subsystem library is linked through it.
namespace game {
int gameVersion() { return 1; }
}
