#pragma once
// The mail box: the server's mails, fetched once per hub load, keyed by their place in that
// list (a claimed mail leaves its key free; the others keep theirs), and the hub's mail badge.
// A claim is confirmed by the server before the caller grants anything.
#include <functional>
#include <map>

#include "game/shell/Singleton.h"
#include "game/shell/Value.h"

namespace game {

class mailData : public KeptInstance<mailData> {
public:
    /// Sends 500; a successful reply fills the list; the badge follows in every case.
    void initServerData();

    const std::map<int, Value>& getMail() const { return mailList; }
    /// Claims one mail (501 {peEmailNo}); done runs once the server confirms.
    void receiveMail(const Value& peEmailNo, std::function<void()> done);
    /// Claims every mail (503); done runs once confirmed; a refusal toasts the reply's retMsg.
    void receiveAllMails(std::function<void()> done);
    void deleteMailById(int key);
    void deleteAllMail();
    bool isHaveMail() const { return !mailList.empty(); }
    /// Sends "setMailTips" with isHaveMail().
    void updateMailTips() const;

    /// Mails by key, from 1 in the server's order.
    std::map<int, Value> mailList;
};

} // namespace game
