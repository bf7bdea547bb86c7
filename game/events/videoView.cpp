/*
 * Shows the reward of the next video with the count still left, and carries one watch from the
 * button press to the granted reward. init_ctor takes the login's count and the award rows;
 * showEvent builds the panel once; writeCount and showAward then redraw from fre, cfg and award.
 * watch refuses at zero left, otherwise plays the advert, whose callback closes the layer and
 * sends the report. The accepted reply grants what award holds at that moment, so the raise of fre
 * and the redraw come after the grant.
 */
#include "game/events/videoView.h"
#include "game/shell/Value.h"


#include "game/events/LayerKit.h"
#include "game/events/Reply.h"
#include "game/events/videoData.h"
#include "game/link/Proto.h"
#include "game/link/adView.h"
#include "game/progression/player.h"
#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/ListSort.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/UiKit.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"

namespace game {

void videoView::init_ctor()
{
    // An unknown count is taken as all watched: 5 - 5 leaves 0, so watch shows the "videoOver"
    // toast instead of playing an advert.
    fre = videoData::getInstance()->watchedToday().value_or(kDailyVideos);
    // Rows go in under their numeric Id. A row without a readable Id is skipped, and a repeated Id
    // keeps the later row.
    if (const Value* rows = game::cfg.getAllData(game::cfg.fileName.videoAward))
        for (const Value& row : *rows)
            if (auto id = row.is_object() ? readInteger(row.value("Id", Value())) : std::nullopt)
                cfg[*id] = row;
}

void videoView::writeCount()
{
    if (auto* bg = events::find(nodeAr_, "bg"))
        events::setText(bg->getChildByName<platform::ui::Text>("Text_5"),
            fillText(getUITx("videoFre").value_or(""), {Value(kDailyVideos - fre), Value(kDailyVideos)}));
}

void videoView::showAward()
{
    // The copies hang on the icon's parent, so clearing the vector alone would leave the previous
    // reward on screen.
    for (auto& icon : m_extraIcons)
        icon->removeFromParent();
    m_extraIcons.clear();
    award.clear();
    auto* icon = events::find<platform::ui::Widget>(nodeAr_, "icon");
    if (!icon)
        return;
    // fre counts finished videos, so the offer is the row after it: with 2 watched, row 3. When
    // there is no such row the icon is hidden and award stays empty.
    auto row = cfg.find(fre + 1);
    if (row == cfg.end()) {
        icon->setVisible(false);
        return;
    }
    award = events::parseAward(row->second.value("Award", Value()));
    if (award.empty()) {
        icon->setVisible(false);
        return;
    }
    icon->setVisible(true);
    auto fill = [](platform::Node& n, const events::AwardEntry& e) {
        if (auto* item = n.getChildByName<platform::ui::ImageView>("item")) {
            const auto image = ui::getIconFilePath(Value(e.id));
            item->loadTexture(image.path, image.fromSheet);
        }
        events::setText(n.getChildByName<platform::ui::Text>("sm"), "X" + std::to_string(e.num));
    };
    // The layout's icon carries the first entry and is also the pattern for the others; a copy
    // starts with the first entry's picture and number until fill overwrites them.
    fill(*icon, award.front());
    NodeList nodes{std::static_pointer_cast<platform::Node>(icon->shared_from_this())};
    for (std::size_t i = 1; i < award.size(); ++i) {
        auto copy = icon->clone();
        fill(*copy, award[i]);
        icon->getParent()->addChild(copy, icon->getLocalZOrder(), "icon" + std::to_string(i + 1));
        nodes.push_back(copy);
        m_extraIcons.push_back(copy);
    }
    if (!m_homeKnown) { // the layout's place, before any row moved it
        m_home = icon->getPosition();
        m_homeKnown = true;
    }
    // Centring moves the icon itself, so the row is placed about the saved home; using the icon's
    // current position would let the row drift from one redraw to the next.
    sort_center(nodes, kIconGap, m_home.y, m_home.x);
}

void videoView::showEvent(const Value&)
{
    // The flag is set after a successful build, so a failed one is tried again at the next show,
    // while a built panel is not built twice.
    if (m_built)
        return;
    if (!events::buildPanel(*this, kLayout))
        return;
    m_built = true;
    events::bindButtons(*this, {"exit", "queren"}, true);
    if (auto* title = events::find(nodeAr_, "Image_13"))
        events::setText(title->getChildByName<platform::ui::Text>("Text_13"), getUITx("video").value_or(""));
    if (auto* watchButton = events::find(nodeAr_, "queren"))
        events::setText(watchButton->getChildByName<platform::ui::Text>("Text_1"), getUITx("confirm").value_or(""));
    writeCount();
    showAward();
}

void videoView::watch()
{
    if (kDailyVideos - fre <= 0) {
        ui::tipsBan(getUITx("videoOver"));
        return;
    }
    // The advert and the reply can outlast the layer. Both callbacks hold it weakly and do nothing
    // once it is gone.
    std::weak_ptr<videoView> weak = std::static_pointer_cast<videoView>(shared_from_this());
    const std::string id = qz.G_player ? toText(qz.G_player->getId()) : "";
    auto reward = [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->toClose();
        events::request(Proto::adVideo::watchVideo, Value{{"wvtype", 1}}, [weak](const Value& reply, const std::string&) {
            auto layer = weak.lock();
            if (!layer || !events::isSuccess(reply))
                return;
            // The grant reads award before showAward replaces it with the next row, and fre rises
            // before both redraws: from 2 to 3, the text goes to 2 left and the offer to row 4.
            ui::getAwardPanle(events::grantAward(layer->award));
            ++layer->fre;
            layer->writeCount();
            if (G_event) {
                G_event->send("isVideoShow");
                G_event->send("watchVideoTask", 1);
            }
            layer->showAward();
        });
    };
    // With no advert object the reward step runs at once, through the same close, report and
    // reply.
    if (qz.G_ad)
        qz.G_ad->adPlay(std::string(C_::cpadidType::main_video), id, reward);
    else
        reward();
}

void videoView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string name = button.getName();
    if (name == "exit" || name == "mask")
        toClose();
    else if (name == "queren")
        watch();
}

} // namespace game
