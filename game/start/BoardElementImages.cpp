/*
 * Answers the UI kit's request for an element picture by passing the id to the board's own lookup,
 * so both use the same rule.
 */
#include "game/start/BoardElementImages.h"

#include "game/board/BoardTables.h"
#include "game/board/eliminateLogic.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Utils.h"

namespace game::start {

ui::ElementImage BoardElementImages::getElemImgPath(const Value& elementId) const
{
    const auto id = readInteger(elementId);
    // An id that is not an integer gives an empty image.
    if (!id)
        return {};
    const board::TablesAdapter<DesignTables> tables(cfg);
    const auto img = board::eliminateLogic::getElemImgPathById(static_cast<int>(*id), nullptr, tables);
    return {img.path, img.sheetFrame};
}

} // namespace game::start
