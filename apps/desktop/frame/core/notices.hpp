// The one-line notice: one at a time, each cleared 4 seconds after it was shown unless a newer
// one replaced it. The controller runs the timers; this keeps the count that decides.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace nortavine::desktop {

inline constexpr std::chrono::milliseconds kNoticeLifetime{4000};

class NoticeBoard {
public:
    // Shows `text` and answers the generation its clear step must hold.
    std::uint64_t show(std::string text) {
        text_ = std::move(text);
        return ++generation_;
    }
    // The clear step of a notice: clears the line only when no newer notice was shown since.
    bool clear_if_current(std::uint64_t generation) {
        if (generation != generation_) return false;
        text_.clear();
        return true;
    }
    const std::string& text() const { return text_; }
    std::uint64_t generation() const { return generation_; }

private:
    std::string text_;
    std::uint64_t generation_ = 0;
};

} // namespace nortavine::desktop
