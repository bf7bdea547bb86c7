/*
 * Checks two key-value stores kept in files: Storage for ordinary settings and SecureStorage for
 * secrets, which holds a second copy of its file. Tests reach them through the shared instances or
 * open one directly on a path, and often look at the raw bytes and permissions on disk. Resetting
 * an instance lets the next getInstance open the file again, which is how a restart is imitated.
 * When no file can be used, a store still accepts values and keeps them in memory.
 */
#include "platform/storage/SecureStorage.h"
#include "platform/storage/Storage.h"

#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/testing/DamagedFile.h"
#include "platform/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

using testing::LogCapture;

// Reads the whole file unchanged, zero bytes included. A file that cannot be opened reads as
// empty.
std::string fileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep runs side by side out of each other's folder.
        m_dir = fs::temp_directory_path() / ("lumbrook-storage-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        Files::reset();
        Files::setDataDir(m_dir / "data");
        // Comes after the data folder is set, so the next getInstance opens its file there and not
        // where an earlier test left it.
        Storage::resetInstance();
        SecureStorage::resetInstance();
    }
    void TearDown() override
    {
        // The stores are let go before their folder is deleted.
        Storage::resetInstance();
        SecureStorage::resetInstance();
        Files::reset();
        fs::remove_all(m_dir);
    }
    fs::path plainFile() const { return m_dir / "data" / Storage::kFileName; }
    fs::path secureFile() const { return m_dir / "data" / SecureStorage::kFileName; }
    fs::path m_dir;
};

TEST_F(StorageTest, AWriteIsSeenByAStoreOpenedAfterIt)
{
    Storage& store = Storage::getInstance();
    EXPECT_TRUE(store.isPersistent());
    EXPECT_EQ(store.getString("isPlayBgMusic"), "");
    // The default is only handed back, not stored.
    EXPECT_EQ(store.getString("MusicVolume", "0.8"), "0.8");
    ASSERT_TRUE(store.setString("isPlayBgMusic", "false"));
    ASSERT_TRUE(store.setString("MusicVolume", "0"));
    ASSERT_TRUE(store.setString("MusicVolume", "0.8"));

    // A second connection while the first is still open: only a committed write shows there.
    Storage other(plainFile());
    // Written by the other connection and never flushed by hand, so each setString must commit on
    // its own.
    EXPECT_EQ(other.getString("isPlayBgMusic"), "false");
    EXPECT_EQ(other.getString("MusicVolume"), "0.8");

    Storage::resetInstance();
    Storage& reopened = Storage::getInstance();
    // The keys come back sorted by byte value, where capitals precede small letters, and not in
    // the order they were written. MusicVolume was set twice and is listed once.
    EXPECT_EQ(reopened.keys(), (std::vector<std::string>{"MusicVolume", "isPlayBgMusic"}));
    EXPECT_TRUE(reopened.remove("MusicVolume"));
    // The connection opened earlier sees the removal too, so it does not answer from a stale copy.
    EXPECT_FALSE(other.contains("MusicVolume"));
    EXPECT_TRUE(other.contains("isPlayBgMusic"));
}

TEST_F(StorageTest, KeysAndValuesAreDataNotSql)
{
    Storage store(plainFile());
    // Quotes, SQL text, zero bytes, non-ASCII bytes, an empty value and a long one must all come
    // back unchanged. The two strings with a zero byte give their length, 7 and 3, since otherwise
    // they would end at that byte.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"x'); DROP TABLE kv; --", "1"},
        {"curStage", "' OR '1'='1"},
        {"empty", ""},
        {"zh", "\xe5\xbc\x82\xe5\xb8\xb8"},
        {std::string("nul\0key", 7), std::string("a\0b", 3)},
        {"long", std::string(100000, 'v')},
    };
    for (const auto& [key, value] : entries)
        ASSERT_TRUE(store.setString(key, value)) << key;
    Storage reopened(plainFile());
    for (const auto& [key, value] : entries) {
        // find returns an optional, so a missing key compares unequal even when the expected value
        // is empty.
        EXPECT_EQ(reopened.find(key), value) << key;
    }
    EXPECT_EQ(reopened.keys().size(), entries.size());
    // Had the key been cut at its zero byte, it would be found under this shorter name.
    EXPECT_FALSE(reopened.find("nul"));
    EXPECT_TRUE(reopened.contains("empty"));
}

TEST_F(StorageTest, SecretsLiveApartInAnOwnerOnlyFile)
{
    // With no mask the system takes no permission bits away, so the 0600 found below must come
    // from the store itself and not from the user's settings.
    const mode_t oldMask = ::umask(0);
    LogCapture log;
    SecureStorage& secure = SecureStorage::getInstance();
    Storage& plain = Storage::getInstance();
    ASSERT_TRUE(secure.setString("youkePass", "s3cret-Guest-Pass"));
    ASSERT_TRUE(plain.setString("youkeAcc", "guest-1"));
    ::umask(oldMask);

    for (const auto& file : {secureFile(), SecureStorage::copyFile(secureFile())}) {
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
        // The value is found as plain bytes in both files, which gives meaning to the later checks
        // that the same search finds nothing.
        EXPECT_NE(fileBytes(file).find("s3cret-Guest-Pass"), std::string::npos) << file << ": the secret is not on disk";
    }

    EXPECT_EQ(fileBytes(secureFile()).find("guest-1"), std::string::npos);
    EXPECT_EQ(fileBytes(plainFile()).find("s3cret-Guest-Pass"), std::string::npos);
    EXPECT_FALSE(plain.contains("youkePass"));
    EXPECT_FALSE(log.contains("s3cret"));

    // Opening the store anew shows that the secret comes from disk, not from memory.
    SecureStorage::resetInstance();
    EXPECT_EQ(SecureStorage::getInstance().getString("youkePass"), "s3cret-Guest-Pass");
    EXPECT_TRUE(SecureStorage::getInstance().remove("youkePass"));
    // Deleted secrets are overwritten, not left in free pages.
    EXPECT_EQ(fileBytes(secureFile()).find("s3cret-Guest-Pass"), std::string::npos);
    EXPECT_EQ(fileBytes(SecureStorage::copyFile(secureFile())).find("s3cret-Guest-Pass"), std::string::npos);
}

// Either of the secure store's two files can be damaged: the other keeps every secret, and a file
// that can be made anew gets the secrets back.
TEST_F(StorageTest, ASecretOutlivesDamageToEitherOfItsTwoFiles)
{
    using testing::Damage;
    // Two files with five kinds of damage each make ten rounds, and each round must leave one file
    // whole.
    const fs::path files[] = {secureFile(), SecureStorage::copyFile(secureFile())};
    for (const fs::path& damaged : files) {
        for (Damage damage : {Damage::RandomBytes, Damage::Truncated, Damage::Empty, Damage::Directory, Damage::Symlink}) {
            const std::string name = damaged.filename().string() + " damage " + std::to_string(static_cast<int>(damage));
            // Each round starts from an empty folder. The instance was reset at the end of the
            // round before, so no store is open on the deleted files.
            fs::remove_all(m_dir);
            ASSERT_TRUE(SecureStorage::getInstance().setString("youkePass", "s3cret-Guest-Pass")) << name;
            ASSERT_TRUE(SecureStorage::getInstance().setString("youkeAcc", "s3cret-Guest-Pass")) << name;
            // The store is closed before the damage, so the next getInstance has to open the
            // damaged file and notice.
            SecureStorage::resetInstance();
            testing::damageFile(damaged, damage);

            LogCapture log;
            // The damage has to be reported, but the report must not contain a secret, as checked
            // further down.
            log.expectError("secure storage");
            SecureStorage& secure = SecureStorage::getInstance();
            EXPECT_TRUE(secure.isPersistent()) << name;
            EXPECT_EQ(secure.getString("youkePass"), "s3cret-Guest-Pass") << name;
            EXPECT_EQ(secure.getString("youkeAcc"), "s3cret-Guest-Pass") << name;
            EXPECT_FALSE(log.contains("s3cret")) << name;
            // An emptied file must have been written again from the other one by now. For the
            // other kinds of damage only the values are checked, not the file.
            if (damage == Damage::Empty) {
                EXPECT_NE(fileBytes(damaged).find("s3cret-Guest-Pass"), std::string::npos) << name << ": not mended";
            }
            SecureStorage::resetInstance();
        }
    }
}

TEST_F(StorageTest, SecureFileLeftOpenToOthersIsClosedAgain)
{
    fs::create_directories(secureFile().parent_path());
    { SecureStorage first(secureFile()); }
    ::chmod(secureFile().c_str(), 0644);
    // The file was just made readable to everyone; opening it again must bring 0644 back to 0600.
    SecureStorage again(secureFile());
    EXPECT_TRUE(again.isPersistent());
    struct stat st {};
    ASSERT_EQ(::stat(secureFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StorageTest, UnusableFilesLogOnceAndKeepValuesForTheRun)
{
    fs::create_directories(m_dir);
    const std::string garbage(4096, 'G');
    // The folder exists but the file the links point to does not. Opening through a link could
    // therefore create it, which the last line checks did not happen.
    fs::create_directories(m_dir / "target");
    // The secure store's copy is damaged alike, or it would keep the values on disk.
    for (const auto& broken : {m_dir / "broken.sqlite", SecureStorage::copyFile(m_dir / "broken.sqlite")})
        std::ofstream(broken, std::ios::binary) << garbage;
    for (const auto& link : {m_dir / "link.sqlite", SecureStorage::copyFile(m_dir / "link.sqlite")})
        fs::create_symlink(m_dir / "target" / "elsewhere", link);
    // An ordinary file in the place of a folder, so no path below it can be opened or created.
    std::ofstream(m_dir / "not-a-dir") << "x";

    struct Case {
        const char* name;
        bool secure;
        fs::path file;
    };
    const std::vector<Case> cases = {
        {"not a database", false, m_dir / "broken.sqlite"},
        {"not a database (secure)", true, m_dir / "broken.sqlite"},
        {"parent is a file", false, m_dir / "not-a-dir" / "x.sqlite"},
        {"secure file is a symlink", true, m_dir / "link.sqlite"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the counts below cover one store only.
        LogCapture log;
        log.expectError("");
        // Generic because the two stores are separate types used here through the same calls. A
        // write must succeed and be readable even though the store says it is not persistent.
        auto check = [&](auto& store) {
            EXPECT_FALSE(store.isPersistent()) << c.name;
            EXPECT_TRUE(store.setString("k", "v")) << c.name;
            EXPECT_EQ(store.getString("k"), "v") << c.name;
        };
        if (c.secure) {
            SecureStorage store(c.file);
            check(store);
        } else {
            Storage store(c.file);
            check(store);
        }
        // At most two lines per file: why it cannot be used, and that values stay in memory.
        EXPECT_GE(log.count(LogLevel::Error), 1u) << c.name;
        // The secure store tries two files, hence 2 times 2 lines; the plain one has a single
        // file.
        EXPECT_LE(log.count(LogLevel::Error), c.secure ? 4u : 2u) << c.name;
    }
    EXPECT_EQ(fileBytes(m_dir / "broken.sqlite"), garbage) << "a damaged file is left as it was";
    EXPECT_FALSE(fs::exists(m_dir / "target" / "elsewhere"));
}

} // namespace
} // namespace platform
