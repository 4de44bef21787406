// Posts to the UI thread from other threads: they run there, in the order posted, with what they
// hold; a post whose receiver went first is dropped unrun and lets go of what it holds. In the
// ThreadSanitizer build these are also its check that a post's captures, written on the posting
// thread, are seen as handed over.
#include "app/queued_call.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace nortavine::desktop {
namespace {

QCoreApplication& app() {
    if (auto* running = QCoreApplication::instance()) return *running;
    static int argc = 1;
    static char name[] = "desktop_models_tests";
    static char* argv[] = {name, nullptr};
    return *new QCoreApplication(argc, argv);
}

// Runs the event loop until `done` holds or two seconds pass.
bool run_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

TEST(QueuedCall, PostsFromAnotherThreadRunOnTheUiThreadInOrderWithWhatTheyHold) {
    app();
    constexpr int kPosts = 200;
    const std::thread::id ui = std::this_thread::get_id();
    struct Arrived {
        int index;
        std::string text;
        bool on_ui_thread;
    };
    std::vector<Arrived> arrived; // touched only on the UI thread
    std::atomic<int> refused{0};
    // The UI thread takes the posts in while they come (joining the poster first would order
    // everything by itself): the post is all that hands each one over.
    std::thread poster([&] {
        for (int i = 0; i < kPosts; ++i) {
            auto text = std::make_unique<std::string>("post " + std::to_string(i));
            if (!post_to_ui_thread([&arrived, ui, i, text = std::move(text)] {
                    arrived.push_back({i, *text, std::this_thread::get_id() == ui});
                }))
                ++refused;
        }
    });
    const bool all = run_until([&] { return arrived.size() == kPosts; });
    poster.join();
    EXPECT_EQ(refused.load(), 0);
    ASSERT_TRUE(all) << arrived.size() << " arrived";
    for (int i = 0; i < kPosts; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(arrived[static_cast<std::size_t>(i)].index, i);
        EXPECT_EQ(arrived[static_cast<std::size_t>(i)].text, "post " + std::to_string(i));
        EXPECT_TRUE(arrived[static_cast<std::size_t>(i)].on_ui_thread);
    }
}

TEST(QueuedCall, APostWhoseReceiverWentFirstIsDroppedAndLetsGoOfWhatItHolds) {
    app();
    auto receiver = std::make_unique<QObject>();
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    bool ran = false;
    std::thread poster([&, held = std::move(held), target = receiver.get()]() mutable {
        EXPECT_TRUE(post_queued(target, [&ran, held = std::move(held)] { ran = *held == 7; }));
    });
    poster.join();
    receiver.reset();
    // A later post to the application marks the point where the dropped one would have run.
    bool later = false;
    ASSERT_TRUE(post_to_ui_thread([&later] { later = true; }));
    ASSERT_TRUE(run_until([&] { return later; }));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());
}

TEST(QueuedCall, NoReceiverQueuesNothingAndLetsGoAtOnce) {
    app();
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    bool ran = false;
    EXPECT_FALSE(post_queued(nullptr, [&ran, held = std::move(held)] { ran = true; }));
    EXPECT_TRUE(watch.expired());
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace nortavine::desktop
