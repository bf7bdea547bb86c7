#include "server/Accounts.h"

#include <sodium.h>

namespace server {

PasswordCost PasswordCost::interactive()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

bool initCrypto() { return sodium_init() >= 0; }

std::string issueGuestText()
{
    unsigned char secret[20];
    randombytes_buf(secret, sizeof secret);
    char hex[sizeof secret * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, secret, sizeof secret);
    sodium_memzero(secret, sizeof secret);
    return std::string("g") + hex;
}

std::vector<std::uint8_t> accountKey(std::string_view guestText)
{
    std::vector<std::uint8_t> key(crypto_generichash_BYTES);
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(guestText.data()),
        guestText.size(), nullptr, 0);
    return key;
}

std::optional<std::string> hashPassword(std::string_view password, PasswordCost cost)
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), cost.ops, cost.memory) != 0)
        return std::nullopt;
    return std::string(out);
}

bool verifyPassword(const std::string& hash, std::string_view password)
{
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

} // namespace server
