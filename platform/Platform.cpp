// The platform layer's umbrella library: every module library is linked through it.
namespace platform {
int platformLayerVersion() { return 1; }
}
