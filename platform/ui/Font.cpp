#include "platform/ui/Font.h"

#include "platform/core/Log.h"
#include "platform/ui/Utf8.h"
#include "platform/ui/detail/ResourcePath.h"
#include "platform/ui/sdl/TtfFont.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace platform::ui {
namespace {

// Used only when no font file opens: keeps layouts roughly sized instead of collapsing to 0.
class EstimatingFont final : public Font {
public:
    explicit EstimatingFont(int size) : m_size(size) {}
    float lineWidth(std::string_view utf8) const override
    {
        float w = 0.0f;
        for (std::size_t pos = 0; pos < utf8.size(); pos += utf8CharLength(utf8, pos))
            w += static_cast<unsigned char>(utf8[pos]) < 0x80 ? float(m_size) * 0.5f : float(m_size);
        return w;
    }
    float lineHeight() const override { return float(m_size) * 1.25f; }
    int pixelSize() const override { return m_size; }

private:
    int m_size;
};

struct Library {
    std::mutex mutex;
    std::map<std::pair<std::string, int>, std::shared_ptr<const Font>> byPath;
    std::map<std::pair<std::string, int>, std::shared_ptr<const Font>> byFile;
    std::set<std::string> reported;
};

Library& library()
{
    static Library lib;
    return lib;
}

bool isFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

} // namespace

std::string FontLibrary::resolve(std::string_view path)
{
    if (path == kSystemFont)
        return isFile(kSystemFont) ? std::string(kSystemFont) : std::string();
    std::string file = detail::resourceFile(path);
    if (isFile(file))
        return file;
    if (isFile(kSystemFont)) {
        // Info, not an error: a resource root without the copied font (a test's own root) is
        // normal, and the fallback is the same font.
        static std::set<std::string> told;
        if (told.insert(std::string(path)).second)
            logInfo("font " + std::string(path) + ": not under the resource root, using " + kSystemFont);
        return kSystemFont;
    }
    return {};
}

std::shared_ptr<const Font> FontLibrary::get(std::string_view path, int size)
{
    if (size <= 0)
        size = 1;
    auto& lib = library();
    std::lock_guard lock(lib.mutex);
    auto key = std::make_pair(std::string(path), size);
    if (auto it = lib.byPath.find(key); it != lib.byPath.end())
        return it->second;

    // Fonts are shared by the file they open from: many names falling back to one file open it
    // once per size.
    const std::string file = resolve(path);
    std::shared_ptr<const Font> font;
    if (auto it = lib.byFile.find({file, size}); it != lib.byFile.end())
        font = it->second;
    if (!font) {
        std::string error = "no such file";
        if (!file.empty())
            font = sdl::openTtfFont(file, size, error);
        if (!font) {
            if (lib.reported.insert(key.first).second)
                logError("font " + key.first + ": cannot open (" + error + "); text sizes are estimated");
            font = std::make_shared<EstimatingFont>(size);
        }
        lib.byFile.emplace(std::make_pair(file, size), font);
    }
    lib.byPath.emplace(std::move(key), font);
    return font;
}

void FontLibrary::clear()
{
    auto& lib = library();
    std::lock_guard lock(lib.mutex);
    lib.byPath.clear();
    lib.byFile.clear();
    lib.reported.clear();
}

} // namespace platform::ui
