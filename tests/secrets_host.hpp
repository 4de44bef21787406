// What the stored-addresses household's two halves share: its services found in the host, a
// task run on the host's runtime and waited for, a wait for a condition, and the downloads'
// endings as the module reports them.
#pragma once

#include "nortavine/host/host.hpp"
#include "nortavine/runtime/wait.hpp"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nortavine::secrets_testing {

using namespace std::chrono_literals;

// Waits until `ready` holds, trying again every few milliseconds for up to ten seconds.
inline bool eventually(const std::function<bool()>& ready) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
        if (ready()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return ready();
}

template <class I>
std::shared_ptr<I> service(const ModuleHost& host, std::string_view key) {
    auto found = require_service<I>(*host.capabilities(), *parse_capability_key(key));
    if (!found) throw std::runtime_error("the host does not provide " + std::string(key));
    return *found;
}

template <class T>
T run(const ModuleHost& host, Task<T> task) {
    return wait_for_task(host.runtime(), std::move(task));
}

// The downloads' endings as the module reports them, to wait for.
class Endings {
public:
    void add(std::string_view status) {
        std::lock_guard lock(mutex_);
        statuses_.emplace_back(status);
        changed_.notify_all();
    }
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 15s, [&] { return statuses_.size() >= count; });
        return statuses_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> statuses_;
};

} // namespace nortavine::secrets_testing
