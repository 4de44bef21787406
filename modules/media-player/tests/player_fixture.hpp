// What the player's tests share: the clips' folder, a collector of what the player publishes, a
// headless player and a request for a clip.
#pragma once

#include "nortavine/contracts/services/player.hpp"
#include "nortavine/host/event_bus.hpp"
#include "nortavine/modules/media_player.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nortavine::player_testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The folder of the clips that ffmpeg makes when the tests start (player_test.cpp).
extern fs::path g_folder;

inline int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Collects what the player publishes.
class Events {
public:
    explicit Events(const std::shared_ptr<EventBus>& bus) {
        bus->subscribe([this](const HostEvent& event) {
            std::lock_guard lock(mutex_);
            events_.push_back({std::chrono::steady_clock::now(), event});
            changed_.notify_all();
        });
    }
    struct Seen {
        std::chrono::steady_clock::time_point at;
        HostEvent event;
    };
    std::vector<Seen> all() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    template <class E> std::vector<E> of() {
        std::vector<E> out;
        for (auto& seen : all())
            if (auto* event = std::get_if<E>(&seen.event)) out.push_back(*event);
        return out;
    }
    // Waits until `count` events of kind E arrived.
    template <class E> bool wait_for(std::size_t count, std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            return std::ranges::count_if(events_, [](const Seen& s) { return std::holds_alternative<E>(s.event); }) >=
                   static_cast<std::ptrdiff_t>(count);
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Seen> events_;
};

inline MediaPlayerOptions headless() {
    MediaPlayerOptions options;
    options.video_output = "null";
    options.audio_output = "null";
    options.hardware_decoding = "no";
    options.tick = 50ms; // progress every 500 ms instead of every 5 s
    return options;
}

inline const IdentityState kViewer = IdentityState::profile(AccountId{0x12, 0x34}, ProfileId{0x5, 0x6});

// A request as the household makes it for its own files; addresses from outside set Outside.
inline PlayRequest request_for(const std::string& url, std::string title = "Test clip",
                               PlayOrigin origin = PlayOrigin::Household) {
    PlayRequest request;
    request.origin = origin;
    request.title = MediaRef{MediaId{MediaIdKind::Imdb, "tt0000001"}, std::move(title), std::nullopt, std::nullopt,
                             MediaKind::Movie};
    request.url = url;
    return request;
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override { start(headless()); }
    void start(MediaPlayerOptions options) {
        auto created = create_media_player(std::move(options), bus_);
        ASSERT_TRUE(created) << created.error();
        player_ = created->player;
    }

    // The state is a snapshot that the player thread refreshes: wait for it with a deadline.
    bool wait_state(PlayerState state, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (player_->status().state != state) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    template <class F> bool wait_until(F condition, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    // The clip played, then paused at its first second.
    ::testing::AssertionResult paused_at_one_second() {
        if (!player_->play(kViewer, request_for(clip()))) return ::testing::AssertionFailure() << "the clip was refused";
        if (!wait_state(PlayerState::Playing) || !wait_until([&] { return player_->status().duration.has_value(); }))
            return ::testing::AssertionFailure() << "the clip does not play";
        player_->command(player_command::SetPaused{true});
        if (!wait_state(PlayerState::Paused)) return ::testing::AssertionFailure() << "the clip does not pause";
        player_->command(player_command::SeekAbsolute{1.0});
        if (!wait_until([&] { return std::abs(seconds(player_->status().position) - 1.0) < 0.2; }))
            return ::testing::AssertionFailure() << "the clip is at " << seconds(player_->status().position) << " s, not 1 s";
        return ::testing::AssertionSuccess();
    }
    static double seconds(std::optional<std::chrono::nanoseconds> value) {
        return value ? std::chrono::duration<double>(*value).count() : -1;
    }
    std::string clip() const { return (g_folder / "clip.mkv").string(); }

    std::shared_ptr<EventBus> bus_ = std::make_shared<EventBus>();
    Events events_{bus_};
    std::shared_ptr<PlayerService> player_;
};

} // namespace nortavine::player_testing
