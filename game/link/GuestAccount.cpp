#include "game/link/GuestAccount.h"

#include "game/link/LinkLog.h"
#include "platform/storage/SecureStorage.h"
#include "platform/storage/Storage.h"

namespace game::guest {
namespace {

constexpr const char* kAccountKey = "youkeAcc";
constexpr const char* kPasswordKey = "youkePass";

std::optional<std::string> nonEmpty(std::optional<std::string> text)
{
    return text && !text->empty() ? text : std::nullopt;
}

// The plain copy goes only once the secure store holds it on disk: until then it is the one
// copy that survives the run.
void moveFromPlainStore(platform::SecureStorage& secure, platform::Storage& plain)
{
    const auto legacy = nonEmpty(plain.find(kAccountKey));
    if (!legacy)
        return;
    bool held = true;
    if (!nonEmpty(secure.find(kAccountKey)))
        held = secure.setString(kAccountKey, *legacy);
    if (held && !nonEmpty(secure.find(kPasswordKey)))
        held = secure.setString(kPasswordKey, *legacy);
    if (!held || !secure.isPersistent()) {
        linklog::e("guest account left in the plain store: the secure store cannot keep it");
        return;
    }
    if (plain.remove(kAccountKey))
        linklog::i("guest account moved to the secure store");
}

} // namespace

std::optional<Credentials> load()
{
    auto& secure = platform::SecureStorage::getInstance();
    auto& plain = platform::Storage::getInstance();
    moveFromPlainStore(secure, plain);
    const auto pass = nonEmpty(secure.find(kPasswordKey));
    auto account = nonEmpty(secure.find(kAccountKey));
    if (!account)
        account = nonEmpty(plain.find(kAccountKey));
    if (!account)
        account = pass;
    if (!account)
        return std::nullopt;
    return Credentials{*account, pass.value_or(*account)};
}

bool store(const std::string& issued)
{
    auto& secure = platform::SecureStorage::getInstance();
    const bool written = secure.setString(kAccountKey, issued) && secure.setString(kPasswordKey, issued);
    // An account of an older build must not log in instead of the one just issued.
    platform::Storage::getInstance().remove(kAccountKey);
    return written && secure.isPersistent();
}

} // namespace game::guest
