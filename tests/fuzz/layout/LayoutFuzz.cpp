// Any bytes through the layout loader: it must give a tree or nothing, never crash or hang.
#include "platform/core/Log.h"
#include "platform/ui/LayoutLoader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        platform::setLogSink([](platform::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    auto root = platform::ui::loadLayoutFromText(
        std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    if (root)
        (void)root->clone();
    return 0;
}
