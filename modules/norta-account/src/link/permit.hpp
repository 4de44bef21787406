// A lock with one permit for coroutines: a task that wants it while another holds it is suspended
// (its thread is free meanwhile) and resumes, in arrival order, when the holder lets go.
#pragma once

#include "nortavine/contracts/service.hpp"

#include <deque>
#include <functional>
#include <mutex>

namespace nortavine::norta_account {

class AsyncPermit {
public:
    // Lets go of the permit when dropped.
    class Held {
    public:
        Held() = default;
        explicit Held(AsyncPermit* permit) : permit_(permit) {}
        Held(Held&& other) noexcept : permit_(std::exchange(other.permit_, nullptr)) {}
        Held& operator=(Held&& other) noexcept {
            if (this != &other) {
                release();
                permit_ = std::exchange(other.permit_, nullptr);
            }
            return *this;
        }
        ~Held() { release(); }
        void release() {
            if (permit_ != nullptr) std::exchange(permit_, nullptr)->let_go();
        }

    private:
        AsyncPermit* permit_ = nullptr;
    };

    AsyncPermit() = default;
    AsyncPermit(const AsyncPermit&) = delete;
    AsyncPermit& operator=(const AsyncPermit&) = delete;

    // Waits for the permit. The permit must outlive the returned Held.
    Task<Held> acquire();

    // From now on nobody waits: every waiting task resumes at once, and so does every later
    // acquire, so that tasks of a stopped module can reach their own end.
    void open_all();

private:
    void let_go();

    std::mutex mutex_;
    bool held_ = false;
    bool open_ = false;
    std::deque<std::move_only_function<void()>> waiting_;
};

} // namespace nortavine::norta_account
