/*
 * Maps game paths onto real files and reads them, with two settable directories and a table of
 * existence hooks kept in one process-wide state object. A game path first goes through resolve,
 * which checks its text and joins it to the resource root; the existence checks, the readers and
 * imageSize build on the result. readUserFile takes a real path instead, so it skips resolve and
 * applies its own type and size checks. Nothing locks the shared state, which is why calls have to
 * stay on one thread.
 */
#include "platform/files/Files.h"

#include "platform/core/Log.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

struct State {
    fs::path resourceRoot;
    fs::path dataDir;
    // Keyed by id, so hooks are asked in the order they were added.
    std::map<int, Files::ExistsHook> hooks;
    // Starts at 1 because an id of 0 marks a handle that owns no hook.
    int nextHookId = 1;
};

// Never destroyed: a hook handle held by a static cache may be released after every other
// static is gone.
State& state()
{
    static State* s = new State();
    return *s;
}

fs::path envPath(const char* name)
{
    // A variable set to an empty string counts as unset, so callers fall through to their next
    // choice.
    const char* value = std::getenv(name);
    return value && *value ? fs::path(value) : fs::path();
}

std::string quoted(std::string_view path)
{
    return "'" + std::string(path) + "'";
}

// A game path stays inside its root: relative, no "..", no NUL. "." parts are harmless.
bool isSafeRelative(std::string_view path)
{
    // An embedded NUL would end the name early once it reaches the system as a C string.
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return false;
    fs::path p(path);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        return false;
    // Compares whole parts: "a..b/c.png" passes, while "config/../x.json" is refused even though
    // it would land inside the root.
    return std::none_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; });
}

// A file longer than limit comes back cut to that length, not as a failure. An empty file gives an
// empty vector, distinct from the empty optional of a failed read.
std::optional<std::vector<std::uint8_t>> readFile(const fs::path& file, std::size_t limit)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    char buffer[64 * 1024];
    while (bytes.size() < limit) {
        // The last request is trimmed to what is left: with a limit of 100000, the first asks for
        // 65536 bytes and the second for 34464.
        in.read(buffer, static_cast<std::streamsize>(std::min(sizeof buffer, limit - bytes.size())));
        // A short read at the end of the file sets the fail state but still delivers bytes, so
        // they are appended before the stream is tested.
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (!in)
            break;
    }
    if (in.bad())
        return std::nullopt;
    return bytes;
}

bool isRegularFile(const fs::path& file)
{
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

std::uint32_t be32(const std::uint8_t* p)
{
    // Widened before shifting: a first byte of 0x80 or more, shifted by 24, would not fit a signed
    // int.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint16_t be16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

std::optional<ImageSize> pngSize(const std::uint8_t* data, std::size_t size)
{
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The first chunk must be IHDR: its width and height follow the chunk length and type.
    if (size < 24 || !std::equal(kSignature, kSignature + 8, data) || std::string_view(reinterpret_cast<const char*>(data + 12), 4) != "IHDR")
        return std::nullopt;
    const std::uint32_t w = be32(data + 16);
    const std::uint32_t h = be32(data + 20);
    // PNG limits both sides to 31 bits, which also keeps the casts to int in range.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return std::nullopt;
    return ImageSize{static_cast<int>(w), static_cast<int>(h)};
}

// Walks the marker segments up to the first start-of-frame; its size is the image's.
std::optional<ImageSize> jpegSize(const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return std::nullopt;
    std::size_t p = 2;
    // p stands on a marker's 0xFF byte; four bytes cover it, the marker code and the two-byte
    // length.
    while (p + 4 <= size) {
        if (data[p] != 0xFF)
            return std::nullopt;
        const std::uint8_t marker = data[p + 1];
        if (marker == 0xFF) { // fill byte
            // Moves one byte only, so the second 0xFF is tried as the start of the marker.
            ++p;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
            p += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image, or scan data before any frame
            return std::nullopt;
        const std::uint16_t length = be16(data + p + 2);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2)
            return std::nullopt;
        // C4, C8 and CC lie inside the frame range but are no frame headers: Huffman tables, a
        // reserved code and arithmetic coding conditioning.
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // One precision byte follows the length, then height before width. Length, precision
            // and both sides take 2 + 1 + 2 + 2 = 7 bytes, and the width ends just before p + 9.
            if (p + 9 > size || length < 7)
                return std::nullopt;
            const int h = be16(data + p + 5);
            const int w = be16(data + p + 7);
            if (w == 0 || h == 0)
                return std::nullopt;
            return ImageSize{w, h};
        }
        // Skips the marker and its segment: from p = 2 with a length of 16, the next marker is at
        // 20.
        p += 2 + length;
    }
    return std::nullopt;
}

} // namespace

Files::HookHandle& Files::HookHandle::operator=(HookHandle&& other) noexcept
{
    // Without the self check, moving a handle onto itself would drop its own hook. The hook
    // already owned goes first, or nothing would be left to remove it.
    if (this != &other) {
        reset();
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void Files::HookHandle::reset()
{
    // The id is cleared before the erase runs, so a second reset, even one made while the hook is
    // being destroyed, does nothing.
    if (m_id != 0)
        state().hooks.erase(std::exchange(m_id, 0));
}

fs::path Files::getResourceRoot()
{
    // Nothing is cached: a later setter call or environment change shows in the next call.
    if (!state().resourceRoot.empty())
        return state().resourceRoot;
    if (auto env = envPath("LUMBROOK_RES_DIR"); !env.empty())
        return env;
    return fs::path(LUMBROOK_DEFAULT_RES_DIR);
}

void Files::setResourceRoot(fs::path root)
{
    state().resourceRoot = std::move(root);
}

fs::path Files::getDataDir()
{
    if (!state().dataDir.empty())
        return state().dataDir;
    if (auto env = envPath("LUMBROOK_DATA_DIR"); !env.empty())
        return env;
    // A relative value is ignored, as the XDG rules ask, and HOME is tried next.
    if (auto xdg = envPath("XDG_DATA_HOME"); !xdg.empty() && xdg.is_absolute())
        return xdg / "lumbrook";
    if (auto home = envPath("HOME"); !home.empty())
        return home / ".local" / "share" / "lumbrook";
    // No home at all (a bare service account): the working directory still lets play go on.
    return fs::path(".lumbrook");
}

void Files::setDataDir(fs::path dir)
{
    state().dataDir = std::move(dir);
}

bool Files::ensureDataDir()
{
    const fs::path dir = getDataDir();
    std::error_code ec;
    // An existing directory is accepted with its mode untouched; only the creating path reaches
    // the chmod.
    if (fs::is_directory(dir, ec))
        return true;
    fs::create_directories(dir, ec);
    if (ec) {
        logError("files: cannot create the data directory '" + dir.string() + "': " + ec.message());
        return false;
    }
    // Per-user state: keep other users out.
    ::chmod(dir.c_str(), 0700);
    return true;
}

// Checks the text and not the disk, so the returned path may name nothing.
std::optional<fs::path> Files::resolve(std::string_view path)
{
    if (!isSafeRelative(path)) {
        logError("files: refused path " + quoted(path) + ": it must be relative and stay inside the resource root");
        return std::nullopt;
    }
    return getResourceRoot() / fs::path(path);
}

bool Files::fileExists(std::string_view path)
{
    auto file = resolve(path);
    return file && isRegularFile(*file);
}

bool Files::exists(std::string_view path)
{
    // A refused path ends here, before the hooks, so none of them can claim it.
    auto file = resolve(path);
    if (!file)
        return false;
    if (isRegularFile(*file))
        return true;
    // Copy first: a hook may add or drop hooks.
    const auto hooks = state().hooks;
    return std::any_of(hooks.begin(), hooks.end(), [&](const auto& entry) { return entry.second(path); });
}

Files::HookHandle Files::addExistsHook(ExistsHook hook)
{
    // The caller has to keep the returned handle: letting it go removes the hook at once.
    const int id = state().nextHookId++;
    state().hooks.emplace(id, std::move(hook));
    return HookHandle(id);
}

std::optional<std::vector<std::uint8_t>> Files::readBytes(std::string_view path)
{
    auto file = resolve(path);
    if (!file)
        return std::nullopt;
    if (!isRegularFile(*file)) {
        logError("files: cannot read " + quoted(path) + ": no such file");
        return std::nullopt;
    }
    auto bytes = readFile(*file, static_cast<std::size_t>(-1));
    if (!bytes)
        logError("files: cannot read " + quoted(path) + ": read failed");
    return bytes;
}

std::optional<std::string> Files::readUserFile(const std::filesystem::path& file, std::size_t maxBytes)
{
    const std::string shown = "'" + file.string() + "'";
    std::error_code ec;
    // status follows links, and the type is settled before the file is opened, since opening a
    // pipe could block and a device might never end.
    const auto status = fs::status(file, ec);
    if (ec || !fs::is_regular_file(status)) {
        logError("files: " + shown + " is not a regular file; not read");
        return std::nullopt;
    }
    const auto size = fs::file_size(file, ec);
    if (ec || size >= maxBytes) {
        logError("files: " + shown + " is not under " + std::to_string(maxBytes) + " bytes; not read");
        return std::nullopt;
    }
    // The file may grow between the check and the read: read one byte past the limit to see it.
    auto bytes = readFile(file, maxBytes);
    if (!bytes) {
        logError("files: cannot read " + shown);
        return std::nullopt;
    }
    if (bytes->size() >= maxBytes) {
        logError("files: " + shown + " grew past " + std::to_string(maxBytes) + " bytes; not read");
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> Files::readText(std::string_view path)
{
    auto bytes = readBytes(path);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<ImageSize> Files::imageSizeFromBytes(const std::uint8_t* data, std::size_t size)
{
    // The data() of an empty vector may be null, and imageSize passes just that for an empty file.
    if (!data)
        return std::nullopt;
    if (auto png = pngSize(data, size))
        return png;
    return jpegSize(data, size);
}

std::optional<ImageSize> Files::imageSize(std::string_view path)
{
    auto file = resolve(path);
    if (!file)
        return std::nullopt;
    if (!isRegularFile(*file)) {
        logError("files: no image " + quoted(path) + ": no such file");
        return std::nullopt;
    }
    // A JPEG's frame header can sit after large metadata segments; 1 MiB covers real files.
    auto head = readFile(*file, 1 << 20);
    if (!head) {
        logError("files: cannot read image " + quoted(path));
        return std::nullopt;
    }
    auto size = imageSizeFromBytes(head->data(), head->size());
    if (!size)
        logError("files: no image size in " + quoted(path) + ": not a PNG or JPEG, or truncated");
    return size;
}

void Files::reset()
{
    // nextHookId keeps counting, so a handle that outlives this call cannot remove a hook added
    // later under a reused id.
    state().resourceRoot.clear();
    state().dataDir.clear();
    state().hooks.clear();
}

} // namespace platform
