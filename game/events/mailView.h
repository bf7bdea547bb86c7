#pragma once
// The mail layer ("mail"): one row per mail with its title, age and rewards; a row's button
// claims its mail and the claim-all button every mail. Nothing is granted until the server has
// confirmed; the rewards then go into the bag, totalled per item in one reward pop-up, and the
// claimed rows go. Rows are made once per mail and live until claimed.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/events/Awards.h"
#include "game/layers/base_layer.h"

namespace game {

class mailView : public base_layer {
public:
    static constexpr const char* kLayout = "lyt/mail/mail.lyt";
    static constexpr float kRowGap = 16.0f;
    static constexpr float kSlotGap = 15.0f;

    struct Row {
        std::shared_ptr<platform::ui::Widget> node;
        Value mail;
        std::vector<events::AwardEntry> rewards;
    };

    void init_ctor() override;
    void showEvent(const Value& arg) override;
    void buttonClickEvent(platform::ui::Widget& button) override;

    void initMailView();
    void setItem(Row& row, int key);
    void updateShow();
    void getOnceMailAward(int key);
    void getAllMailAward();
    void deleteMail(int key);
    void deleteAllMail();
    void judgeShowNotTips();

    /// An age in seconds as the whole number and the text key of its unit ("s" .. "year").
    static std::pair<long long, std::string> mailAge(long long seconds);
    /// The age label: number, unit text, then the text "before".
    static std::string mailAgeText(const Value& peInfo);

    std::map<int, Row> rows;

private:
    bool m_built = false;
};

} // namespace game
