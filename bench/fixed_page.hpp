// A page service for the benches whose answer is fixed, the two page routes they open (For you
// and Discover) and the module that provides such a page.
#pragma once

#include "bench_window.hpp"
#include "function_module.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/page.hpp"

#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::bench {

// A page whose answer is fixed; remembers when it last answered (the data leaving for the UI).
// It answers `delay` after it is asked, as a quick add-on over the network would: the window has
// drawn the page's loading state and stands still when the data comes, as the rectangles' window
// does when their model is set (an answer in the same instant would land in the middle of the
// frame that shows the loading state, and wait for it).
class FixedPage final : public nortavine::PageService {
public:
    FixedPage(nortavine::PageContent content, std::chrono::milliseconds delay) : content_(std::move(content)), delay_(delay) {}
    nortavine::Task<nortavine::ServiceOutcome<nortavine::PageContent>> page_content(nortavine::PageRequest) override {
        return answer(this);
    }
    Clock::time_point answered() const { return Clock::time_point(Clock::duration(answered_.load())); }

private:
    static nortavine::Task<nortavine::ServiceOutcome<nortavine::PageContent>> answer(FixedPage* self) {
        if (self->delay_ > std::chrono::milliseconds(0)) {
            asio::steady_timer timer(co_await asio::this_coro::executor, self->delay_);
            co_await timer.async_wait(asio::use_awaitable);
        }
        nortavine::ServiceOutcome<nortavine::PageContent> out(self->content_);
        self->answered_.store(Clock::now().time_since_epoch().count());
        co_return out;
    }
    nortavine::PageContent content_;
    std::chrono::milliseconds delay_;
    std::atomic<Clock::rep> answered_{0};
};

inline std::span<const nortavine::CompositionEntry> pages_table() {
    static const std::vector<nortavine::CompositionEntry> entries{
        {"for-you", "For you", "1.0.0", {"ForYouPage@1"}, {}, {"for-you"}, {}},
        {"discover", "Discover", "1.0.0", {"DiscoverPage@1"}, {}, {"discover"}, {}},
    };
    return entries;
}

inline std::unique_ptr<nortavine::Module> page_module(std::string_view key, std::shared_ptr<FixedPage> page) {
    return std::make_unique<nortavine::testing_support::FunctionModule>(
        [key = std::string(key), page](nortavine::ModuleContext& context) {
            return context.provide(nortavine::typed_capability<nortavine::PageService>(*nortavine::parse_capability_key(key)), page);
        });
}

} // namespace nortavine::bench
