/*
 * Decides whether activating a choice sends its value, and turns stored values into labels and
 * flags into values to send. The waiting state lives with the caller: it begins when
 * choice_activation returns `wait`, and choice_answered tells when the stored value has moved on
 * from the one seen at sending.
 */
#include "screens/settings/core/playback_page.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace nortavine::desktop::playback_page {

ChoiceActivation choice_activation(std::string_view stored, std::string_view chosen, bool waiting) {
    if (waiting || stored == chosen) return {};
    return {.send = true, .wait = true};
}

bool choice_answered(std::string_view sent_from, std::string_view stored_now) { return stored_now != sent_from; }

namespace {

// The whole text as a number; anything else (empty, trailing characters, not finite) is 0.
double playback_size_number(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars accepts a leading number and also reads "inf" and "nan", so both the end position
    // and finiteness need checking.
    if (ec != std::errc{} || ptr != end || !std::isfinite(value)) return 0;
    return value;
}

} // namespace

std::string best_size_label(std::string_view size_mb) {
    // Must come before the division, which would turn 500 into 0.48828125 GB.
    if (size_mb == "500") return "500 MB";
    const double gb = playback_size_number(size_mb) / 1024;
    char digits[64];
    const auto [ptr, ec] = std::to_chars(digits, digits + sizeof digits, gb);
    std::string label = ec == std::errc{} ? std::string(digits, ptr) : std::string("0");
    // -0 reads as 0.
    if (label == "-0") label = "0";
    return label + " GB";
}

std::string subtitle_size_label(std::string_view size) {
    if (size == "small") return "Small";
    if (size == "medium") return "Medium";
    return "Large";
}

std::string stream_language_value(bool english_first) { return english_first ? "en" : "any"; }

std::string on_off_value(bool on) { return on ? "on" : "off"; }

} // namespace nortavine::desktop::playback_page
