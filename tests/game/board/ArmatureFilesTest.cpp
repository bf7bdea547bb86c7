// The board's armature files load and hold every movement the board plays on them.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "game/board/BoardConstants.h"
#include "game/board/BoardTables.h"
#include "platform/armature/Armature.h"
#include "platform/files/Files.h"

namespace board::test {
namespace {

TEST(Armatures, EveryBoardArmatureLoadsWithTheMovementsTheBoardPlays)
{
    // The resource root is set and the armature cache emptied first, so the armatures come from
    // these files and not from what an earlier test left in memory.
    platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
    platform::Armature::resetCache();
    const JsonTables tables = JsonTables::loadFrom(LUMBROOK_RES_DIR);
    struct Want {
        int id;
        std::vector<const char*> movements;
    };
    // Each id is looked up in the element resource table, so a wrong row fails here as well as a
    // missing file or movement.
    const Want wants[] = {
        {301015, {"wait", "jump1", "jump2"}},
        {301020, {"wait", "jump1", "jump2"}},
        {301044, {"start"}},
        {301029, {"start"}},
        {301071, {"start"}},
        {301047, {"wait", "run", "happy"}},
        {301048, {"wait"}},
        {301021, {"wait", "run", "byatk"}},
        {303001, {"wait", "byatk"}},
        {303007, {"wait", "atk", "byatk"}},
    };
    for (const Want& w : wants) {
        const Value* row = tables.getInfoByIndex(tablePath::elemResCfg, Value(w.id));
        // A fatal check, since the row is dereferenced just below.
        ASSERT_TRUE(row) << w.id << " has a resource row";
        // Animation1 gives the file and Animation1Num the armature's name inside it.
        auto a = platform::Armature::create(
            (*row)["Animation1"].get<std::string>(), (*row)["Animation1Num"].get<std::string>());
        ASSERT_TRUE(a->getData()) << w.id << ": " << (*row)["Animation1"];
        // Movements are checked without stopping, so one run reports all that are absent.
        for (const char* m : w.movements)
            EXPECT_TRUE(a->hasMovement(m)) << w.id << " " << m;
    }
    // These effects are given by file and name directly, with no table row between.
    for (auto [file, name, movement] : {std::tuple{"sm_most_be_atk/xiaoguaishoujitx", "xiaoguaishoujitx", "start"},
             std::tuple{"boss_be_atk/bossshoujitx", "bossshoujitx", "start"},
             std::tuple{"boss_death/bossxiaoshitx", "bossxiaoshitx", "start02"}}) {
        auto a = platform::Armature::create(file, name);
        ASSERT_TRUE(a->getData()) << file;
        EXPECT_TRUE(a->hasMovement(movement)) << file;
    }
}

} // namespace
} // namespace board::test
