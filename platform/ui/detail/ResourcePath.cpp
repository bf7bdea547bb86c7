#include "platform/ui/detail/ResourcePath.h"

#include "platform/files/Files.h"

namespace platform::ui::detail {

std::string resourceFile(std::string_view path)
{
    // Files refuses absolute and climbing paths (with a log line): a layout cannot name a file
    // outside the resource root.
    auto file = Files::resolve(path);
    return file ? file->string() : std::string();
}

std::optional<std::string> readResourceText(std::string_view path)
{
    if (!Files::fileExists(path))
        return std::nullopt;
    return Files::readText(path);
}

} // namespace platform::ui::detail
