// What the benchmarks of the app's window stand on: a clock of the window's swapped frames,
// figures over a run of durations, peak memory from /proc, the event loop run until a condition
// holds, the items under a Qt Quick item, a server of JPEG pictures on 127.0.0.1, and each
// measurement run in a process of its own (this program started again with --variant NAME),
// so that its peak memory is its own.
//
// Header only: each benchmark program is a single file that includes it.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <fmt/format.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace nortavine::bench {

using Clock = std::chrono::steady_clock;

inline double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// ---------------------------------------------------------------- memory

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"), or 0.
inline std::size_t status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string_view name(field);
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0) return std::stoul(line.substr(name.size()));
    return 0;
}

// ---------------------------------------------------------------- frames

// The times the window swapped its frames (on the render thread or the UI thread, as the render
// loop does it). The times live as long as the connection, which may still be called from the
// render thread while the clock goes.
class FrameClock {
public:
    explicit FrameClock(QQuickWindow* window) {
        connection_ = QObject::connect(window, &QQuickWindow::frameSwapped, window, [swaps = swaps_] {
            std::lock_guard lock(swaps->mutex);
            swaps->times.push_back(Clock::now());
        }, Qt::DirectConnection);
        synced_ = QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [swaps = swaps_] {
            std::lock_guard lock(swaps->mutex);
            swaps->syncs.push_back(Clock::now());
        }, Qt::DirectConnection);
    }
    ~FrameClock() {
        QObject::disconnect(connection_);
        QObject::disconnect(synced_);
    }
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    std::vector<Clock::time_point> swaps() const {
        std::lock_guard lock(swaps_->mutex);
        return swaps_->times;
    }
    bool any() const {
        std::lock_guard lock(swaps_->mutex);
        return !swaps_->times.empty();
    }
    void clear() {
        std::lock_guard lock(swaps_->mutex);
        swaps_->times.clear();
        swaps_->syncs.clear();
    }
    // The swap of the first frame that took the scene over from the UI thread at or after
    // `after`: a frame already being drawn at that moment swaps later but cannot show what the UI
    // thread changed since.
    std::optional<Clock::time_point> first_synced_after(Clock::time_point after) const {
        std::lock_guard lock(swaps_->mutex);
        const auto sync = std::lower_bound(swaps_->syncs.begin(), swaps_->syncs.end(), after);
        if (sync == swaps_->syncs.end()) return std::nullopt;
        const auto found = std::lower_bound(swaps_->times.begin(), swaps_->times.end(), *sync);
        if (found == swaps_->times.end()) return std::nullopt;
        return *found;
    }
    // The first swap at or after `after`, if there was one.
    std::optional<Clock::time_point> first_after(Clock::time_point after) const {
        std::lock_guard lock(swaps_->mutex);
        const auto found = std::lower_bound(swaps_->times.begin(), swaps_->times.end(), after);
        if (found == swaps_->times.end()) return std::nullopt;
        return *found;
    }

private:
    struct Swaps {
        std::mutex mutex;
        std::vector<Clock::time_point> times; // in the order of the swaps, so sorted
        std::vector<Clock::time_point> syncs; // the frames' synchronisations, sorted too
    };
    std::shared_ptr<Swaps> swaps_ = std::make_shared<Swaps>();
    QMetaObject::Connection connection_;
    QMetaObject::Connection synced_;
};

// Where a frame's time goes, for a look by hand (NORTAVINE_BENCH_PHASES=1): the render loop's
// steps noted as they happen, printed to the error output relative to a moment.
class FramePhases {
public:
    explicit FramePhases(QQuickWindow* window) {
        if (!std::getenv("NORTAVINE_BENCH_PHASES")) return;
        auto on = [&](auto signal, const char* name) {
            connections_.push_back(QObject::connect(window, signal, window, [marks = marks_, name] {
                std::lock_guard lock(marks->mutex);
                marks->list.emplace_back(name, Clock::now());
            }, Qt::DirectConnection));
        };
        on(&QQuickWindow::beforeFrameBegin, "begin");
        on(&QQuickWindow::afterSynchronizing, "synced");
        on(&QQuickWindow::afterRendering, "rendered");
        on(&QQuickWindow::frameSwapped, "swapped");
    }
    ~FramePhases() {
        for (const auto& connection : connections_) QObject::disconnect(connection);
    }
    FramePhases(const FramePhases&) = delete;
    FramePhases& operator=(const FramePhases&) = delete;

    // A step of one's own (on any thread).
    void mark(const char* name) {
        if (connections_.empty()) return;
        std::lock_guard lock(marks_->mutex);
        marks_->list.emplace_back(name, Clock::now());
    }
    // Prints the steps of `span` after `from` and forgets them all.
    void print(const char* what, Clock::time_point from, std::chrono::milliseconds span) {
        if (connections_.empty()) return;
        std::lock_guard lock(marks_->mutex);
        std::fprintf(stderr, "%s (at %.6f s):", what, std::chrono::duration<double>(from.time_since_epoch()).count());
        for (const auto& [name, at] : marks_->list)
            if (at >= from && at < from + span) std::fprintf(stderr, " %s %.1f", name, ms_between(from, at));
        std::fprintf(stderr, "\n");
        marks_->list.clear();
    }

private:
    struct Marks {
        std::mutex mutex;
        std::vector<std::pair<const char*, Clock::time_point>> list;
    };
    std::shared_ptr<Marks> marks_ = std::make_shared<Marks>();
    std::vector<QMetaObject::Connection> connections_;
};

inline bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

// What a still frame of the window costs, for a look by hand (NORTAVINE_BENCH_PHASES=1): the
// median time from asking for a frame to its swap, over `frames` frames; printed.
inline void print_still_frame_cost(QQuickWindow* window, const char* what, int frames = 15) {
    if (!std::getenv("NORTAVINE_BENCH_PHASES")) return;
    std::vector<double> costs;
    for (int i = 0; i < frames; ++i) {
        bool swapped = false;
        auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { swapped = true; },
                                           Qt::QueuedConnection);
        const auto asked = Clock::now();
        window->update();
        run_until([&swapped] { return swapped; }, std::chrono::seconds(5));
        QObject::disconnect(connection);
        costs.push_back(ms_between(asked, Clock::now()));
    }
    std::ranges::sort(costs);
    std::fprintf(stderr, "%s still frame: median %.1f ms, best %.1f ms\n", what, costs[costs.size() / 2], costs.front());
}

// The mean, the 95th percentile and the count of a run of durations in ms.
struct Spread {
    double mean_ms = 0;
    double p95_ms = 0;
    double max_ms = 0;
    std::size_t count = 0;
};

inline Spread spread_of(std::vector<double> durations) {
    Spread out;
    out.count = durations.size();
    if (durations.empty()) return out;
    out.mean_ms = std::accumulate(durations.begin(), durations.end(), 0.0) / static_cast<double>(durations.size());
    std::ranges::sort(durations);
    out.p95_ms = durations[std::min(durations.size() - 1,
                                    static_cast<std::size_t>(0.95 * static_cast<double>(durations.size())))];
    out.max_ms = durations.back();
    return out;
}

// The times between consecutive swaps.
inline Spread frame_gaps(const std::vector<Clock::time_point>& swaps) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < swaps.size(); ++i) gaps.push_back(ms_between(swaps[i - 1], swaps[i]));
    return spread_of(std::move(gaps));
}

// ---------------------------------------------------------------- the event loop and the items

// Runs the event loop until `done` holds (true) or `limit` passes (false).
inline bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    // The loop sleeps until something happens and looks at `done` at least every millisecond: a
    // loop that spun would keep a processor from the threads it measures (the renderer's, the
    // player's), which the app's own event loop never does.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(1);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for `time`.
inline void run_for(std::chrono::milliseconds time) {
    run_until([] { return false; }, time);
}

inline std::size_t count_items(QQuickItem* item) {
    if (!item) return 0;
    std::size_t n = 0;
    for (QQuickItem* child : item->childItems()) n += 1 + count_items(child);
    return n;
}

// The first item under `item` (depth first, itself included) with this object name, or null.
inline QQuickItem* find_item(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = find_item(child, name)) return found;
    return nullptr;
}

// ---------------------------------------------------------------- the picture server

// JPEG pictures of one size at http://127.0.0.1:PORT/picture/I.jpg. The pictures are made before
// anything is measured, so serving them costs the measured app no CPU: 64 distinct pictures,
// picture i being made picture i % 64 (each address is still a picture of its own to the app:
// fetched, decoded and cached by address).
class PictureServer {
public:
    explicit PictureServer(int width = 300, int height = 450) {
        for (int i = 0; i < kDistinct; ++i) made_.push_back(make_picture(i, width, height));
        server_.new_task_queue = [] { return new httplib::ThreadPool(8); };
        server_.Get(R"(/picture/(\d+)\.jpg)", [this](const httplib::Request& request, httplib::Response& response) {
            response.set_content(made_[static_cast<std::size_t>(std::stoi(request.matches[1]) % kDistinct)], "image/jpeg");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the picture server could not bind");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PictureServer() {
        server_.stop();
        thread_.join();
    }
    PictureServer(const PictureServer&) = delete;
    PictureServer& operator=(const PictureServer&) = delete;

    std::string address(int i) const { return fmt::format("http://127.0.0.1:{}/picture/{}.jpg", port_, i); }
    int port() const { return port_; }

private:
    static constexpr int kDistinct = 64;

    // A shaded colour with grain, so that the JPEG is of a real picture's size.
    static std::string make_picture(int i, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        const QColor top = QColor::fromHslF(static_cast<float>(std::fmod(i * 0.618034, 1.0)), 0.55f, 0.42f);
        const int red = top.red(), green = top.green(), blue = top.blue();
        std::mt19937 random(static_cast<unsigned>(i));
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            const double shade = 1.0 - 0.6 * y / image.height();
            for (int x = 0; x < image.width(); ++x) {
                const int grain = static_cast<int>(random() % 24);
                line[x] = qRgb(std::min(255, static_cast<int>(red * shade) + grain),
                               std::min(255, static_cast<int>(green * shade) + grain),
                               std::min(255, static_cast<int>(blue * shade) + grain));
            }
        }
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 85);
        return out.toStdString();
    }

    std::vector<std::string> made_; // made before the server starts, then only read
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// ---------------------------------------------------------------- a process for each variant

// Whether this run of the program is a child measuring one variant: `argv` is
// "PROGRAM --variant NAME".
inline std::optional<std::string> variant_argument(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--variant") return std::string(argv[2]);
    return std::nullopt;
}

// Runs `body` under a Qt GUI application whose windows draw with OpenGL (what the measured
// window runs on); answers its exit code.
inline int with_window_app(const char* program, const std::function<int()>& body) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    static int argc = 1;
    static std::string name;
    name = program;
    static char* argv[] = {name.data(), nullptr};
    QGuiApplication app(argc, argv);
    return body();
}

// Starts this program again as "PROGRAM --variant NAME" and answers what it wrote to its standard
// output, or nothing when it could not start or did not exit with 0 (its error output, shared
// with this process, says why).
inline std::optional<std::string> run_variant_process(const std::string& variant) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string flag = "--variant";
    std::string which = variant;
    char* argv[] = {self.data(), flag.data(), which.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (spawned == 0) ::waitpid(pid, &status, 0);
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

} // namespace nortavine::bench
