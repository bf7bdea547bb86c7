// The guest account through a damaged store: the copy in the other store logs in, no new guest is
// registered, and the healthy copy stays as it was.
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "ScenesTest.h"
#include "game/link/Proto.h"
#include "codec/Frame.h"
#include "game/scenes/logoScene.h"
#include "game/start/Start.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ServerConfig.h"
#include "platform/net/FakeSocketFactory.h"
#include "platform/ui/Text.h"
#include "tests/support/SentFrames.h"

namespace game {
namespace {

namespace fs = std::filesystem;

enum class Damage { RandomBytes, Truncated, Empty, Directory, Symlink };
enum class Which { Plain, Secure };

struct DamageCase {
    const char* name;
    Which store;
    Damage damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kGuest = "guest-4711";

void damageFile(const fs::path& file, Damage damage)
{
    switch (damage) {
    case Damage::RandomBytes: {
        fs::remove(file);
        std::mt19937 bytes(7);
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 8192; ++i)
            out.put(static_cast<char>(bytes()));
        break;
    }
    case Damage::Truncated:
        // The header page stays, the pages of the table are cut away.
        fs::resize_file(file, fs::file_size(file) / 2);
        break;
    case Damage::Empty:
        fs::resize_file(file, 0);
        break;
    case Damage::Directory:
        fs::remove(file);
        fs::create_directory(file);
        break;
    case Damage::Symlink:
        fs::remove(file);
        fs::create_symlink(file.parent_path() / "gone" / "store.sqlite", file);
        break;
    }
}

class GuestStore : public testing::ScenesTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    void SetUp() override
    {
        ScenesTest::SetUp();
        log().expectError("no armature file");
        log().expectError("cannot read");
        log().expectError("cannot open");
        log().expectError("cannot use");
        log().expectError("in memory");
        log().expectError("failed");
        log().expectError("plain store");
        startManagers();
        sockets = std::make_shared<platform::net::FakeSocketFactory>();
        sockets->setResolution("127.0.0.1", {platform::net::AddressFamily::IPv4});
        sockets->setAutoAccept(true);
        ServerDataMgr::setSocketFactory(sockets);
        start::loadModules();
        serverConfig.applySetting("127.0.0.1:8100");
    }
    void TearDown() override
    {
        ServerDataMgr::close();
        login.reset();
        ServerDataMgr::setSocketFactory(nullptr);
        ScenesTest::TearDown();
    }

    /// Presses the login button; the ids of the frames the client sent after it.
    std::vector<codec::Frame> pressLogin()
    {
        login = logoScene::create();
        startScene(login);
        runFor(3.5);
        auto peer = sockets->getLastPeer();
        EXPECT_NE(peer, nullptr);
        if (!peer)
            return {};
        peer->clearReceived();
        EXPECT_TRUE(tap("login_btn"));
        runFor(0.2);
        return testing::sentFrames(*peer);
    }

    std::shared_ptr<platform::net::FakeSocketFactory> sockets;
    std::shared_ptr<logoScene> login;
};

TEST_P(GuestStore, TheCopyInTheOtherStoreLogsIn)
{
    const auto dir = platform::Files::getDataDir();
    const fs::path plainFile = dir / platform::Storage::kFileName;
    const fs::path secureFile = dir / platform::SecureStorage::kFileName;
    // Both files exist with content, as after some play; then one of them is damaged.
    if (GetParam().store == Which::Plain) {
        platform::Storage::getInstance().setString("isPlayBgMusic", "1");
        platform::SecureStorage::getInstance().setString("youkeAcc", kGuest);
        platform::SecureStorage::getInstance().setString("youkePass", kGuest);
    } else {
        // An older build's layout: the account in the plain store, the password in the secure one.
        platform::Storage::getInstance().setString("youkeAcc", kGuest);
        platform::SecureStorage::getInstance().setString("youkePass", kGuest);
    }
    platform::Storage::resetInstance();
    platform::SecureStorage::resetInstance();
    damageFile(GetParam().store == Which::Plain ? plainFile : secureFile, GetParam().damage);

    const auto frames = pressLogin();
    ASSERT_EQ(frames.size(), 1u) << "one login, no registration";
    EXPECT_EQ(frames[0].idNumber(), Proto::login::login);
    ASSERT_TRUE(frames[0].body);
    EXPECT_EQ((*frames[0].body)["piAccount"], kGuest);
    EXPECT_EQ((*frames[0].body)["piPassword"], kGuest);

    // The account is still on disk: the healthy copy untouched, or moved into a secure store
    // that works again (an empty file is a new, empty store).
    platform::Storage::resetInstance();
    platform::SecureStorage::resetInstance();
    if (GetParam().store == Which::Plain) {
        EXPECT_EQ(platform::SecureStorage(secureFile).getString("youkeAcc"), kGuest);
    } else {
        const bool movedIntoSecure = GetParam().damage == Damage::Empty;
        EXPECT_EQ(platform::Storage(plainFile).getString("youkeAcc"), movedIntoSecure ? "" : kGuest);
        if (movedIntoSecure) {
            EXPECT_EQ(platform::SecureStorage(secureFile).getString("youkeAcc"), kGuest);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, GuestStore,
    ::testing::Values(DamageCase{"PlainRandomBytes", Which::Plain, Damage::RandomBytes},
                      DamageCase{"PlainTruncated", Which::Plain, Damage::Truncated},
                      DamageCase{"PlainEmpty", Which::Plain, Damage::Empty},
                      DamageCase{"PlainDirectory", Which::Plain, Damage::Directory},
                      DamageCase{"PlainSymlink", Which::Plain, Damage::Symlink},
                      DamageCase{"SecureRandomBytes", Which::Secure, Damage::RandomBytes},
                      DamageCase{"SecureTruncated", Which::Secure, Damage::Truncated},
                      DamageCase{"SecureEmpty", Which::Secure, Damage::Empty},
                      DamageCase{"SecureDirectory", Which::Secure, Damage::Directory},
                      DamageCase{"SecureSymlink", Which::Secure, Damage::Symlink}),
    [](const auto& info) { return std::string(info.param.name); });

class GuestSecret : public GuestStore {};

TEST_F(GuestSecret, AnOlderPlainCopyMovesToTheSecureStoreAndNoCopyIsLeftInThePlainOne)
{
    platform::Storage::getInstance().setString("youkeAcc", kGuest);
    platform::SecureStorage::getInstance().setString("youkePass", kGuest);
    const auto frames = pressLogin();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ((*frames[0].body)["piAccount"], kGuest);
    EXPECT_FALSE(platform::Storage::getInstance().contains("youkeAcc"));
    EXPECT_EQ(platform::SecureStorage::getInstance().getString("youkeAcc"), kGuest);
    // No file readable by others holds the text, not even in a page SQLite freed.
    platform::Storage::resetInstance();
    std::ifstream plain(platform::Files::getDataDir() / platform::Storage::kFileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(kGuest), std::string::npos);
}

TEST_F(GuestSecret, ANewGuestWithNoStoreOnDiskIsToldProgressWillNotBeKept)
{
    const auto dir = platform::Files::getDataDir();
    platform::Storage::resetInstance();
    platform::SecureStorage::resetInstance();
    damageFile(dir / platform::SecureStorage::kFileName, Damage::Directory);
    const auto frames = pressLogin();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].idNumber(), Proto::login::touristRegister);
    sockets->getLastPeer()->deliver(*codec::encodeFrame(Proto::login::touristRegister, frames[0].sequenceNumber(),
                                                        Value{{"retStatus", 1}, {"retResult", kGuest}}));
    runFor(0.2);
    auto* toast = login->getChildByTag(ui::popupTag::tipsBan);
    ASSERT_NE(toast, nullptr);
    auto* text = toast->findByName<platform::ui::Text>("tips_text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "This device cannot keep data: your progress will not be saved");
}

} // namespace
} // namespace game
