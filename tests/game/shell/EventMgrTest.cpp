/*
 * Exercises the event bus: listeners are registered under a name, a send hands its arguments to
 * them in order of registration, and what the last one returns comes back as a std::any. The
 * fixture builds a new bus for each of its tests, so no registration carries over, and its log
 * capture lets refusals be asserted. Other cases change the listener list in the middle of a send,
 * convert arguments, and replace the shared instance, which is process-wide and therefore cleared
 * before and after use.
 */
#include "game/shell/EventMgr.h"

#include <gtest/gtest.h>

#include "LogCapture.h"

namespace game {
namespace {

class EventBus : public ::testing::Test {
protected:
    testing::LogCapture log;
    eventMgr bus;
};

TEST_F(EventBus, ListenersRunInOrderAndTheLastResultWins)
{
    std::vector<int> calls;
    bus.add("checkSpace", [&](const EventArgs& a) {
        calls.push_back(1);
        return a.num<int>(0) + 1;
    });
    // This listener settles the type as well as the value: 5 read as a double and doubled gives
    // 10.0, while the 6 of the first listener is dropped.
    bus.add("checkSpace", [&](const EventArgs& a) {
        calls.push_back(2);
        return a.num<double>(0) * 2;
    });
    const std::any result = bus.send("checkSpace", 5);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    ASSERT_NE(std::any_cast<double>(&result), nullptr);
    EXPECT_EQ(std::any_cast<double>(result), 10.0);
}

TEST_F(EventBus, ALastListenerReturningNothingMakesTheResultNothing)
{
    bus.add("e", [](const EventArgs&) { return 1; });
    // A listener returning void counts as an empty result, which replaces the 1 before it instead
    // of leaving it in place.
    bus.add("e", [](const EventArgs&) {});
    EXPECT_FALSE(bus.send("e").has_value());
}

TEST_F(EventBus, AListenerAddedTwiceRunsTwice)
{
    int n = 0;
    const eventMgr::Listener fn = [&](const EventArgs&) { return std::any(++n); };
    bus.add("e", fn);
    bus.add("e", fn);
    bus.send("e");
    EXPECT_EQ(n, 2);
}

TEST_F(EventBus, AListenerAddedDuringASendRunsFromTheNextSend)
{
    int late = 0;
    // The first send only registers the inner listener, so late stays 0. The second runs it once
    // and registers another, which again has to wait.
    bus.add("e", [&](const EventArgs&) { bus.add("e", [&](const EventArgs&) { ++late; }); });
    bus.send("e");
    EXPECT_EQ(late, 0);
    bus.send("e");
    EXPECT_EQ(late, 1);
}

TEST_F(EventBus, AListenerDroppingItsOwnNameStopsTheRestOfTheSend)
{
    int second = 0;
    // The name is removed while its own list is being run, so the send has to survive losing that
    // list and must not go on to the second listener.
    bus.add("paySeccess", [&](const EventArgs&) { bus.delelEvent("paySeccess"); });
    bus.add("paySeccess", [&](const EventArgs&) { ++second; });
    EXPECT_FALSE(bus.send("paySeccess").has_value());
    EXPECT_EQ(second, 0);
    EXPECT_EQ(bus.getEventFuncListByKey("paySeccess"), nullptr);
}

TEST_F(EventBus, NestedSendsFinishInsideTheOuterOne)
{
    std::vector<std::string> order;
    bus.add("inner", [&](const EventArgs&) { order.push_back("inner"); });
    bus.add("outer", [&](const EventArgs&) {
        order.push_back("outer-begin");
        bus.send("inner");
        order.push_back("outer-end");
    });
    bus.send("outer");
    EXPECT_EQ(order, (std::vector<std::string>{"outer-begin", "inner", "outer-end"}));
}

TEST_F(EventBus, RefusalsAndMissesAreLoggedAndHarmless)
{
    bus.add("e", eventMgr::Listener());
    bus.add("", [](const EventArgs&) {});
    EXPECT_TRUE(log.contains("事件注册失败"));
    EXPECT_TRUE(bus.eventList.empty());
    EXPECT_FALSE(bus.send("nobody").has_value());
    EXPECT_TRUE(log.contains("触发事件失败 nobody"));
}

TEST(EventArgs, ConvertsBetweenArithmeticTypesAndReadsTexts)
{
    eventMgr bus;
    // num converts between arithmetic types, so 3.9 is cut to 3 and true reads as 1; a text or an
    // index past the five arguments gives 0. get converts nothing: argument 1 holds a float, so
    // asking for an int gives null.
    bus.add("e", [](const EventArgs& a) {
        EXPECT_EQ(a.num<int>(0), 3);
        EXPECT_EQ(a.num<double>(1), 2.5);
        EXPECT_EQ(a.num<int>(2), 1);
        EXPECT_EQ(a.text(3), "literal");
        EXPECT_EQ(a.num<int>(3), 0);
        EXPECT_EQ(a.num<int>(9), 0);
        EXPECT_EQ(a.text(9), "");
        ASSERT_NE(a.get<std::vector<int>>(4), nullptr);
        EXPECT_EQ(a.get<std::vector<int>>(4)->size(), 2u);
        EXPECT_EQ(a.get<int>(1), nullptr);
    });
    testing::LogCapture quiet;
    bus.send("e", 3.9, 2.5f, true, "literal", std::vector<int>{1, 2});
}

TEST(EventBusInstance, ClearInstanceMakesAFreshBus)
{
    eventMgr::clearInstance();
    G_event = eventMgr::getInstance();
    G_event->add("e", [](const EventArgs&) {});
    EXPECT_EQ(eventMgr::getInstance(), G_event);
    eventMgr::clearInstance();
    // G_event still owns the first bus here, so the new one cannot reuse its address and the
    // comparison means something.
    EXPECT_NE(eventMgr::getInstance(), G_event);
    EXPECT_TRUE(eventMgr::getInstance()->eventList.empty());
    G_event.reset();
    eventMgr::clearInstance();
}

} // namespace
} // namespace game
