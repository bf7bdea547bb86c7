#include "platform/ui/ImageSlot.h"

#include "platform/core/Log.h"
#include "platform/sprite/Sprite.h"

namespace platform::ui {

void ImageSlot::load(std::string_view newPath, bool sheet)
{
    path = std::string(newPath);
    fromSheet = sheet;
    frame = nullptr;
    if (path.empty())
        return;
    // A cached sheet frame wins over a file of the same name either way; the flag only records
    // how the layout asked for it.
    frame = Sprite::resolveFrame(path);
    if (!frame)
        logError("image " + path + ": no sheet frame or file of that name");
}

void ImageSlot::clear()
{
    path.clear();
    fromSheet = false;
    frame = nullptr;
}

Size ImageSlot::size() const { return frame ? frame->originalSize : Size{}; }

} // namespace platform::ui
