/*
 * Derives what is stored and checked for a login, using libsodium. One server key, loaded or made
 * by loadOrCreateGuestKey, feeds keyedHash, which accountKey and secretHash call with different
 * subkey numbers; verifySecret recomputes the second and compares. Passwords take a separate path
 * through crypto_pwhash_str and need no server key. initCrypto has to succeed before the other
 * functions are used.
 */
#include "server/Accounts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>

namespace server {
namespace {

// The extra element holds the literal's closing zero. This context and the key ids below feed
// every keyed hash, so changing one means stored rows no longer match.
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "lbguest1";
constexpr std::uint64_t kLookupKeyId = 1;
constexpr std::uint64_t kCheckKeyId = 2;
constexpr std::string_view kKeyedPrefix = "k1$";

// The row key and the check are hashes under different subkeys, so one never equals the other.
std::array<unsigned char, crypto_generichash_BYTES> keyedHash(std::string_view text, const GuestKey& key, std::uint64_t use)
{
    unsigned char sub[crypto_generichash_KEYBYTES];
    static_assert(sizeof(GuestKey) == crypto_kdf_KEYBYTES);
    crypto_kdf_derive_from_key(sub, sizeof sub, use, kKdfContext, key.data());
    std::array<unsigned char, crypto_generichash_BYTES> out{};
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(), sub, sizeof sub);
    // Unlike a plain memset, sodium_memzero is not optimised away when the buffer is no longer
    // used.
    sodium_memzero(sub, sizeof sub);
    return out;
}

// Loops because read may return fewer bytes than asked or be interrupted by a signal. End of file
// also returns true, so callers must compare *got with the size they need.
bool readAll(int fd, std::uint8_t* data, std::size_t size, std::size_t* got)
{
    *got = 0;
    while (*got < size) {
        const ssize_t n = read(fd, data + *got, size - *got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        *got += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// sodium_init returns 1 when it has already run, which counts as success here.
bool initCrypto() { return sodium_init() >= 0; }

std::optional<GuestKey> loadOrCreateGuestKey(const std::filesystem::path& file, std::string* error)
{
    auto fail = [&](std::string why) -> std::optional<GuestKey> {
        if (error)
            *error = file.string() + ": " + why;
        return std::nullopt;
    };
    GuestKey key{};
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        std::size_t got = 0;
        std::uint8_t extra = 0;
        std::size_t more = 0;
        // The one-byte read after the key catches files that are too long: 31 bytes fail on got,
        // 33 bytes on more.
        const bool ok = fstat(fd, &st) == 0 && readAll(fd, key.data(), key.size(), &got) && got == key.size()
            && readAll(fd, &extra, 1, &more) && more == 0;
        close(fd);
        if (!ok)
            return fail("not a server key (expected exactly 32 bytes)");
        // The octal mask covers the group and other bits: 0640 leaves 040 and is refused, 0600
        // leaves 0.
        if ((st.st_mode & 077) != 0)
            return fail("readable by others; make it mode 0600");
        return key;
    }
    // Only a missing file leads to a new key. On another error, such as denied permission, a key
    // may well exist, and rows hashed under it would not match a fresh one.
    if (errno != ENOENT)
        return fail(std::strerror(errno));
    randombytes_buf(key.data(), key.size());
    // O_EXCL: two servers starting at once never write two different keys.
    fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // EEXIST means another process made the file since the first open, so start over and read its
    // key.
    if (fd < 0)
        return errno == EEXIST ? loadOrCreateGuestKey(file, error) : fail(std::strerror(errno));
    // A short write counts as failure. fsync comes before the key is returned, so that no row gets
    // hashed under a key not yet flushed to disk.
    const bool written = write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && fsync(fd) == 0;
    close(fd);
    if (!written) {
        // A partial file left behind would be refused as a key at the next start.
        std::filesystem::remove(file);
        return fail("cannot write the new key");
    }
    return key;
}

std::string issueGuestText()
{
    unsigned char secret[20];
    randombytes_buf(secret, sizeof secret);
    // Two digits per byte and a closing zero: 20 bytes need 41 characters.
    char hex[sizeof secret * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, secret, sizeof secret);
    sodium_memzero(secret, sizeof secret);
    return std::string("g") + hex;
}

std::vector<std::uint8_t> accountKey(std::string_view guestText, const GuestKey& key)
{
    const auto h = keyedHash(guestText, key, kLookupKeyId);
    return {h.begin(), h.end()};
}

std::vector<std::uint8_t> legacyAccountKey(std::string_view guestText)
{
    std::vector<std::uint8_t> key(crypto_generichash_BYTES);
    // A null key of length 0 selects the unkeyed hash.
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(guestText.data()),
        guestText.size(), nullptr, 0);
    return key;
}

std::string secretHash(std::string_view guestText, const GuestKey& key)
{
    const auto h = keyedHash(guestText, key, kCheckKeyId);
    char hex[crypto_generichash_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, h.data(), h.size());
    return std::string(kKeyedPrefix) + hex;
}

bool verifySecret(const std::string& stored, std::string_view guestText, const GuestKey& key)
{
    const std::string expected = secretHash(guestText, key);
    // Sizes are compared first because sodium_memcmp reads expected.size() bytes from both sides.
    // A stored text of another length, or with another prefix, simply fails.
    return stored.size() == expected.size() && sodium_memcmp(stored.data(), expected.data(), expected.size()) == 0;
}

// Searching from position 0 tests only the start of the text, and matches both "$argon2i" and
// "$argon2id".
bool isLegacyHash(const std::string& stored) { return stored.rfind("$argon2", 0) == 0; }

PasswordCost PasswordCost::interactive()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

std::optional<std::string> hashPassword(std::string_view password, PasswordCost cost)
{
    char out[crypto_pwhash_STRBYTES];
    // The result is a zero-terminated text carrying its own random salt and cost, so hashing one
    // password twice gives different texts.
    if (crypto_pwhash_str(out, password.data(), password.size(), cost.ops, cost.memory) != 0)
        return std::nullopt;
    return std::string(out);
}

bool verifyPassword(const std::string& hash, std::string_view password)
{
    // Salt and cost are read from the hash itself, so rows made at different costs can all be
    // checked.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

} // namespace server
