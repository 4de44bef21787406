// The one-line notice: one at a time, each cleared 4 seconds after it was shown unless a newer
// one replaced it. The controller runs the timers; this keeps the count that decides.
//
// A form's error ("Enter a name for the account.") belongs to the screen or menu it was typed in:
// shown with that owner's name, it ends when its owner closes, even before its 4 seconds (and one
// that comes when its owner is already closed is never shown). A notice of nobody's (a download's,
// a sign-in's) or of another owner stays.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace nortavine::desktop {

inline constexpr std::chrono::milliseconds kNoticeLifetime{4000};

// The owners of form errors.
inline constexpr std::string_view kSettingsNotices = "settings";
inline constexpr std::string_view kAccountMenuNotices = "account menu";

class NoticeBoard {
public:
    // Shows `text` and answers the generation its clear step must hold.
    std::uint64_t show(std::string text, std::string owner = {}) {
        text_ = std::move(text);
        owner_ = std::move(owner);
        return ++generation_;
    }
    // The clear step of a notice: clears the line only when no newer notice was shown since.
    bool clear_if_current(std::uint64_t generation) {
        if (generation != generation_) return false;
        text_.clear();
        owner_.clear();
        return true;
    }
    // `owner` closed: clears the line when the notice on it is that owner's.
    bool clear_owned_by(std::string_view owner) {
        if (owner.empty() || text_.empty() || owner_ != owner) return false;
        text_.clear();
        owner_.clear();
        return true;
    }
    const std::string& text() const { return text_; }
    const std::string& owner() const { return owner_; }
    std::uint64_t generation() const { return generation_; }

private:
    std::string text_;
    std::string owner_;
    std::uint64_t generation_ = 0;
};

// Where the notice's card stands: centred 40 above the window's bottom, unless the focus ring
// (its rectangle in window coordinates, while the keys are in use) reaches into that band, as a
// page's lower control just given the keys does (the field an unlock went on to, a download's
// row); the card then stands 16 above the ring, or 16 below it when there is no room above, so
// the ring is never hidden under it. Answers the card's top.
inline constexpr double kNoticeBottomGap = 40;
inline constexpr double kNoticeRingGap = 16;

inline double notice_card_y(double window_height, double card_height, bool ring_shown, double ring_top,
                            double ring_height) {
    const double bottom = window_height - card_height - kNoticeBottomGap;
    if (!ring_shown || ring_height <= 0) return bottom;
    const double ring_bottom = ring_top + ring_height;
    const bool covers = ring_bottom + kNoticeRingGap > bottom && ring_top - kNoticeRingGap < bottom + card_height;
    if (!covers) return bottom;
    const double above = ring_top - kNoticeRingGap - card_height;
    if (above >= kNoticeRingGap) return above;
    const double below = ring_bottom + kNoticeRingGap;
    if (below + card_height <= window_height - kNoticeRingGap) return below;
    return std::max(bottom, 0.0);
}

} // namespace nortavine::desktop
