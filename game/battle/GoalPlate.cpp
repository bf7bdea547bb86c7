/*
 * Builds a goal's plate as a small node tree. The plate sprite is the root, and the element's
 * picture and the count hang on it, placed from its content size. If the element's picture does
 * not load, the plate still comes back with its count.
 */
#include "game/battle/GoalPlate.h"

#include <string>

#include "game/board/eliminateLogic.h"
#include "game/shell/DesignTables.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/Node.h"
#include "platform/ui/Text.h"

namespace battle {

std::shared_ptr<platform::Node> goalPlate(int cfgId, long long count, const board::eliminateData* data,
    const board::BoardTables& tables)
{
    std::shared_ptr<platform::Node> plate = game::ui::sprite("tex/common/stage/panzi.png");
    if (!plate)
        plate = platform::Node::create();
    plate->setAnchorPoint({0.5f, 0.5f});
    const auto ps = plate->getContentSize();
    const auto img = board::eliminateLogic::getElemImgPathById(cfgId, data, tables);
    if (auto elem = game::ui::sprite(img.path, img.sheetFrame)) {
        elem->setAnchorPoint({0.5f, 0.5f});
        const auto es = elem->getContentSize();
        // The test keeps an empty picture from dividing by zero. Each axis has its own factor: a
        // 136 x 34 picture is scaled by 0.5 and 2, so it fills 68 x 68 but is stretched.
        if (es.width > 0 && es.height > 0)
            elem->setScale(68.0f / es.width, 68.0f / es.height);
        elem->setPosition(ps.width / 2, ps.height / 2);
        plate->addChild(elem, 1);
    }
    auto label = game::ui::ttfLabel(24, std::to_string(count), platform::Vec2{1.0f, 0.0f}, platform::Color3B{60, 30, 10});
    label->setName("num");
    label->setPosition(ps.width, 0);
    plate->addChild(label, 2);
    return plate;
}

const board::BoardTables& loadedBoardTables()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const board::TablesAdapter<game::DesignTables> tables(game::cfg);
    return tables;
}

} // namespace battle
