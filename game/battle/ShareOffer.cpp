// The share offer after some wins: a praise of how the stage was won and a reward video for
// 5 diamonds, before the next stage's panel.
#include <string>

#include "game/battle/WinRewards.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/link/Proto.h"
#include "game/link/adView.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/shell/Constants.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/ButtonBinding.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/Director.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace battle {

// Asks shareOffer for the picture number and, on 0, calls done at once and returns false.
// Otherwise it builds the panel over a mask and returns true straight away; done then runs later
// from the shared finish lambda, when a button has closed the panel. So done must not depend on
// anything that ends with this call.
bool eliminateGmaeScene::game_end_share(int movesLeft, std::function<void()> done)
{
    // Without level data the start counts as 0 moves, so one move left already gives 1 * 10 > 0
    // and offer 3.
    const int startMoves = _eliminateData ? _eliminateData->getMaxStep() : 0;
    const bool boss = _eliminateData && _eliminateData->getType() == board::levelType::boss;
    // _isNeedUpdateOnOp stands in for the replay flag. The constructor clears it on a first entry
    // and also while the current stage is 6 or lower, so a boss there counts as a first attempt.
    const int offer = shareOffer(boss, _isNeedUpdateOnOp, movesLeft, curResurrection, startMoves);
    if (offer == 0) {
        done();
        return false;
    }
    Log::i("battle: share offer %d", offer);
    const auto size = platform::Director::getInstance().getVisibleSize();
    // The mask sits at 109, one below the panel at 110, so it covers the board but not the offer.
    // It may be missing, and the cleanup in finish allows for that.
    if (auto mask = game::ui::craeteMask())
        addChild(mask, 109, "share_mask");
    // The panel's origin is the middle of the screen, so positions inside it run from minus half
    // to plus half of the visible size; size.height / 2 is the top edge.
    auto panel = platform::Node::create();
    panel->setPosition(size.width / 2, size.height / 2);
    addChild(panel, 110, "sharePanel");
    const std::string n = std::to_string(offer);
    if (auto picture = game::ui::sprite("tex/common/share/share_img_" + n + ".png")) {
        picture->setAnchorPoint({0.5f, 1.0f});
        picture->setPosition(0, size.height / 2 - 85);
        // The caption is a child of the picture, so it is placed by the picture's own size and not
        // by the screen.
        const auto ps = picture->getContentSize();
        if (game::textCfg.isEn()) {
            if (auto caption = game::ui::sprite("tex/common/share/share_en_" + n + ".png")) {
                caption->setAnchorPoint({0.5f, 0.0f});
                caption->setPosition(ps.width / 2, 20);
                picture->addChild(caption, 1, "caption");
            }
        } else {
            auto caption = game::ui::ttfLabel(30, game::getUITx(std::string_view("share_tx_" + n)).value_or(""), platform::Vec2{0.5f, 0.0f});
            caption->setPosition(ps.width / 2, 20);
            picture->addChild(caption, 1, "caption");
        }
        panel->addChild(picture, 1, "picture");
    }
    // The callbacks below can fire after the scene is gone, for instance when an ad ends late.
    // They test this handle before they touch the scene.
    std::weak_ptr<platform::Node> weak = shared_from_this();
    // Both buttons end here. The presence of "sharePanel" is the once-only mark: the first call
    // removes the panel, so a second tap or a late ad result finds none and returns without paying
    // or calling done again.
    auto finish = [this, weak, done](bool rewarded) {
        if (weak.expired() || !getChildByName("sharePanel"))
            return;
        if (rewarded) {
            if (game::G_event)
                game::G_event->send("watchVideoTask", 1);
            game::knapsackData::getInstance()->setItemNumById(game::Value(kDiamondItem), game::Value(kShareDiamonds));
            // The diamonds are the server's too: the video is reported as the share kind.
            game::progression::sendRequest(game::Proto::adVideo::watchVideo, game::Value{{"wvtype", 5}});
            Log::i("battle: share video rewarded, %d diamonds", kShareDiamonds);
        }
        // Panel and mask are removed before done runs, so whatever done opens is not left under
        // the mask.
        for (const char* name : {"sharePanel", "share_mask"})
            if (auto* node = getChildByName(name))
                node->removeFromParent(true);
        // Runs with or without a reward: closing the offer must carry the win flow on just as the
        // video does.
        done();
    };
    auto video = platform::ui::Button::create("tex/common/button/button_7.png");
    video->setName("shareVideo_bt");
    const auto vs = video->getContentSize();
    // Half the button's height is added so that its lower edge, not its middle, keeps the 45
    // margin. With a height of 1280 and a button of 80, y is -640 + 45 + 40 = -555.
    video->setPosition(0, -size.height / 2 + 45 + vs.height / 2);
    auto label = game::ui::ttfLabel(30, game::getUITx("watchVideo").value_or("Watch"), platform::Vec2{0.5f, 0.5f});
    label->setPosition(vs.width / 2 - 15, vs.height / 2);
    // Long translations are shrunk to 110 wide to stay clear of the icon at the right: a label 160
    // wide gets scale 110 / 160 = 0.6875. Shorter ones keep their size.
    if (label->getContentSize().width > 110)
        label->setScale(110 / label->getContentSize().width);
    video->addChild(label, 1);
    if (auto icon = game::ui::sprite("tex/common/share/share_video.png")) {
        icon->setAnchorPoint({1.0f, 0.5f});
        icon->setPosition(vs.width - 8, vs.height / 2);
        video->addChild(icon, 1);
    }
    panel->addChild(video, 2);
    game::buttonClick(video.get(), [weak, finish](platform::ui::Widget&) {
        if (weak.expired())
            return;
        const std::string id = game::qz.G_player ? game::toText(game::qz.G_player->getId()) : "";
        // The reward is handed over as a callback, so finish(true) waits for the ad. With no ad
        // object it is called directly and the diamonds are paid at once.
        auto reward = [finish] { finish(true); };
        if (game::qz.G_ad)
            game::qz.G_ad->adPlay(std::string(C_::cpadidType::battle_win), id, reward);
        else
            reward();
    });
    if (auto box = game::ui::sprite("tex/common/share/item_bg.png")) {
        box->setAnchorPoint({0.0f, 0.5f});
        box->setPosition(vs.width / 2 + 20, video->getPositionY());
        const auto bs = box->getContentSize();
        auto diamond = game::ui::createClickIcon(game::Value(kDiamondItem), true);
        const float w = diamond->getContentSize().width;
        // Brings the icon to 50 wide whatever its picture's size, so 100 wide gives 0.5. The test
        // keeps an icon without a size from dividing by zero.
        if (w > 0)
            diamond->setScale(50 / w);
        diamond->setPosition(bs.width / 2, bs.height / 2 + 8);
        box->addChild(diamond, 1);
        auto count = game::ui::ttfLabel(16, "x" + std::to_string(kShareDiamonds), platform::Vec2{0.5f, 0.5f});
        count->setPosition(bs.width / 2, 12);
        box->addChild(count, 2);
        panel->addChild(box, 2, "shareAward");
    }
    auto close = platform::ui::Button::create("tex/common/button/x_2.png");
    close->setName("shareClose_bt");
    close->setPosition(size.width / 2 - 50, size.height / 2 - 50);
    panel->addChild(close, 3);
    game::buttonClick(close.get(), [weak, finish](platform::ui::Widget&) {
        if (!weak.expired())
            finish(false);
    });
    // True means that the panel is up and done is still to come.
    return true;
}

} // namespace battle
