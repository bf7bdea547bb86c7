/*
 * Checks how answers from a native host, an advert provider and a social login travel back to the
 * caller, using fakes that the test answers by hand or lets answer by themselves. An answer is
 * first queued on the process-wide MainQueue and reaches its callback when nextInputStep drains
 * that queue. A RequestToken stands for the caller's interest: cancelling or dropping it before
 * the drain silences the callback. The tests therefore keep one order: ask, let the fake answer,
 * drain, then look at what the callbacks recorded.
 */
#include "platform/services/FakeAdverts.h"
#include "platform/services/FakeNativeHost.h"
#include "platform/services/FakeSocialLogin.h"

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::services {
namespace {

// Stands in for the director's input step.
std::size_t nextInputStep()
{
    // Passes on the number of tasks run, which also counts a task that threw.
    return MainQueue::instance().drain();
}

class AnswerTest : public ::testing::Test {
protected:
    // The queue is a singleton. Clearing it on both sides keeps an answer left over from one test
    // from running in the next, where the fixture pointer captured by record() would dangle.
    void SetUp() override { MainQueue::instance().clear(); }
    void TearDown() override { MainQueue::instance().clear(); }
    std::vector<std::string> answers;
    NativeHost::Answer record()
    {
        return [this](const std::string& result) { answers.push_back(result); };
    }
};

TEST_F(AnswerTest, AnAnswerAtOnceStillWaitsForTheNextInputStep)
{
    FakeNativeHost host;
    host.setAutoAnswer("1");
    NativeCall call = host.sendVex(R"({"act":"pay","id":3})", record());
    EXPECT_TRUE(call.ok);
    EXPECT_TRUE(answers.empty()) << "never inside the call that asked";
    // The token stays pending until the answer is delivered, not just until the host has given it.
    EXPECT_TRUE(call.token.isPending());
    nextInputStep();
    EXPECT_EQ(answers, std::vector<std::string>{"1"});
    EXPECT_FALSE(call.token.isPending());
    nextInputStep();
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(host.getPayloads(), std::vector<std::string>{R"({"act":"pay","id":3})"});
}

TEST_F(AnswerTest, LateNeverAndCancelledAnswers)
{
    FakeNativeHost host;
    NativeCall first = host.sendVex(R"({"act":"pay"})", record());
    NativeCall second = host.sendVex(R"({"act":"pay"})", record());
    NativeCall third = host.sendVex(R"({"act":"guide","step":4})", record());
    nextInputStep();
    EXPECT_TRUE(answers.empty());
    // The three open calls are numbered 0, 1 and 2 in request order; answer() takes that number.
    EXPECT_EQ(host.getUnansweredCount(), 3u);

    // Late: answered some frames later, in answer order, not request order.
    EXPECT_TRUE(host.answer(1, "2"));
    // Call 1 is already answered, so the oldest open one is call 0, and "3" arrives after "2".
    EXPECT_TRUE(host.answerOldest("3"));
    nextInputStep();
    EXPECT_EQ(answers, (std::vector<std::string>{"2", "3"}));
    EXPECT_FALSE(host.answer(1, "1")) << "a call is answered once";

    // Cancelled before the host answers: the answer goes nowhere.
    third.token.cancel();
    EXPECT_FALSE(third.token.isPending());
    // Cancelling does not take the call off the host's list: call 2 can still be answered and this
    // returns true, though no callback runs.
    EXPECT_TRUE(host.answerNewest("1"));
    nextInputStep();
    EXPECT_EQ(answers.size(), 2u);

    // Cancelled between the host's answer and the input step: still nowhere.
    NativeCall fourth = host.sendVex(R"({"act":"pay"})", record());
    host.answerNewest("1");
    // Assigning an empty token drops the old one, which cancels the request even with its answer
    // already queued.
    fourth.token = RequestToken();
    nextInputStep();
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(AnswerTest, ADroppedTokenCancelsButADetachedOneDoesNot)
{
    FakeNativeHost host;
    {
        // The token dies with this scope, as it would with the object that asked, and that alone
        // cancels the request.
        NativeCall closedPanel = host.sendVex("{}", record());
    }
    NativeCall kept = host.sendVex("{}", record());
    // After detach the token's end no longer cancels, so the answer arrives whatever happens to
    // the token.
    kept.token.detach();
    host.answer(0, "dropped");
    // The number belongs to the request and is not its place among the open calls: with call 0
    // answered, the kept call is still number 1.
    host.answer(1, "detached");
    nextInputStep();
    EXPECT_EQ(answers, std::vector<std::string>{"detached"});
}

TEST_F(AnswerTest, ARefusedCallIsReportedAndNeverAnswered)
{
    FakeNativeHost host;
    host.setRefuseCalls("no such method sendVex");
    // A refusal wins over the automatic answer: the call fails, its message is the refusal text,
    // and nothing is queued.
    host.setAutoAnswer("1");
    NativeCall call = host.sendVex(R"({"act":"exit"})", record());
    EXPECT_FALSE(call.ok);
    EXPECT_EQ(call.message, "no such method sendVex");
    EXPECT_FALSE(call.token.isPending());
    nextInputStep();
    EXPECT_TRUE(answers.empty());
}

TEST_F(AnswerTest, AnAnswerThatThrowsIsContainedAndTheNextStillRuns)
{
    FakeNativeHost host;
    host.setAutoAnswer("1");
    NativeCall bad = host.sendVex("{}", [](const std::string&) { throw std::runtime_error("panel gone"); });
    NativeCall good = host.sendVex("{}", record());
    std::vector<std::string> errors;
    // The sink writes to a local vector, so the old sink must be back before this test ends. It is
    // restored ahead of the ASSERT below, which can return early.
    LogSink old = setLogSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error)
            errors.emplace_back(line);
    });
    // Both tasks count, the throwing one included; the exception ends up as one error line instead
    // of stopping the drain.
    EXPECT_EQ(nextInputStep(), 2u);
    setLogSink(std::move(old));
    EXPECT_EQ(answers, std::vector<std::string>{"1"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("panel gone"), std::string::npos) << errors[0];
}

TEST_F(AnswerTest, RewardVideoLoadsShowsAndReportsEachEvent)
{
    FakeAdverts ads;
    std::vector<std::string> log;
    RequestToken started = ads.start("android", 0, [&](bool ok) { log.push_back(ok ? "started" : "start failed"); });
    RequestToken loading = ads.load("main_video", [&](bool loaded, const std::string& message) {
        log.push_back(std::string(loaded ? "loaded " : "load failed ") + message);
    });
    EXPECT_FALSE(ads.isReady("main_video"));
    // Both the start result and the load result now wait in the queue; they come out in the order
    // they were queued.
    ASSERT_TRUE(ads.finishLoad(true));
    EXPECT_TRUE(log.empty());
    nextInputStep();
    EXPECT_EQ(log, (std::vector<std::string>{"started", "loaded "}));
    EXPECT_TRUE(ads.isReady("main_video"));

    // Indexed by the numeric value of AdvertEvent, so the names must stay in the order of the
    // enum.
    const char* names[] = {"shown", "clicked", "rewarded", "abandoned", "closed", "other"};
    RequestToken showing = ads.show("main_video", [&](AdvertEvent event, const std::string& placement) {
        log.push_back(placement + " " + names[static_cast<int>(event)]);
    });
    EXPECT_FALSE(ads.isReady("main_video")) << "a shown video is used up";
    log.clear();
    // Two events before one drain are both delivered, in order. Unlike a load or a login, a show
    // calls its callback once per event.
    ads.emit(AdvertEvent::Shown);
    ads.emit(AdvertEvent::Rewarded);
    nextInputStep();
    ads.emit(AdvertEvent::Closed);
    nextInputStep();
    EXPECT_EQ(log, (std::vector<std::string>{"main_video shown", "main_video rewarded", "main_video closed"}));
    EXPECT_TRUE(showing.isPending()) << "events keep coming until the token goes";

    showing.cancel();
    ads.emit(AdvertEvent::Rewarded);
    nextInputStep();
    EXPECT_EQ(log.size(), 3u) << "no reward after cancel";
    EXPECT_EQ(ads.getCalls(), (std::vector<std::string>{"start android 0", "load main_video", "show main_video"}));
}

TEST_F(AnswerTest, FailedAndUnansweredLoads)
{
    FakeAdverts ads;
    std::vector<std::string> log;
    auto onLoad = [&](bool loaded, const std::string& message) { log.push_back((loaded ? "ok " : "fail ") + message); };
    RequestToken a = ads.load("battle_fail", onLoad);
    RequestToken b = ads.load("battle_win", onLoad);
    // Answers the oldest waiting load, battle_fail. The next finishLoad then falls to battle_win,
    // which is cancelled, so the log stays at one line.
    ads.finishLoad(false, "no fill");
    nextInputStep();
    EXPECT_EQ(log, std::vector<std::string>{"fail no fill"});
    EXPECT_FALSE(ads.isReady("battle_fail"));
    b.cancel(); // never answered, then given up
    ads.finishLoad(true);
    nextInputStep();
    EXPECT_EQ(log.size(), 1u);

    // An automatic load leaves nothing for finishLoad to answer, yet its result still waits for
    // the drain.
    ads.setAutoLoad(true);
    RequestToken c = ads.load("battle_first_fail", onLoad);
    nextInputStep();
    EXPECT_EQ(log.back(), "ok ");
    EXPECT_FALSE(ads.finishLoad(true)) << "nothing waits";
}

TEST_F(AnswerTest, SocialLoginAnswersOnceOrNever)
{
    FakeSocialLogin social;
    std::vector<SocialLoginResult> results;
    auto done = [&](const SocialLoginResult& r) { results.push_back(r); };
    RequestToken waiting = social.login(done);
    nextInputStep();
    EXPECT_TRUE(results.empty()) << "never answered yet";
    EXPECT_TRUE(waiting.isPending());
    ASSERT_TRUE(social.finish({true, "fb-42", "token-xyz", {}}));
    nextInputStep();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].userId, "fb-42");
    EXPECT_TRUE(social.isLoggedIn());

    social.logout();
    EXPECT_FALSE(social.isLoggedIn());
    social.setAutoResult(SocialLoginResult{false, {}, {}, "cancelled"});
    // The automatic result does not beat the cancel that follows, because delivery waits for the
    // drain. The login still counts as the second call.
    RequestToken cancelled = social.login(done);
    cancelled.cancel();
    nextInputStep();
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(social.getLoginCalls(), 2u);
}

} // namespace
} // namespace platform::services
