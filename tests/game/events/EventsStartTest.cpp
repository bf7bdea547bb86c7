// The data managers' start requests, their replies and the hub badges they drive.
#include <limits>
#include <string>
#include <vector>

#include "EventsFixture.h"
#include "game/events/TurntableData.h"
#include "game/events/activityMgr.h"
#include "game/events/guideMgr.h"
#include "game/events/mailData.h"
#include "game/events/rankData.h"
#include "game/events/signInData.h"
#include "game/events/taskData.h"
#include "game/events/videoData.h"
#include "codec/Frame.h"
#include "platform/net/FakeSocketFactory.h"
#include "tests/support/SentFrames.h"
#include "platform/services/FakeNativeHost.h"

namespace game {
namespace {

// Feeds hand-made server replies to the event managers and checks the state and badge events that
// follow. A test calls a manager's initServerData to send the request, then reply answers it by
// id, and the fixture's listeners note the badge events as name=value strings in the order they
// fire. The managers are singletons that keep their data, so a test that needs a fresh start calls
// clearInstance before asking again. EventsBadge reuses the same fixture to run one reply per
// table row.
class EventsStart : public testing::EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        for (auto name : {"setSignInTips", "dayTaskTipsView", "carnivalTipsView", "setMailTips", "setRankTips"})
            G_event->add(name, [this, n = std::string(name)](const EventArgs& a) {
                // dayTaskTipsView carries a count and the others a flag, giving
                // "dayTaskTipsView=2" but "setMailTips=true". The name is captured as its own
                // string, since the loop variable is gone when an event fires.
                events.push_back(n + "=" + (n == "dayTaskTipsView" ? std::to_string(a.num<int>(0)) : (a.num<bool>(0) ? "true" : "false")));
            });
    }

    /// The scripted peer; the ids it receives are readable.
    std::shared_ptr<platform::net::FakePeer> connectPeer() { return peer(); }

    static std::vector<int> receivedIds(const platform::net::FakePeer& peer)
    {
        codec::FrameReader reader;
        reader.feed(peer.getReceived());
        std::vector<int> ids;
        codec::Frame frame;
        while (reader.next(frame) == codec::FrameReader::Status::Frame)
            if (frame.idNumber() != 100) // heartbeats
                ids.push_back(frame.idNumber());
        return ids;
    }

    static Value fail() { return Value{{"retStatus", 0}}; }
    static Value task(long long id, long long num, int status)
    {
        return Value{{"ptTaskId", id}, {"ptCurProcess", num}, {"ptStatus", status}};
    }

    std::vector<std::string> events;
};

TEST_F(EventsStart, InitServerDataSendsTheTenManagersRequestsInOrder)
{
    auto peer = connectPeer();
    ASSERT_NE(peer, nullptr);
    // Drops whatever the connection has already sent, so the exact list below holds only what
    // initServerData causes.
    peer->clearReceived();
    qz.initServerData();
    runFrames(2);
    // No progression records are set here, so only the events' requests leave.
    EXPECT_EQ(testing::sentIds(*peer), (std::vector<int>{401, 600, 603, 900, 903, 500, 180, 182, 183, 245, 242}));
}

TEST_F(EventsStart, SignInBadgeAndTodaysState)
{
    signInData::getInstance()->initServerData();
    // The result is the text "true" or "false", not a boolean. An already signed day sends no
    // badge event at all, rather than one saying false.
    reply(603, ok("true"));
    EXPECT_TRUE(signInData::getInstance()->getisAlrSignIn());
    EXPECT_TRUE(events.empty());

    // The signed state lives in the singleton, so the second half starts from a new one. events is
    // still empty here, which lets the last check demand exactly one entry.
    signInData::clearInstance();
    signInData::getInstance()->initServerData();
    reply(603, ok("false"));
    EXPECT_FALSE(signInData::getInstance()->getisAlrSignIn());
    EXPECT_EQ(events, std::vector<std::string>{"setSignInTips=true"});
}

TEST_F(EventsStart, TaskBadgesCountClaimableTasks)
{
    // TaskConfig rows 1 and 2 are daily tasks with TargetNum 30 and more.
    const Value& row1 = cfg.getInfoById(cfg.fileName.task, Value(1));
    const long long target = row1["TargetNum"].get<long long>();
    taskData::getInstance()->initServerData();
    // Only the first two count: status 0 with progress at or past the target. The third has
    // reached the target but has status 2, and the fourth has no progress, so the badge shows 2.
    reply(900, ok(Value::array({task(1, target, 0), task(1, target + 5, 0), task(1, target, 2), task(1, 0, 0)})));
    EXPECT_EQ(events, (std::vector<std::string>{"dayTaskTipsView=2", "carnivalTipsView=false"}));

    events.clear();
    // This reply sends both badges again. The daily count stays 2 because it comes from the
    // earlier 900 reply; the one task at its target here only turns the carnival flag on.
    reply(903, ok(Value{{"list", Value::array({task(1, target, 0)})}, {"curround", 1}, {"finishedTaskNum", 0}}));
    EXPECT_EQ(events, (std::vector<std::string>{"dayTaskTipsView=2", "carnivalTipsView=true"}));
}

TEST_F(EventsStart, TheAllDoneTaskCountsOnlyOnceEveryTaskReachedItsTarget)
{
    std::vector<taskData::Task> list(2);
    list[0].info = Value{{"TaskType", 1}, {"TargetNum", 5}};
    list[1].info = Value{{"TaskType", 11}, {"TargetNum", 1}};
    // With 4 of 5 done in the first task, this type 11 entry stays uncounted although its own 1 of
    // 1 is reached. Once the first stands at 7 both count, giving 2, and setting isDr then takes
    // this one out again, leaving 1.
    list[0].num = 4;
    list[1].num = 1;
    EXPECT_EQ(taskData::claimable(list), 0);
    list[0].num = 7;
    EXPECT_EQ(taskData::claimable(list), 2);
    list[1].isDr = true;
    EXPECT_EQ(taskData::claimable(list), 1);
}

// One row of the badge table: the reply to send, the request id it answers, and the single event
// expected from it.
struct BadgeCase {
    const char* name;
    int id;
    Value reply;
    std::string event;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name on a
// failure instead of the struct's raw bytes.
void PrintTo(const BadgeCase& c, std::ostream* os) { *os << c.name; }

class EventsBadge : public EventsStart, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(EventsBadge, ReplySetsTheBadge)
{
    // Both managers ask, so one body serves the mail and the rank rows, but only the row's id gets
    // an answer. Comparing the whole list also shows that asking alone fires no badge.
    mailData::getInstance()->initServerData();
    rankData::getInstance()->initServerData();
    reply(GetParam().id, GetParam().reply);
    EXPECT_EQ(events, std::vector<std::string>{GetParam().event});
}

// A failed mail reply still sends false, so the badge is set rather than left as it was. For the
// rank badge, a list of one entry turns it on and a list of three turns it off.
INSTANTIATE_TEST_SUITE_P(
    Replies, EventsBadge,
    ::testing::Values(
        BadgeCase{"MailWaiting", 500, Value{{"retStatus", 1}, {"retResult", Value::array({Value{{"peEmailNo", 1}}})}}, "setMailTips=true"},
        BadgeCase{"NoMail", 500, Value{{"retStatus", 1}, {"retResult", Value::array()}}, "setMailTips=false"},
        BadgeCase{"MailFailed", 500, Value{{"retStatus", 0}}, "setMailTips=false"},
        BadgeCase{"WorshipOpen", 183, Value{{"retStatus", 1}, {"retResult", Value::array({1})}}, "setRankTips=true"},
        BadgeCase{"WorshipDone", 183, Value{{"retStatus", 1}, {"retResult", Value::array({1, 2, 3})}}, "setRankTips=false"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventsStart, TheTurntableTakesAnyStatusButZeroAsSuccess)
{
    const Value prizes{{"list", Value::array({1, 2, 3})}, {"bonus", 4}};
    for (const auto& [status, kept] : std::vector<std::pair<Value, bool>>{{1, true}, {2, true}, {-1, true}, {0, false}}) {
        // A new instance for each status, or the prizes kept from the rows before would still be
        // there when status 0 is expected to leave none.
        TurntableData::clearInstance();
        TurntableData::getInstance()->initServerData();
        reply(401, Value{{"retStatus", status}, {"retResult", prizes}});
        EXPECT_EQ(TurntableData::getInstance()->getData().size(), kept ? 3u : 0u) << "retStatus " << status;
    }
}

TEST_F(EventsStart, TheVideoCountIsMainLessOne)
{
    EXPECT_EQ(readVideoFre(ok(Value{{"main", 6}})), 5);
    // The count stops at 0 instead of going to -1. A failed reply gives no value, which callers
    // can tell from a count of 0.
    EXPECT_EQ(readVideoFre(ok(Value{{"main", 0}})), 0);
    EXPECT_FALSE(readVideoFre(fail()));
    videoData::getInstance()->initServerData();
    reply(245, ok(Value{{"main", 3}}));
    EXPECT_EQ(videoData::getInstance()->watchedToday(), 2);
}

TEST_F(EventsStart, ANumberOutsideItsFieldsRangeFailsTheReply)
{
    log().expectError("refused");
    // Not finite, not whole, or too large for a signed 64-bit number; the lowest long long is here
    // because taking one off it would overflow.
    const Value bad[] = {
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<long long>::min(),
        18446744073709551616.0, std::numeric_limits<unsigned long long>::max(), 1.5,
    };
    for (const Value& v : bad) {
        // Each value goes over the wire form, as a peer would send it.
        const Value reply = *codec::decode(codec::encode(ok(Value{{"main", v}})));
        EXPECT_FALSE(readVideoFre(reply)) << v.dump();
        videoData::clearInstance();
        // Starts from a known count, main 5 less one = 4, so reading 4 afterwards shows that the
        // refused reply left the old data in place.
        videoData::getInstance()->videoFre = Value{{"main", 5}};
        videoData::getInstance()->initServerData();
        // The local Value named reply hides the fixture's method, hence the qualified call.
        EventsStart::reply(245, reply);
        EXPECT_EQ(videoData::getInstance()->watchedToday(), 4) << v.dump();

        // Set again for every value, because the pass before has left it false and the check below
        // would then prove nothing.
        qz.isGuide = true;
        qz.G_guide->initServerData();
        EventsStart::reply(242, ok(Value{{"val", v}}));
        EXPECT_FALSE(qz.isGuide) << "a refused step ends the tutorial as a failed reply does: " << v.dump();
    }
}

// Notes the tutorial's calls in order in place of a real screen, so a test can compare the whole
// sequence.
class RecordingGuideHost : public GuideHost {
public:
    void createGuideMask() override { calls.push_back("mask"); }
    void guideEnd() override { calls.push_back("end"); }
    std::vector<std::string> calls;
};

TEST_F(EventsStart, GuideProgressStartsOrEndsTheTutorial)
{
    auto host = std::make_shared<RecordingGuideHost>();
    guideMgr::setHost(host);
    int answered = 0;
    G_event->add("guideProgressEnd", [&](const EventArgs&) { ++answered; });

    qz.G_guide->initServerData();
    reply(242, ok(Value{{"val", 1}}));
    EXPECT_TRUE(qz.isGuide);
    EXPECT_EQ(host->calls, std::vector<std::string>{"mask"});
    EXPECT_EQ(answered, 1);
    qz.G_guide->startGide();
    EXPECT_TRUE(qz.G_guide->_isStart);

    // Done (-1) or a failed reply ends it quietly.
    for (const Value& r : {ok(Value{{"val", -1}}), fail()}) {
        host->calls.clear();
        // Put back to true so that false below is the work of this reply and not left over from
        // the previous pass.
        qz.isGuide = true;
        qz.G_guide->initServerData();
        reply(242, r);
        EXPECT_FALSE(qz.isGuide);
        EXPECT_EQ(host->calls, std::vector<std::string>{"end"});
    }
    // One for the reply with step 1 and one for each of the two passes above: the event also fires
    // when the tutorial ends or the request fails.
    EXPECT_EQ(answered, 3);

    // Starting with no step ends it and reports "end" natively.
    auto native = std::make_shared<platform::services::FakeNativeHost>();
    native->setAutoAnswer("");
    platform::services::Services::setNativeHost(native);
    // A new manager has received no step. qz.G_guide still points to the old instance, so it has
    // to be taken anew before startGide.
    guideMgr::clearInstance();
    qz.G_guide = guideMgr::getInstance();
    host->calls.clear();
    qz.G_guide->startGide();
    runFrames(1);
    EXPECT_EQ(host->calls, std::vector<std::string>{"end"});
    // Must stop the test when the list is empty, since back() on an empty list is undefined.
    ASSERT_FALSE(native->getPayloads().empty());
    EXPECT_NE(native->getPayloads().back().find("\"end\""), std::string::npos);
    // The host is held statically and would otherwise outlive this test.
    guideMgr::setHost({});
}

} // namespace
} // namespace game
