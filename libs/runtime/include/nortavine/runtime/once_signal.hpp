// Something that happens once and that any number of coroutines can wait for: a refresh under way
// and the callers that wait for its end, for one.
#pragma once

#include "nortavine/contracts/service.hpp"

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace nortavine {

// Any thread. The waiters of the moment resume when it is set, each on its own executor (never
// inside `set`); a wait that begins after it returns at once. Whatever the waiters read once
// they resume must be written before `set`. The signal must outlive its waits.
class OnceSignal {
public:
    void set();
    bool is_set() const;
    // How many wait now (for tests).
    std::size_t waiting() const;
    Task<void> wait();

private:
    mutable std::mutex mutex_;
    bool set_ = false;
    std::vector<std::move_only_function<void()>> waiters_;
};

} // namespace nortavine
