/*
 * Posts tasks to the shared main queue and checks the order in which drain() runs them, what
 * happens when one throws, and that posts from several threads all arrive.
 */
#include "platform/core/MainQueue.h"

#include "platform/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace platform {
namespace {

class MainQueueTest : public ::testing::Test {
protected:
    // The queue is a singleton and the tasks refer to locals of their test, so a task left over
    // from one test must not run in another.
    void SetUp() override { MainQueue::instance().clear(); }
    void TearDown() override { MainQueue::instance().clear(); }
    MainQueue& queue() { return MainQueue::instance(); }
};

TEST_F(MainQueueTest, RunsInPostOrderAndPostsFromADrainWaitForTheNext)
{
    std::vector<int> ran;
    queue().post([&] {
        ran.push_back(1);
        queue().post([&] { ran.push_back(3); });
    });
    queue().post([&] { ran.push_back(2); });
    // drain() returns how many tasks it ran. The task posted by the first one is left for the next
    // call, so a task that keeps reposting itself cannot hold one drain() for ever.
    EXPECT_EQ(queue().drain(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue().drain(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainQueueTest, AThrowingTaskIsLoggedAndTheRestStillRun)
{
    testing::LogCapture log;
    log.expectError("login answer");
    bool after = false;
    queue().post([] { throw std::runtime_error("boom"); }, "login answer");
    queue().post([&] { after = true; });
    queue().drain();
    EXPECT_TRUE(after);
    EXPECT_EQ(log.count(LogLevel::Error, "login answer: boom"), 1u);
}

// ran can be a plain int because the worker threads only post; the increments happen in drain() on
// this thread. Joining first ensures that all 4 * 250 posts are in.
TEST_F(MainQueueTest, PostsFromOtherThreadsAreAllDelivered)
{
    int ran = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                queue().post([&] { ++ran; });
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(queue().drain(), 1000u);
    EXPECT_EQ(ran, 1000);
}

} // namespace
} // namespace platform
