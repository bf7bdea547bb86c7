#pragma once
// Guest account secrets. The server issues one random text per guest (160 bits, so it cannot
// be guessed) that serves as both account and password. It is kept only as two hashes: a fast
// keyed hash to find the row, and a libsodium password hash to check the login.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

/// Work factors of crypto_pwhash_str. interactive() for the real server; tests and benchmarks
/// that create many accounts may pick minimum().
struct PasswordCost {
    unsigned long long ops;
    std::size_t memory;
    static PasswordCost interactive();
    static PasswordCost minimum();
};

/// Initialises libsodium once; false when it cannot start (the server then refuses to run).
[[nodiscard]] bool initCrypto();

/// A new guest text: "g" and 40 lowercase hex digits.
[[nodiscard]] std::string issueGuestText();

/// The row key of a guest text: BLAKE2b-256 of it.
[[nodiscard]] std::vector<std::uint8_t> accountKey(std::string_view guestText);

/// Empty optional when hashing fails (out of memory).
[[nodiscard]] std::optional<std::string> hashPassword(std::string_view password, PasswordCost cost);
[[nodiscard]] bool verifyPassword(const std::string& hash, std::string_view password);

} // namespace server
