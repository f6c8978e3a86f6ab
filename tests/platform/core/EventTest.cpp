// Event<>: handlers in subscription order, removed by id, safe to change while it is invoked.

#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cl {
namespace {

TEST(EventTest, HandlersRunInSubscriptionOrderWithTheArguments) {
    Event<int, const std::string&> e;
    std::vector<std::string> calls;
    // Joins handler, number and text into one entry, so "a1x" shows at once who ran and with which
    // arguments.
    auto note = [&](char who, int n, const std::string& s) {
        calls.push_back(std::string(1, who));
        calls.back() += std::to_string(n);
        calls.back() += s;
    };
    e.Subscribe([&](int n, const std::string& s) { note('a', n, s); });
    e.Subscribe([&](int n, const std::string& s) { note('b', n, s); });
    e.Invoke(1, "x");
    e.Invoke(2, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "a2y", "b2y"}));
    EXPECT_EQ(e.Count(), 2u);
}

TEST(EventTest, UnsubscribeRemovesExactlyThatSubscription) {
    Event<> e;
    std::vector<int> calls;
    const SubscriptionId first = e.Subscribe([&] { calls.push_back(1); });
    e.Subscribe([&] { calls.push_back(2); });
    // The same body subscribed again gets an id of its own, so removing the first must leave this
    // one.
    const SubscriptionId sameAgain = e.Subscribe([&] { calls.push_back(1); });
    EXPECT_NE(first, sameAgain);
    e.Unsubscribe(first);
    e.Unsubscribe(first);  // already gone
    e.Unsubscribe(999);    // never known
    e.Invoke();
    // What remains keeps its order: the second handler, then the third.
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));
    EXPECT_EQ(e.Count(), 2u);
    e.Clear();
    e.Invoke();
    EXPECT_EQ(e.Count(), 0u);
    // Still the two calls from before, since a cleared event runs nothing.
    EXPECT_EQ(calls.size(), 2u);
}

TEST(EventTest, UnsubscribingWhileInvokedIsSafe) {
    Event<> e;
    std::vector<std::string> calls;
    // Declared ahead of the handlers because the first one captures both by reference. later gets
    // its real id after that handler is made, but before Invoke runs it.
    SubscriptionId self = 0, later = 0;
    self = e.Subscribe([&] {
        calls.push_back("self");
        e.Unsubscribe(self);   // the running handler removes itself
        e.Unsubscribe(later);  // and one still to come
        // Reaches calls through the handler's own captures after it has unsubscribed, so the
        // handler must stay alive until it returns.
        calls.push_back("self still running");
    });
    e.Subscribe([&] { calls.push_back("middle"); });
    later = e.Subscribe([&] { calls.push_back("later"); });
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "self still running", "middle"}));
    calls.clear();
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"middle"}));

    Event<> clearing;
    int after = 0;
    clearing.Subscribe([&] { clearing.Clear(); });
    clearing.Subscribe([&] { ++after; });
    clearing.Invoke();
    // Clearing from inside a handler also cancels those that had yet to run in the same call.
    EXPECT_EQ(after, 0);
    EXPECT_EQ(clearing.Count(), 0u);
}

TEST(EventTest, HandlersAddedWhileInvokedWaitForTheNextCall) {
    Event<> e;
    std::vector<std::string> calls;
    e.Subscribe([&] {
        calls.push_back("adder");
        // Each call adds one more handler. The second Invoke therefore runs one "added" and leaves
        // another waiting, so the expected list ends after a single one.
        e.Subscribe([&] { calls.push_back("added"); });
    });
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
    calls.clear();
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "added"}));
}

}  // namespace
}  // namespace cl
