#pragma once
// What the progression records need of the hub, the tutorial and the activities, which are
// built apart from them: plain functions the hub sets when it exists. Each may be empty (no hub
// yet, or offline tests); the records then change their state and skip the call.
//
// Requests go through sendRequest, the request layer's send (qz.G_net) unless a test installs
// a recorder; without either the request is logged and dropped, as in offline play.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "game/link/LinkTypes.h"
#include "game/shell/Value.h"
#include "platform/core/Geometry.h"

namespace platform {
class Node;
}

namespace game::progression {

struct HubHooks {
    /// Redraws the power bar and restarts the regeneration countdown from powerRecTime.
    std::function<void()> updatePower;
    /// Marks power infinite for that many seconds and shows its countdown.
    std::function<void(double seconds)> openInfinitePower;
    /// Redraws the coin and diamond counts of the top bar.
    std::function<void()> updateTopRes;
    /// Redraws the stage number on the hub's start button.
    std::function<void()> updateStage;
    /// Registers a timed activity (C_ activityType) that ends in that many seconds.
    std::function<void(int activityType, double seconds)> addActivity;
    /// The tutorial's trigger (guideMgr::triggerChgEvent).
    std::function<void(const std::string& name)> triggerGuide;
    /// The tutorial hears of a tap on the button it points at (guideMgr::click_button), or of a
    /// touch on it that was cancelled (click_fail_button).
    std::function<void()> guideClick;
    std::function<void()> guideClickFail;
    /// The feature tutorial's tap (guideFunMgr::click_button).
    std::function<void()> guideFunClick;
    /// A copy of the power bar's icon and the icon's centre on the screen (null: no hub).
    std::function<std::pair<std::shared_ptr<platform::Node>, platform::Vec2>()> powerImg;
};

void setHubHooks(HubHooks hooks);
const HubHooks& hubHooks();

/// One request as the records send it: id, optional body, reply callback, keep-for-resend.
using Sender = std::function<void(int id, std::optional<Value> body, ReplyCallback callback, bool keep)>;

/// Test-only: every request goes to sender instead of the link (empty: back to the link).
void setSenderForTest(Sender sender);

void sendRequest(int id, std::optional<Value> body = std::nullopt, ReplyCallback callback = {}, bool keep = true);
/// True when a request would go anywhere (the link, or a test's recorder): its reply may come.
bool canSend();

/// Sends a bodiless request whose reply goes to the record kept when it arrives (a record made
/// anew meanwhile gets it, a cleared one drops it).
template <class Record>
void requestFor(int id, void (Record::*apply)(const Value&))
{
    sendRequest(id, std::nullopt, [apply](const Value& reply, const std::string&) {
        if (auto record = Record::peekInstance())
            ((*record).*apply)(reply);
    });
}

/// True for a reply envelope whose retStatus is 1.
bool isSuccess(const Value& reply);
/// retResult of a reply envelope; null when absent.
const Value& resultOf(const Value& reply);
/// retResult of a successful reply when it is a list; nullptr otherwise.
const Value* resultList(const Value& reply);

/// The two numbers of an "id_count" text (an award or a cost); empty when it is not that form.
std::optional<std::pair<long long, long long>> readIdCount(const Value& text);

} // namespace game::progression
