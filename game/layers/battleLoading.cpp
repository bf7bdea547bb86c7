/*
 * Shows a loading screen while sprite sheets are registered behind it. startLoading picks the
 * sheet list, dresses the layout with a random picture and tip, and hands step to the scheduler.
 * step counts up to 10, waits until the hold is lifted, then loads one sheet per update and calls
 * the callback after the last. The object must be owned by a shared_ptr, because the hub's hold
 * takes a weak pointer to it.
 */
#include "game/layers/battleLoading.h"

#include <cmath>

#include "game/shell/DesignTables.h"
#include "game/shell/Log.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/ButtonBinding.h"
#include "game/shell/ui/LayoutUt.h"
#include "game/shell/ui/Schedule.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/sprite/SpriteFrameCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
// Reached by one point per update, so the length of the climb depends on the frame rate, not on a
// set time.
constexpr double kClimbEnd = 10.0;
// Must be a whole number below kClimbEnd: step compares the count with == while adding 1.0 at a
// time, and a value it skipped would leave the hold on for good.
constexpr double kHoldAt = 8.0;
constexpr double kHubHoldSeconds = 1.5;
constexpr float kBob = 30.0f;
constexpr float kBobSeconds = 2.0f;

platform::Random& loadingRandom()
{
    // One stream for every loading screen of the run, from the game's root seed.
    static platform::Random random = platform::Director::getInstance().getRandomStream("loading");
    static std::uint64_t seed = platform::Director::getInstance().getRootSeed();
    // The static stream is made once, so without this check a new root seed would go on drawing
    // from the old one.
    if (seed != platform::Director::getInstance().getRootSeed()) {
        seed = platform::Director::getInstance().getRootSeed();
        random = platform::Director::getInstance().getRandomStream("loading");
    }
    return random;
}
} // namespace

std::shared_ptr<battleLoading> battleLoading::create() { return std::make_shared<battleLoading>(); }

std::vector<std::string> battleLoading::sheetsFor(const std::optional<std::string>& kind)
{
    // An absent kind does not equal the hub's, so it gets the battle list.
    if (kind == kHubKind)
        return {
            "tileMap_m2/elem/Plist.plist",
            "tex/common/card/card.plist",
            "tex/common/bag/Plist.plist",
            "tex/common/mainUI/Plist.plist",
            "tex/common/turntable/turntable.plist",
            "tex/common/shop/shop.plist",
            "tex/common/world_boss/world_boss.plist",
        };
    return {
        "anim/animation/301001_db/jichutx_hong.plist",
        "anim/animation/301002_db/jichutx_huang.plist",
        "anim/animation/301003_db/jichutx_lan.plist",
        "anim/animation/301004_db/jichutx_lv.plist",
        "anim/animation/301005_db/jichutx_cheng.plist",
        "anim/animation/301006_db/jichutx_zi.plist",
        "tileMap_m2/elem.plist",
    };
}

// Returns the list at once; the sheets are loaded later by step, and done is called from there.
std::vector<std::string> battleLoading::startLoading(std::function<void()> done, std::optional<std::string> kind)
{
    auto& director = platform::Director::getInstance();
    const auto visible = director.getVisibleSize();
    m_onDone = std::move(done);
    m_isHub = kind == kHubKind;
    m_sheets = sheetsFor(kind);
    playEffect("10010");

    setContentSize(visible);
    m_layout = platform::ui::loadLayout(kLayout);
    platform::Node* bg = nullptr;
    platform::Node* mid = nullptr;
    platform::ui::ImageView* up = nullptr;
    // Without a layout there is nothing to see, but the counting and the sheet loading go on.
    if (m_layout) {
        addChild(m_layout);
        m_layout->setContentSize(visible);
        bg = m_layout->findByName("bg");
        mid = m_layout->findByName("mid_node");
        up = m_layout->findByName<platform::ui::ImageView>("up_bg");
        m_bar = m_layout->findByName<platform::ui::LoadingBar>("loading");
        m_num = m_layout->findByName<platform::ui::Text>("loading_num");
        if (bg) {
            bg->setContentSize(visible);
            bg->setPosition(visible.width / 2, visible.height / 2);
        }
        if (mid)
            layoutUt::getScale(*mid);
    }

    // Gives 1, 2 or 3, where 1 keeps the layout's own picture. Drawn even when up_bg is missing,
    // so the tip draw that follows takes the same place in the stream.
    const std::uint32_t draw = loadingRandom().below(3) + 1;
    if (up && draw > 1)
        up->loadTexture(draw == 2 ? "tex/common/loading/loading2.png" : "tex/common/loading/loading3.png");

    if (m_layout) {
        for (int i = 1; i <= 4; ++i) {
            auto* img = m_layout->findByName("img_" + std::to_string(i));
            if (!img)
                continue;
            // Odd pictures start towards -30 and even ones towards +30, so neighbours move against
            // each other. The second move undoes the first, so a 4-second round ends where it
            // began and nothing drifts.
            const float dir = (i % 2 == 1) ? -kBob : kBob;
            platform::runAction(*img, platform::RepeatForever::create(platform::Sequence::create({
                platform::MoveBy::create(kBobSeconds, {0.0f, dir}),
                platform::MoveBy::create(kBobSeconds, {0.0f, -dir}),
            })));
        }
    }

    // An empty or missing tips table shows no tip.
    if (const Value* tipsTable = cfg.getAllData(cfg.fileName.TipsConfig); tipsTable && tipsTable->is_array()
        && !tipsTable->empty()) {
        // The check for an empty table above keeps this index in range.
        const Value& record = (*tipsTable)[loadingRandom().below(static_cast<std::uint32_t>(tipsTable->size()))];
        auto* tips = m_layout ? m_layout->findByName<platform::ui::Text>("tips") : nullptr;
        if (tips && record.is_object() && record.contains("Tips"))
            tips->setString(getUITx(record["Tips"]).value_or(""));
    }

    if (m_isHub) {
        // The background was looked up as a plain node, so its picture is swapped only if it
        // really is an image.
        if (auto* bgImage = dynamic_cast<platform::ui::ImageView*>(bg)) {
            bgImage->loadTexture("tex/common/bg/loading_main_ui.png");
            bgImage->setPosition(visible.width / 2, visible.height / 2);
        }
        if (mid && bg)
            mid->setPosition(bg->getContentSize().width / 2, bg->getContentSize().height / 2);
        if (up)
            up->setVisible(false);
    } else {
        if (mid)
            mid->setPosition(visible.width / 2, visible.height / 2);
        // Only a swapped-in picture is moved; with draw 1 the layout's own placing stands.
        if (up && draw > 1)
            up->setPosition(0.0f, 60.0f);
    }

    // Set before step is scheduled; it keeps the sheets from loading until the count has passed
    // kHoldAt.
    m_hold = true;
    m_count = 0.0;
    m_next = 0;
    m_startTime = director.getClock().now();
    director.getScheduler().scheduleUpdate(*this, [this](float) { step(); });
    return m_sheets;
}

void battleLoading::show(const std::string& percentText)
{
    // The bar reads m_count while the number takes the caller's text, so m_count must be updated
    // before this call.
    if (m_bar)
        m_bar->setPercent(static_cast<float>(m_count));
    if (m_num)
        m_num->setString(percentText);
}

void battleLoading::step()
{
    if (m_done)
        return;
    if (m_count < kClimbEnd) {
        // Met once, on the update that takes the count from 8 to 9. A battle lifts the hold there
        // and then; the hub lifts it 1.5 seconds later, so its bar can stand at 10% in the
        // meantime.
        if (m_count == kHoldAt) {
            if (m_isHub) {
                // The screen may be gone when the delay ends, so the timer must not own it.
                std::weak_ptr<Node> weak = shared_from_this();
                delayTrigger(kHubHoldSeconds, [weak] {
                    if (auto self = std::static_pointer_cast<battleLoading>(weak.lock()))
                        self->m_hold = false;
                });
            } else {
                m_hold = false;
            }
        }
        m_count += 1.0;
        show(std::to_string(static_cast<int>(m_count)) + "%");
        return;
    }
    if (m_hold)
        return;
    if (m_next < m_sheets.size()) {
        // One sheet per update lets the bar move between loads.
        platform::SpriteFrameCache::getInstance().addSpriteFrames(m_sheets[m_next]);
        // With 7 sheets each adds about 12.86: the count goes from 10 to 22.86 and 35.71, shown as
        // 22% and 35%.
        m_count += 90.0 / static_cast<double>(m_sheets.size());
        ++m_next;
        show(std::to_string(static_cast<int>(std::floor(m_count))) + "%");
    }
    // Ends on the last sheet, not on the count: shares of 90 need not add up to exactly 100.
    if (m_next >= m_sheets.size()) {
        m_done = true;
        const double seconds = platform::Director::getInstance().getClock().now() - m_startTime;
        Log::i("加载时间%f", seconds);
        m_count = 100.0;
        show("100%");
        platform::Director::getInstance().getScheduler().unscheduleUpdate(*this);
        // Moved out and cleared first, so the callback runs once and what it captured is released
        // when this block ends. The layout is still up while it runs.
        auto done = std::move(m_onDone);
        m_onDone = nullptr;
        if (done)
            done();
        if (m_layout) {
            m_layout->removeFromParent();
            m_layout.reset();
            // Both point into the layout just released, so they must not outlive it.
            m_bar = nullptr;
            m_num = nullptr;
        }
    }
}

} // namespace game
