#pragma once
// The game's two file areas: the resource root (the shipped files under res/, read-only) and
// the user data directory (storage databases and other per-user state). Game paths are relative
// to the resource root, '/'-separated, as the game names them ("config/Item.json").
// A path that is absolute or climbs out of the root ("..") is refused with a logged error.
// Loaders log and return an empty optional on a missing or malformed file; nothing here throws.
// All calls are for the main thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct ImageSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

class Files {
public:
    /// Answers true when a game path counts as existing without a file (a cached sprite frame).
    using ExistsHook = std::function<bool(std::string_view path)>;

    /// Removes its hook when destroyed or reset. Outliving Files' own state is harmless.
    class [[nodiscard]] HookHandle {
    public:
        HookHandle() = default;
        explicit HookHandle(int id) : m_id(id) {}
        HookHandle(HookHandle&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}
        HookHandle& operator=(HookHandle&& other) noexcept;
        HookHandle(const HookHandle&) = delete;
        HookHandle& operator=(const HookHandle&) = delete;
        ~HookHandle() { reset(); }
        void reset();

    private:
        int m_id = 0;
    };

    /// The resource root: the setter's value, else env LUMBROOK_RES_DIR, else res/ of the checkout.
    static std::filesystem::path getResourceRoot();
    /// An empty path restores the default.
    static void setResourceRoot(std::filesystem::path root);

    /// The user data directory: the setter's value, else env LUMBROOK_DATA_DIR, else
    /// $XDG_DATA_HOME/lumbrook (~/.local/share/lumbrook). Not created here: see ensureDataDir.
    static std::filesystem::path getDataDir();
    /// An empty path restores the default.
    static void setDataDir(std::filesystem::path dir);
    /// Creates the data directory (mode 0700) when missing; false and a log line on failure.
    static bool ensureDataDir();

    /// The file a game path names under the resource root; empty (and a log line) when the path
    /// is empty, absolute or escapes the root.
    static std::optional<std::filesystem::path> resolve(std::string_view path);

    /// True when the file exists under the root or any exists hook claims the path. Never logs
    /// for a missing file (callers probe); a refused path is logged and answers false.
    static bool exists(std::string_view path);
    /// True only for a real file under the root, hooks ignored.
    static bool fileExists(std::string_view path);
    static HookHandle addExistsHook(ExistsHook hook);

    /// The whole file; empty and one log line when missing or unreadable.
    static std::optional<std::string> readText(std::string_view path);
    static std::optional<std::vector<std::uint8_t>> readBytes(std::string_view path);

    /// A file of the user's own folders (a setting), read only when it is a regular file (after
    /// links) of at most maxBytes: a link to a device or an oversized file would otherwise grow the
    /// game without bound. Empty and one log line naming the file otherwise.
    static constexpr std::size_t kMaxUserFileBytes = 64 * 1024;
    static std::optional<std::string> readUserFile(const std::filesystem::path& file,
                                                   std::size_t maxBytes = kMaxUserFileBytes);

    /// Width and height read from a PNG or JPEG header; empty and a log line when the file is
    /// missing, of another kind or truncated.
    static std::optional<ImageSize> imageSize(std::string_view path);
    /// The same from bytes already in memory; no log.
    static std::optional<ImageSize> imageSizeFromBytes(const std::uint8_t* data, std::size_t size);

    /// Test-only: both directories back to their defaults, every hook dropped.
    static void reset();
};

} // namespace platform
