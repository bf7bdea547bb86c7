#pragma once
// The board's element pictures (ids above 300000) as the UI kit asks for them: the icon the
// target panel shows, read through the shell's loaded tables.
#include "game/shell/ui/ProgressionServices.h"

namespace game::start {

class BoardElementImages final : public ui::ElementImages {
public:
    ui::ElementImage getElemImgPath(const Value& elementId) const override;
};

} // namespace game::start
