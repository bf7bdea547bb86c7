// Nothing of its own: the target this file belongs to makes the precompiled header that the
// test binaries share.
