/*
 * Sleeps in poll() on a wake eventfd, an inotify descriptor and one read-only descriptor per
 * watched node, and turns whatever became readable into a single answer. The caller names the
 * nodes with watch() and then blocks in wait(), which rebuilds its poll list from nodes_ on each
 * round, so a node dropped in one round is absent from the next. Device bytes are read only to
 * empty the descriptors, since poll() would otherwise report them again at once. wake() touches
 * nothing but the eventfd; nodes_ and the watch ids have no lock and belong to the waiting thread.
 */
#include "input/gamepad_wait.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

namespace {

using Clock = std::chrono::steady_clock;

// IN_ATTRIB is included because a new node may refuse to open until its permissions are changed.
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM;

class DeviceWait final : public GamepadWait {
public:
    // Takes over wake_fd and closes it in the destructor. One failed folder watch leaves the other
    // working; inotify is given up only when both fail.
    DeviceWait(int wake_fd, const std::string& input_folder, const std::string& hidraw_folder)
        : wake_fd_(wake_fd), input_folder_(input_folder) {
        const std::filesystem::path input(input_folder);
        input_name_ = input.filename().string();
        // True for /dev/input with /dev: the input folder's own creation is then reported by the
        // watch on the hidraw folder.
        input_in_hidraw_folder_ = input.parent_path() == std::filesystem::path(hidraw_folder);
        notify_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notify_fd_ >= 0) {
            input_watch_ = ::inotify_add_watch(notify_fd_, input_folder.c_str(), kFolderEvents);
            hidraw_watch_ = ::inotify_add_watch(notify_fd_, hidraw_folder.c_str(), kFolderEvents);
            if (input_watch_ < 0 && hidraw_watch_ < 0) {
                ::close(notify_fd_);
                notify_fd_ = -1;
            }
        }
    }

    ~DeviceWait() override {
        for (auto& [node, fd] : nodes_)
            if (fd >= 0) ::close(fd);
        if (notify_fd_ >= 0) ::close(notify_fd_);
        ::close(wake_fd_);
    }

    DeviceWait(const DeviceWait&) = delete;
    DeviceWait& operator=(const DeviceWait&) = delete;

    Woken wait(std::optional<std::chrono::milliseconds> timeout) override {
        // Fixed once, so rounds that end without an answer do not start the timeout anew.
        const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
        for (;;) {
            std::vector<pollfd> fds;
            fds.reserve(nodes_.size() + 2);
            fds.push_back({wake_fd_, POLLIN, 0});
            if (notify_fd_ >= 0) fds.push_back({notify_fd_, POLLIN, 0});
            for (const auto& [node, fd] : nodes_)
                if (fd >= 0) fds.push_back({fd, POLLIN, 0});

            int wait_ms = -1;
            if (timeout) {
                // Rounded up, because 0.4 ms left would otherwise become 0 and end the wait before
                // the deadline. The clamp keeps a passed deadline at 0, as a negative value makes
                // poll() block for ever.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                wait_ms = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
            }
            const int ready = ::poll(fds.data(), fds.size(), wait_ms);
            if (ready < 0) {
                if (errno == EINTR) continue;
                return Woken::Timeout; // nothing sensible to wait on: the caller makes a pass
            }
            if (ready == 0) return Woken::Timeout;

            if (fds[0].revents != 0) {
                std::uint64_t count = 0;
                // One read sets the eventfd's count back to zero, so three wakes before it give
                // one Asked.
                [[maybe_unused]] const ssize_t got = ::read(wake_fd_, &count, sizeof count);
                return Woken::Asked;
            }
            // Follows the order of the pushes above: the nodes start at index 2 with inotify and
            // at 1 without it.
            std::size_t next = 1;
            if (notify_fd_ >= 0) {
                const bool changed = fds[next].revents != 0 && read_folder_changes();
                ++next;
                // Node input that came at the same time stays unread, so the next wait reports it
                // at once.
                if (changed) return Woken::DevicesChanged;
            }
            bool input = false;
            for (; next < fds.size(); ++next) {
                if (fds[next].revents == 0) continue;
                if ((fds[next].revents & POLLIN) != 0 && drop_input(fds[next].fd)) {
                    input = true;
                } else {
                    // Hung up, gone or unreadable: never waited on again, so no loop on it.
                    forget(fds[next].fd);
                    input = true; // SDL has something to notice about it too
                }
            }
            if (input) return Woken::Input;
            // Only folder changes that are not controllers: wait on.
            if (timeout && Clock::now() >= deadline) return Woken::Timeout;
        }
    }

    // The count stays in the eventfd until wait() reads it, so a wake between two waits is not
    // lost.
    void wake() override {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
    }

    void watch(std::span<const std::string> device_nodes) override {
        for (auto it = nodes_.begin(); it != nodes_.end();) {
            if (std::ranges::find(device_nodes, it->first) == device_nodes.end()) {
                if (it->second >= 0) ::close(it->second);
                it = nodes_.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& node : device_nodes) {
            // An entry of -1 also counts as contained, so a node that failed is not opened again
            // on every call.
            if (node.empty() || nodes_.contains(node)) continue;
            // Without O_NONBLOCK, drop_input would hang in read() once the pending input was used
            // up.
            nodes_[node] = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        }
    }

    int watched() const override {
        return static_cast<int>(std::ranges::count_if(nodes_, [](const auto& entry) { return entry.second >= 0; }));
    }

    // A missing input folder is seen being made when its parent is watched.
    bool sees_hot_plug() const override {
        return notify_fd_ >= 0 && (input_watch_ >= 0 || (hidraw_watch_ >= 0 && input_in_hidraw_folder_));
    }

private:
    // True when a change concerns a controller: anything in the input folder, a hidraw node in
    // the other one, the input folder itself made there (then watched) or gone.
    bool read_folder_changes() {
        bool relevant = false;
        alignas(inotify_event) std::array<char, 4096> buffer{};
        // Goes on until the queue is empty, even after a relevant change, so a burst of events
        // gives one answer.
        for (;;) {
            const ssize_t got = ::read(notify_fd_, buffer.data(), buffer.size());
            if (got <= 0) break;
            for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
                inotify_event event{};
                std::memcpy(&event, buffer.data() + at, sizeof event);
                const std::string_view name(buffer.data() + at + sizeof(inotify_event), event.len);
                // The kernel pads names with zero bytes that event.len counts: "hidraw0" comes
                // with a len of 16 and is cut to 7 here.
                const std::string_view file(name.data(), ::strnlen(name.data(), name.size()));
                // Events were lost, so a device change is assumed. Tested first because an
                // overflow event has wd -1, which would match an unset input_watch_.
                if ((event.mask & IN_Q_OVERFLOW) != 0) {
                    relevant = true;
                } else if (event.wd == input_watch_) {
                    relevant = true;
                    // The kernel has removed this watch; -1 lets the branch below add a new one
                    // when the folder is made again.
                    if ((event.mask & IN_IGNORED) != 0) input_watch_ = -1; // the folder went
                } else if (event.wd == hidraw_watch_) {
                    if (file.starts_with("hidraw")) relevant = true;
                    if (file == input_name_ && input_in_hidraw_folder_ && input_watch_ < 0) {
                        input_watch_ = ::inotify_add_watch(notify_fd_, input_folder_.c_str(), kFolderEvents);
                        relevant = true;
                    }
                }
                at += sizeof(inotify_event) + event.len;
            }
        }
        return relevant;
    }

    // Reads what the node has for this descriptor and drops it; false when the node failed.
    static bool drop_input(int fd) {
        std::array<char, 4096> buffer{};
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got > 0) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            if (got < 0 && errno == EINTR) continue;
            return false; // end of file or an error (ENODEV when unplugged)
        }
    }

    void forget(int fd) {
        for (auto& [node, open_fd] : nodes_)
            if (open_fd == fd) {
                ::close(open_fd);
                // The entry stays with -1, so watch() sees the node as known and leaves it closed
                // until its name is dropped.
                open_fd = -1;
            }
    }

    int wake_fd_ = -1;
    std::string input_folder_;
    std::string input_name_;
    bool input_in_hidraw_folder_ = false;
    int notify_fd_ = -1;
    int input_watch_ = -1;
    int hidraw_watch_ = -1;
    std::map<std::string, int> nodes_; // node -> descriptor, -1 when left out
};

} // namespace

// Only a failed eventfd gives null. Without any folder watch the object still works, and
// sees_hot_plug() answers false.
std::unique_ptr<GamepadWait> make_device_wait(const std::string& input_folder, const std::string& hidraw_folder) {
    const int wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd < 0) return nullptr;
    return std::make_unique<DeviceWait>(wake_fd, input_folder, hidraw_folder);
}

} // namespace nortavine::desktop
