/*
 * Turns end times into countdown texts. Callers file a label under a key, and each tick subtracts
 * the current second from the entry's end time and writes the rest to the label. Whether an entry
 * counts hangs on endTimes_: remove and expiry clear it, updateEndTimes sets it. The calls that
 * adjust an entry look it up by key, so they must come after add or add_Node.
 */
#include "game/layers/CountdownMgr.h"

#include "game/shell/Log.h"
#include "game/shell/TextIds.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/UiKit.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
} // namespace

void CountdownMgr::startLifeCycle() { startUpdate(this, 1.0); }

void CountdownMgr::update(float dt)
{
    (void)dt;
    tick();
}

void CountdownMgr::add(const std::shared_ptr<platform::ui::Text>& label, std::optional<long long> endTime,
                       std::optional<std::string> key, std::optional<bool> isNeedText, EndFn fn)
{
    if (!label || !endTime || !key)
        return;
    Entry entry;
    entry.node_ = label;
    entry.endTimes_ = endTime;
    entry.isNeedText_ = isNeedText.value_or(true);
    entry.fun_ = std::move(fn);
    // The whole entry is overwritten, so a width, base scale or line break set earlier under this
    // key is lost and must be set again. The label gets its text at the next tick, not here.
    countDList_[*key] = std::move(entry);
}

void CountdownMgr::add_Node(const std::shared_ptr<platform::ui::Text>& label, std::optional<std::string> key,
                            std::optional<bool> isNeedText, EndFn fn)
{
    if (!label || !key)
        return;
    Entry entry;
    entry.node_ = label;
    entry.isNeedText_ = isNeedText.value_or(true);
    entry.fun_ = std::move(fn);
    countDList_[*key] = std::move(entry);
}

void CountdownMgr::updateEndTimes(std::optional<std::string> key, std::optional<long long> endTime)
{
    if (!key || !endTime)
        return;
    // The callback is still in the entry after an expiry, so a new end time makes it run again.
    if (auto it = countDList_.find(*key); it != countDList_.end())
        it->second.endTimes_ = endTime;
}

void CountdownMgr::remove(std::optional<std::string> key)
{
    if (!key)
        return;
    if (auto it = countDList_.find(*key); it != countDList_.end())
        it->second.endTimes_.reset();
}

void CountdownMgr::addLen(std::optional<double> len, std::optional<std::string> key, std::optional<double> scale)
{
    auto it = key ? countDList_.find(*key) : countDList_.end();
    if (!len || it == countDList_.end()) {
        Log::i("add len error %s %s", len ? toText(Value(*len)) : std::string("nil"), key.value_or("nil"));
        return;
    }
    it->second.len_ = len;
    it->second.initScale_ = scale.value_or(1.0);
}

void CountdownMgr::addNewLine(std::optional<std::string> key)
{
    if (!key)
        return;
    if (auto it = countDList_.find(*key); it != countDList_.end())
        it->second.isNeedNewLien_ = true;
}

const CountdownMgr::Entry* CountdownMgr::find(const std::string& key) const
{
    auto it = countDList_.find(key);
    return it == countDList_.end() ? nullptr : &it->second;
}

void CountdownMgr::tick()
{
    if (countDList_.empty())
        return;
    // Dividing drops the part second: 5999 gives 5, so an entry ending at 6 still has 1 left.
    const long long now = get_curtimes() / 1000;
    // Keys are walked in a fixed order; an end callback may add or replace entries, so the walk
    // stops right after it.
    for (auto& [key, entry] : countDList_) {
        auto label = entry.node_.lock();
        if (!label || !entry.endTimes_)
            continue;
        const long long remaining = *entry.endTimes_ - now;
        if (remaining <= 0) {
            label->setString("");
            // Copied and cleared before the call: the callback may replace this entry, which would
            // destroy the function while it runs, or set a new end time, which a later reset would
            // wipe.
            auto fn = entry.fun_;
            entry.endTimes_.reset();
            if (fn)
                fn();
            // Later keys wait a tick: if "a" and "b" both end at 100, "a" ends at 100 and "b" at
            // 101.
            return;
        }
        const std::string time = get_counttime(static_cast<double>(remaining));
        if (!entry.isNeedText_)
            label->setString(time);
        else
            label->setString(shownText(textId::timeLeft) + (entry.isNeedNewLien_ ? "\n" : " ") + time);
        // Fitted after every rewrite, because the text's width changes with the time.
        if (entry.len_)
            ui::textScale(label.get(), *entry.len_, true, entry.initScale_);
    }
}

} // namespace game
