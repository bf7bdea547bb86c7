/*
 * Fetches the mail list, claims mails and keeps the badge event in step with what is left. Each
 * claim only reports the server's confirmation through its callback; the caller must then delete
 * the entries itself, and both deletions send the badge event again.
 */
#include "game/events/mailData.h"

#include "game/events/Reply.h"
#include "game/link/Proto.h"
#include "game/shell/EventMgr.h"
#include "game/shell/ui/Popups.h"

namespace game {

void mailData::initServerData()
{
    events::request(Proto::Mail::info, [weak = std::weak_ptr(getInstance())](const Value& reply, const std::string&) {
        auto self = weak.lock();
        // The request holds only a weak reference, so a reply that arrives after the instance has
        // gone changes nothing.
        if (!self)
            return;
        const Value& r = events::result(reply);
        if (events::isSuccess(reply) && r.is_array()) {
            self->mailList.clear();
            // Three mails get keys 1, 2 and 3; deleting 2 leaves 1 and 3 unchanged.
            int key = 1;
            for (const Value& mail : r)
                self->mailList[key++] = mail;
        }
        self->updateMailTips();
    });
}

void mailData::receiveMail(const Value& peEmailNo, std::function<void()> done)
{
    events::request(Proto::Mail::getOne, Value{{"peEmailNo", peEmailNo}}, [done = std::move(done)](const Value& reply, const std::string&) {
        if (events::isSuccess(reply) && done)
            done();
    });
}

void mailData::receiveAllMails(std::function<void()> done)
{
    events::request(Proto::Mail::getAll, [done = std::move(done)](const Value& reply, const std::string&) {
        if (events::isSuccess(reply)) {
            if (done)
                done();
            return;
        }
        // A reply that is not an object, or has no retMsg string, shows no toast.
        const Value msg = reply.is_object() ? reply.value("retMsg", Value()) : Value();
        if (msg.is_string())
            ui::tipsBan(msg.get<std::string>());
    });
}

void mailData::deleteMailById(int key)
{
    mailList.erase(key);
    updateMailTips();
}

void mailData::deleteAllMail()
{
    mailList.clear();
    updateMailTips();
}

void mailData::updateMailTips() const
{
    if (G_event)
        G_event->send("setMailTips", isHaveMail());
}

} // namespace game
