// The id table and the reply notifier: pure parts, no link needed.
#include <gtest/gtest.h>

#include "game/shell/Value.h"

#include <set>
#include <string>
#include <vector>

#include "game/link/Notifer.h"
#include "game/link/Proto.h"
#include "platform/core/Guard.h"
#include "platform/testing/LogCapture.h"

namespace game {
namespace {

TEST(Proto, EveryIdIsThreeDigitsAndUnique)
{
    // A set's insert reports false for a value it already holds, so a repeated id or name is
    // caught at its second appearance and named in the message.
    std::set<int> ids;
    std::set<std::string_view> names;
    for (const auto& [name, id] : Proto::allIds()) {
        EXPECT_GE(id, 100) << name;
        EXPECT_LE(id, 999) << name;
        EXPECT_TRUE(ids.insert(id).second) << "id used twice: " << id << " " << name;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    // The size is pinned, so adding or removing an id means changing this number on purpose.
    EXPECT_EQ(ids.size(), 61u);
}

// These values are pinned one by one because a group's ids need not lie together: login has both
// 120 and 210, and adVideo has 156 and 244.
TEST(Proto, IdsThatBreakThePattern)
{
    struct Case {
        int actual;
        int expected;
    };
    const Case cases[] = {
        {Proto::Common::heartbeat, 101}, {Proto::Common::reconnection, 102}, {Proto::login::login, 120},
        {Proto::login::facebook, 122},   {Proto::adVideo::failFre, 156},     {Proto::login::playerInfo, 210},
        {Proto::service::info, 241},     {Proto::adVideo::watchVideo, 244},  {Proto::Bag::useItem, 303},
        {Proto::Mail::getAll, 503},      {Proto::buy::shopBuy, 700},         {Proto::task::receiveCarnAward, 905},
        {Proto::task::skipStage, 930},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// The returned callback keeps a reference to calls, so the vector must outlive each notifier call
// that may run it; the tag is copied. A call is stored as tag:id:body, such as a:150:1.
ReplyCallback pushTo(std::vector<std::string>& calls, std::string tag)
{
    return [&calls, tag](const Value& body, const std::string& id) { calls.push_back(tag + ":" + id + ":" + body.dump()); };
}

// Builds a complete record. Both keys are needed: send refuses a record that has headData alone.
Value recordOf(const std::string& id, Value body)
{
    return Value{{"headData", id}, {"somadata", std::move(body)}};
}

TEST(Notifer, CallbacksOfOneIdAreServedOldestFirstAndOnce)
{
    platform::testing::LogCapture log;
    Notifer n;
    std::vector<std::string> calls;
    n.addObserver("150", pushTo(calls, "a"), kNetGroup);
    n.addObserver("150", pushTo(calls, "b"), kNetGroup);
    n.addObserver("151", pushTo(calls, "c"), kNetGroup);

    // Each send uses up one callback and returns true. The third finds none left and returns
    // false, and the emptied id no longer appears in retrieve, while 151 still counts one.
    EXPECT_TRUE(n.send("150", kNetGroup, recordOf("150", 1)));
    EXPECT_TRUE(n.send("150", kNetGroup, recordOf("150", 2)));
    EXPECT_FALSE(n.send("150", kNetGroup, recordOf("150", 3)));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:150:1", "b:150:2"}));
    EXPECT_EQ(n.retrieve(kNetGroup), (std::map<std::string, std::size_t>{{"151", 1}}));
}

TEST(Notifer, ACallbackSendingTheSameIdIsServedAfterTheOnesBefore)
{
    platform::testing::LogCapture log;
    Notifer n;
    std::vector<std::string> calls;
    // The callback registers another one for its own id while it is being served. The list goes
    // from first, second to second, inner, so the new one waits its turn and is not run by the
    // same send.
    n.addObserver("181", [&](const Value&, const std::string&) {
        calls.push_back("first");
        n.addObserver("181", pushTo(calls, "inner"), kNetGroup);
    }, kNetGroup);
    n.addObserver("181", pushTo(calls, "second"), kNetGroup);

    n.send("181", kNetGroup, recordOf("181", 0));
    n.send("181", kNetGroup, recordOf("181", 0));
    n.send("181", kNetGroup, recordOf("181", 0));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second:181:0", "inner:181:0"}));
}

TEST(Notifer, ABadRecordOrAThrowingCallbackLeavesTheListSound)
{
    platform::testing::LogCapture log;
    log.expectError("error in reply callback of 200: boom");
    log.expectError("异常观察类型为空");
    std::vector<std::string> reported;
    // The hook is process-wide, so the previous one is kept and put back at the end; it also
    // refers to the local vector reported, which must not be used after this test.
    auto previous = platform::setCrashHook([&](std::string_view what, std::string_view error) {
        reported.push_back(std::string(what) + ": " + std::string(error));
    });
    log.expectError("stack traceback");
    Notifer n;
    std::vector<std::string> calls;
    n.addObserver("200", [](const Value&, const std::string&) { throw std::runtime_error("boom"); }, kNetGroup);
    n.addObserver("200", pushTo(calls, "next"), kNetGroup);

    // An incomplete record calls nothing and keeps the callbacks waiting.
    EXPECT_FALSE(n.send("200", kNetGroup, Value{{"headData", "200"}}));
    EXPECT_TRUE(log.contains("通知对象消息为空"));
    // The throwing callback is used up; the next reply reaches the next callback.
    EXPECT_TRUE(n.send("200", kNetGroup, recordOf("200", 1)));
    // Body 1 went to the throwing callback and is lost with it, so the surviving callback sees
    // only body 2.
    EXPECT_TRUE(n.send("200", kNetGroup, recordOf("200", 2)));
    EXPECT_EQ(calls, (std::vector<std::string>{"next:200:2"}));
    EXPECT_EQ(reported, (std::vector<std::string>{"reply callback of 200: boom"})) << "through the platform's guard";
    platform::setCrashHook(std::move(previous));

    n.addObserver("201", pushTo(calls, "x"), kNetGroup);
    // Removal without a group is reported as an error. The second call names the group, and the
    // list is empty afterwards.
    n.removeObserver("201", std::nullopt);
    EXPECT_TRUE(log.hasError("异常观察类型为空"));
    n.removeObserver("201", kNetGroup);
    EXPECT_TRUE(n.retrieve(kNetGroup).empty());
}

} // namespace
} // namespace game
