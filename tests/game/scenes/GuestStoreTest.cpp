// The guest account through a damaged store: the copy in the other store logs in, no new guest is
// registered, and the healthy copy stays as it was.
#include <filesystem>
#include <fstream>
#include <memory>

#include "ScenesTest.h"
#include "game/link/Proto.h"
#include "codec/Frame.h"
#include "game/scenes/logoScene.h"
#include "game/start/Start.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ServerConfig.h"
#include "platform/net/FakeSocketFactory.h"
#include "platform/testing/DamagedFile.h"
#include "platform/ui/Text.h"
#include "tests/support/SentFrames.h"

namespace game {
namespace {

namespace fs = std::filesystem;

using platform::testing::Damage;
using platform::testing::damageFile;

// Older: a build that kept the account in the plain store and only the password, in one file, in
// the secure store. Current: both in the secure store, which keeps each in two files.
enum class Layout { Older, Current };
// The store whose main file is damaged. The second file of the secure store is not touched by the
// damage.
enum class Which { Plain, Secure };

// One way of losing a store: how the account was laid out on disk, which store is hit and what
// happens to its file. The name becomes the test's name, so it has to be unique and made of
// letters and digits.
struct DamageCase {
    const char* name;
    Layout layout;
    Which store;
    Damage damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Used as both account and password, so whichever of the two texts survives is enough to log in
// with both fields filled.
constexpr const char* kGuest = "guest-4711";

// Runs the real login scene against a fake socket factory, with both stores on disk in the test's
// data directory. Tests write the stores first, drop the instances, spoil files, and only then
// call pressLogin(), since the scene is created there and has to meet the stores in that state.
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
        // The fake factory resolves the host named in the server setting below and accepts
        // connections by itself, so pressLogin() finds a connected peer without further steps.
        sockets = std::make_shared<platform::net::FakeSocketFactory>();
        sockets->setResolution("127.0.0.1", {platform::net::AddressFamily::IPv4});
        sockets->setAutoAccept(true);
        ServerDataMgr::setSocketFactory(sockets);
        start::loadModules();
        serverConfig.applySetting("127.0.0.1:8100");
    }
    void TearDown() override
    {
        // The link is closed while the scene and the factory still exist; the factory is taken
        // away only after that, and the base fixture goes last.
        ServerDataMgr::close();
        login.reset();
        ServerDataMgr::setSocketFactory(nullptr);
        ScenesTest::TearDown();
    }

    /// Presses the login button; the ids of the frames the client sent after it.
    std::vector<codec::Frame> pressLogin()
    {
        // A new scene is built at each call, so a test may call this repeatedly. The 3.5 seconds
        // let the scene open and the client connect before the peer is asked for.
        login = logoScene::create();
        startScene(login);
        runFor(3.5);
        auto peer = sockets->getLastPeer();
        EXPECT_NE(peer, nullptr);
        if (!peer)
            return {};
        // Drops what the client sent while connecting, so that the returned frames come from the
        // press alone and callers can expect exactly one.
        peer->clearReceived();
        EXPECT_TRUE(tap("login_btn"));
        runFor(0.2);
        return testing::sentFrames(*peer);
    }

    std::shared_ptr<platform::net::FakeSocketFactory> sockets;
    std::shared_ptr<logoScene> login;
};

// In the current layout the account is read from the healthy store file or from the secure store's
// second file. In the older one the secure store is lost whole and the plain account has to serve
// as the password too. In both, the press must send a login and no registration, which would give
// the player a new, empty account.
TEST_P(GuestStore, TheCopyInTheOtherStoreLogsIn)
{
    const auto dir = platform::Files::getDataDir();
    const fs::path plainFile = dir / platform::Storage::kFileName;
    const fs::path secureFile = dir / platform::SecureStorage::kFileName;
    // Both stores exist with content, as after some play; then one file is damaged.
    platform::Storage::getInstance().setString("isPlayBgMusic", "1");
    // The setting written above gives the plain store a file even in the current layout, where it
    // holds no account; otherwise there would be nothing to damage.
    platform::SecureStorage::getInstance().setString("youkePass", kGuest);
    if (GetParam().layout == Layout::Current)
        platform::SecureStorage::getInstance().setString("youkeAcc", kGuest);
    else
        platform::Storage::getInstance().setString("youkeAcc", kGuest);
    // Both instances are let go before the files are touched, so the scene opens the stores from
    // the damaged files and not from values held in memory.
    platform::Storage::resetInstance();
    platform::SecureStorage::resetInstance();
    // The older layout had a single secure file. If the second one stayed, the store could recover
    // from it and the plain account would never be needed.
    if (GetParam().layout == Layout::Older)
        fs::remove(platform::SecureStorage::copyFile(secureFile));
    damageFile(GetParam().store == Which::Plain ? plainFile : secureFile, GetParam().damage);

    const auto frames = pressLogin();
    ASSERT_EQ(frames.size(), 1u) << "one login, no registration";
    EXPECT_EQ(frames[0].idNumber(), Proto::login::login);
    ASSERT_TRUE(frames[0].body);
    EXPECT_EQ((*frames[0].body)["piAccount"], kGuest);
    EXPECT_EQ((*frames[0].body)["piPassword"], kGuest);

    // The account is still on disk, in the secure store (in the file left healthy, or its copy
    // made anew), and no longer in the plain one.
    platform::Storage::resetInstance();
    // Dropped once more so that the checks below read what reached the disk.
    platform::SecureStorage::resetInstance();
    EXPECT_EQ(platform::SecureStorage(secureFile).getString("youkeAcc"), kGuest);
    // The plain file is opened again only where it was not the one damaged.
    if (GetParam().store != Which::Plain) {
        EXPECT_EQ(platform::Storage(plainFile).getString("youkeAcc"), "");
    }
}

// Five kinds of damage for each of three situations: plain file in the current layout, secure file
// in the current layout, secure file in the older layout.
INSTANTIATE_TEST_SUITE_P(
    Damage, GuestStore,
    ::testing::Values(DamageCase{"PlainRandomBytes", Layout::Current, Which::Plain, Damage::RandomBytes},
                      DamageCase{"PlainTruncated", Layout::Current, Which::Plain, Damage::Truncated},
                      DamageCase{"PlainEmpty", Layout::Current, Which::Plain, Damage::Empty},
                      DamageCase{"PlainDirectory", Layout::Current, Which::Plain, Damage::Directory},
                      DamageCase{"PlainSymlink", Layout::Current, Which::Plain, Damage::Symlink},
                      DamageCase{"SecureRandomBytes", Layout::Current, Which::Secure, Damage::RandomBytes},
                      DamageCase{"SecureTruncated", Layout::Current, Which::Secure, Damage::Truncated},
                      DamageCase{"SecureEmpty", Layout::Current, Which::Secure, Damage::Empty},
                      DamageCase{"SecureDirectory", Layout::Current, Which::Secure, Damage::Directory},
                      DamageCase{"SecureSymlink", Layout::Current, Which::Secure, Damage::Symlink},
                      DamageCase{"OlderSecureRandomBytes", Layout::Older, Which::Secure, Damage::RandomBytes},
                      DamageCase{"OlderSecureTruncated", Layout::Older, Which::Secure, Damage::Truncated},
                      DamageCase{"OlderSecureEmpty", Layout::Older, Which::Secure, Damage::Empty},
                      DamageCase{"OlderSecureDirectory", Layout::Older, Which::Secure, Damage::Directory},
                      DamageCase{"OlderSecureSymlink", Layout::Older, Which::Secure, Damage::Symlink}),
    [](const auto& info) { return std::string(info.param.name); });

// Carries the tests that prepare the stores themselves. They are plain TEST_F tests without a
// parameter, so GetParam() must not be called in them.
class GuestSecret : public GuestStore {};

// Starts from an account in the plain store with healthy files. Logging in has to move it: the
// plain store loses the key and the secure one gains it.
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
    // Reads the raw file, because asking the store for the key would not show bytes that stay
    // behind after a row is deleted.
    std::ifstream plain(platform::Files::getDataDir() / platform::Storage::kFileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(kGuest), std::string::npos);
}

// With no account to be found the press registers a guest. The server's answer is accepted, but
// the secure store has nowhere to write it, so the player gets a toast about it.
TEST_F(GuestSecret, ANewGuestWithNoStoreOnDiskIsToldProgressWillNotBeKept)
{
    const auto dir = platform::Files::getDataDir();
    platform::Storage::resetInstance();
    platform::SecureStorage::resetInstance();
    damageFile(dir / platform::SecureStorage::kFileName, Damage::Directory);
    // A directory in the place of the second file as well: with only one of the two blocked, the
    // other could still keep the account.
    fs::create_directory(platform::SecureStorage::copyFile(dir / platform::SecureStorage::kFileName));
    const auto frames = pressLogin();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].idNumber(), Proto::login::touristRegister);
    // The answer carries the sequence number of the request, which ties it to the registration
    // just sent.
    sockets->getLastPeer()->deliver(*codec::encodeFrame(Proto::login::touristRegister, frames[0].sequenceNumber(),
                                                        Value{{"retStatus", 1}, {"retResult", kGuest}}));
    runFor(0.2);
    auto* toast = login->getChildByTag(ui::popupTag::tipsBan);
    ASSERT_NE(toast, nullptr);
    auto* text = toast->findByName<platform::ui::Text>("tips_text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "This device cannot keep data: your progress will not be saved");
}

// Four answers report success but bring no usable text: none at all, a number, an empty one and an
// object. After each, nothing may be stored and the login may not stay in flight, or the button
// would be dead for the player.
TEST_F(GuestSecret, ARegistrationAnsweredWithoutAnIssuedTextKeepsNoGuestAndTheNextPressRegistersAgain)
{
    const Value answers[] = {
        Value{{"retStatus", 1}},
        Value{{"retStatus", 1}, {"retResult", 4711}},
        Value{{"retStatus", 1}, {"retResult", ""}},
        Value{{"retStatus", 1}, {"retResult", Value{{"text", kGuest}}}},
    };
    for (const Value& answer : answers) {
        SCOPED_TRACE(answer.dump());
        const auto frames = pressLogin();
        ASSERT_EQ(frames.size(), 1u);
        ASSERT_EQ(frames[0].idNumber(), Proto::login::touristRegister);
        auto peer = sockets->getLastPeer();
        peer->deliver(*codec::encodeFrame(Proto::login::touristRegister, frames[0].sequenceNumber(), answer));
        runFor(0.2);
        EXPECT_FALSE(login->isLoginInFlight());
        EXPECT_FALSE(platform::SecureStorage::getInstance().find("youkeAcc"));
        // Forgets the first registration, so the one frame expected below can only come from the
        // second press.
        peer->clearReceived();
        EXPECT_TRUE(tap("login_btn"));
        runFor(0.2);
        const auto again = testing::sentFrames(*peer);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0].idNumber(), Proto::login::touristRegister);
        // Refuses the second registration, so that no request is left open and no guest is stored
        // when the next round builds its scene.
        peer->deliver(*codec::encodeFrame(Proto::login::touristRegister, again[0].sequenceNumber(), Value{{"retStatus", 0}}));
        runFor(0.2);
    }
}

} // namespace
} // namespace game
