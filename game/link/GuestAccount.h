#pragma once
// The guest account kept on this device. The server issues one text that is both the account and
// the password, so it is a secret: it lives only in the secure store (which keeps each value in
// two files), under "youkeAcc" and "youkePass", and either copy logs in when the other cannot be
// read. An older build kept
// "youkeAcc" in the plain store; load() moves that copy into the secure store and deletes the
// plain one once the secure store keeps it on disk. Nothing here logs an account or a password.
#include <optional>
#include <string>

namespace game::guest {

struct Credentials {
    std::string account;
    std::string password;
};

/// The stored guest, from whichever copy can be read; empty only when no copy can be read, the
/// one case in which a new guest is registered.
std::optional<Credentials> load();

/// Keeps a newly issued guest text in the secure store. False when it is kept for this run only
/// (the secure store could not be opened on disk or the write failed): the player must be told
/// that progress will not be kept on this device.
bool store(const std::string& issued);

} // namespace game::guest
