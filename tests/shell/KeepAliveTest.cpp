// Long work on a helper thread while the window keeps drawing: the keep-alive comes while
// the work runs, and what the work throws reaches the caller.
#include "core/Feedback.h"
#include "support/Fakes.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>

namespace brevant {
namespace {

// The work ends only once a keep-alive has come: without one the test hangs, it does
// not pass.
TEST(RunKeepingAlive, KeepsTheWindowAliveUntilTheWorkIsDone) {
    test::RecordingFeedback feedback;
    std::promise<void> alive;
    std::shared_future<void> seen = alive.get_future().share();
    feedback.onKeepAlive = [&] {
        if (feedback.keepAlives == 1) alive.set_value();
    };
    bool done = false;
    runKeepingAlive(feedback, [&] {
        seen.wait();
        done = true;
    });
    EXPECT_TRUE(done);
    EXPECT_GE(feedback.keepAlives, 1);
}

TEST(RunKeepingAlive, WindowGetsATurnAsTheWorkEnds) {
    // What the caller does next may run a while before it reports: the window must
    // not wait through that too.
    test::RecordingFeedback feedback;
    std::atomic<bool> done{false};
    bool lastTurnAfterTheWork = false;
    feedback.onKeepAlive = [&] { lastTurnAfterTheWork = done.load(); };
    runKeepingAlive(feedback, [&] { done = true; });
    EXPECT_GE(feedback.keepAlives, 1);
    EXPECT_TRUE(lastTurnAfterTheWork);
}

TEST(RunKeepingAlive, WhatTheWorkThrowsReachesTheCaller) {
    test::RecordingFeedback feedback;
    try {
        runKeepingAlive(feedback, [] { throw UserError(QStringLiteral("Cannot read file \"x.csv\"")); });
        ADD_FAILURE() << "nothing thrown";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot read file \"x.csv\""));
    }
}

} // namespace
} // namespace brevant
