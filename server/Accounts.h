#pragma once
// Guest account secrets. The server issues one random text per guest (160 bits, so it cannot
// be guessed) that serves as both account and password. It is kept only as two keyed hashes
// under the server's own key: one finds the row, the other checks the login in constant
// time. A text of that strength needs no slow password hash, which would only stall the loop.
// Rows written before keyed hashes hold an unkeyed row key and an Argon2 hash; they still
// log in (the check is slow, so the server runs it off its loop) and are rehashed on success.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

/// Initialises libsodium once; false when it cannot start (the server then refuses to run).
[[nodiscard]] bool initCrypto();

/// The server's key for guest texts. Lives in a file of its own beside the database, mode
/// 0600; losing it locks every guest out, so it is made once and never replaced.
using GuestKey = std::array<std::uint8_t, 32>;

/// Reads the key file, creating it with a fresh key when absent. Empty optional with a reason
/// when it cannot be read or written, or holds anything but a key.
[[nodiscard]] std::optional<GuestKey> loadOrCreateGuestKey(const std::filesystem::path& file, std::string* error);

/// A new guest text: "g" and 40 lowercase hex digits.
[[nodiscard]] std::string issueGuestText();

/// The row key of a guest text, keyed.
[[nodiscard]] std::vector<std::uint8_t> accountKey(std::string_view guestText, const GuestKey& key);
/// The unkeyed row key older rows were written with (BLAKE2b-256).
[[nodiscard]] std::vector<std::uint8_t> legacyAccountKey(std::string_view guestText);

/// The stored check of a guest text: "k1$" and a keyed hash in hex.
[[nodiscard]] std::string secretHash(std::string_view guestText, const GuestKey& key);
/// True when stored is a keyed check (secretHash) and text matches it; constant time.
[[nodiscard]] bool verifySecret(const std::string& stored, std::string_view guestText, const GuestKey& key);
/// True when stored is an Argon2 hash from before keyed checks.
[[nodiscard]] bool isLegacyHash(const std::string& stored);

/// Work factors of crypto_pwhash_str, kept for the older rows (and the tests that make them).
struct PasswordCost {
    unsigned long long ops;
    std::size_t memory;
    static PasswordCost interactive();
    static PasswordCost minimum();
};
/// Empty optional when hashing fails (out of memory).
[[nodiscard]] std::optional<std::string> hashPassword(std::string_view password, PasswordCost cost);
/// The slow Argon2 check; safe on any thread.
[[nodiscard]] bool verifyPassword(const std::string& hash, std::string_view password);

} // namespace server
