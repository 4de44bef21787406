/*
 * Turns ids, numbers and dates into text and back, and builds the title references and page frames
 * around them. The id functions work in pairs: split_channel_key reads what programme_title_ref
 * writes, and channel_slot reads what slotted_channel_id writes, so a change to one side needs the
 * same change to the other. Text that does not parse gives an empty optional or falls back to the
 * plain id.
 */
#include "application/records.hpp"

#include "nortavine/text/scan.hpp"
#include "nortavine/text/unicode.hpp"

#include <fmt/format.h>

#include <limits>

namespace nortavine::live_tv {

namespace {

// Rounds down where C++ division rounds toward zero: -1 / 86400 is 0, but the day before the epoch
// has to be -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// The result is a view into the argument, so it must not outlive that text.
std::string_view trim_space(std::string_view text) {
    auto ascii_space = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto c = static_cast<unsigned char>(text[begin]);
        if (c < 0x80) {
            if (!ascii_space(c)) break;
            ++begin;
            continue;
        }
        std::size_t next = begin;
        if (!is_unicode_white_space(next_scalar(text, next))) break;
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const auto c = static_cast<unsigned char>(text[end - 1]);
        if (c < 0x80) {
            if (!ascii_space(c)) break;
            --end;
            continue;
        }
        // Steps back over continuation bytes to the lead byte, at most four bytes in all: for C2
        // A0, a no-break space, from A0 to C2.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        std::size_t next = start;
        const char32_t scalar = next_scalar(text, next);
        // The decoded character must finish exactly at the end; a broken sequence there is kept
        // and stops the trimming.
        if (next != end || !is_unicode_white_space(scalar)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

// Compiles only while every kind in the variant has a days field.
std::uint32_t catch_up_days(const CatchUp& catch_up) {
    return std::visit([](const auto& kind) { return kind.days; }, catch_up);
}

std::string m3u_channel_id(std::string_view address) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : address) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits of the
        // hash where char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id(17, 'm');
    // Fills the digits from the last to the first, so leading zeros stay and the id is 17
    // characters long. An empty address leaves the seed as it is: "mcbf29ce484222325".
    for (int i = 16; i >= 1; --i, hash >>= 4) id[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
    return id;
}

std::string alphanumeric_only(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c)) out.push_back(c);
    return out;
}

std::optional<std::int64_t> parse_signed(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulated as a negative number so that the smallest value fits.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (char c : text) {
        if (!is_digit(c)) return std::nullopt;
        const int digit = c - '0';
        // Checked before the step, since signed overflow is undefined. After 922337203685477580 a
        // digit 8 still fits and gives the lowest value; with 9 the bound becomes
        // -922337203685477579 and the text is refused.
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The lowest value has no positive counterpart, so 9223372036854775808 is refused without
        // a minus sign and accepted with one.
        if (value == lowest) return std::nullopt;
        return -value;
    }
    return value;
}

std::optional<std::uint64_t> parse_unsigned64(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (!is_digit(c)) return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The bound is rearranged so that the test itself cannot wrap: after 1844674407370955161 a
        // digit 5 passes and a 6 is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::uint32_t> parse_unsigned32(std::string_view text) {
    auto value = parse_unsigned64(text);
    // The range test has to precede the cast, which would turn 4294967296 into 0.
    if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

ChannelKey split_channel_key(std::string_view value) {
    ChannelKey key;
    // The first "_t" divides the value: "x9_t1700_5300" gives channel "x9" and the times 1700 and
    // 5300.
    const auto mark = value.find("_t");
    if (mark == std::string_view::npos) {
        key.channel = std::string(value);
        return key;
    }
    key.channel = std::string(value.substr(0, mark));
    const std::string_view rest = value.substr(mark + 2);
    const auto cut = rest.find('_');
    if (cut == std::string_view::npos) return key;
    auto start = parse_signed(rest.substr(0, cut));
    auto stop = parse_signed(rest.substr(cut + 1));
    // Both times or none: "x9_t1700_abc" still gives channel "x9", but no programme.
    if (start && stop) key.programme = std::pair{*start, *stop};
    return key;
}

ChannelSlot channel_slot(std::string_view id) {
    if (id.size() >= 2 && id[0] == 'p' && is_digit(id[1])) {
        std::size_t end = 1;
        while (end < id.size() && is_digit(id[end])) ++end;
        if (auto slot = parse_unsigned32(id.substr(1, end - 1))) return ChannelSlot{*slot, std::string(id.substr(end))};
    }
    return ChannelSlot{0, std::string(id)};
}

// An own id must not start with a digit, because channel_slot takes the whole run of digits after
// 'p': slot 1 with "2x" would read back as slot 12 with "x".
std::string slotted_channel_id(std::uint32_t slot, std::string_view id) {
    if (slot == 0) return std::string(id);
    return fmt::format("p{}{}", slot, id);
}

std::optional<MediaRef> channel_title_ref(const Channel& channel) {
    auto id = make_media_id(MediaIdKind::Channel, channel.id);
    if (!id) return std::nullopt;
    MediaRef ref;
    ref.id = std::move(*id);
    ref.title = channel.name;
    ref.poster = channel.logo;
    ref.kind = MediaKind::Other;
    return ref;
}

std::optional<MediaRef> programme_title_ref(const Channel& channel, const Programme& programme) {
    auto id = make_media_id(MediaIdKind::Channel,
                            fmt::format("{}_t{}_{}", channel.id, programme.start, programme.stop));
    if (!id) return std::nullopt;
    MediaRef ref;
    ref.id = std::move(*id);
    ref.title = programme.title + " \u00B7 " + channel.name;
    ref.poster = channel.logo;
    ref.kind = MediaKind::Other;
    return ref;
}

PageContent live_tv_page_frame(std::vector<PageRegion> regions) {
    PageContent page;
    page.title = "Live TV";
    page.subtitle = "Channels from your IPTV provider";
    page.regions = std::move(regions);
    return page;
}

PageContent notice_page(std::string title, std::string text, std::optional<std::string> target) {
    std::vector<PageRegion> regions;
    regions.emplace_back(MessageRegion{std::move(title), std::move(text), std::move(target)});
    return live_tv_page_frame(std::move(regions));
}

std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
    // Years are counted from March, which puts the leap day last, so January and February belong
    // to the year before.
    const std::int64_t y = month < 3 ? year - 1 : year;
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t m = ((month + 9) % 12 + 12) % 12;
    // (153 * m + 2) / 5 is the number of days before month m, with March as 0: 0, 31, 61 and so
    // on. The day is simply added, so day 0 is the last day of the month before.
    const std::int64_t doy = (153 * m + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era is 4, yoe 369, m 10, doy 306 and doe 135080; 4 * 146097 + 135080 is
    // 719468, which leaves 0.
    return era * 146097 + doe - 719468;
}

CivilTime civil_from_unix(std::int64_t seconds) {
    const std::int64_t days = floor_div(seconds, 86400);
    // Stays within 0 to 86399 for times before 1970 too: -1 gives day -1 and rest 86399, which is
    // 23:59:59 on 31 December 1969.
    const std::int64_t rest = seconds - days * 86400;
    const std::int64_t z = days + 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far before dividing by 365. The last term matters on the
    // final day of an era: 146096 gives 145999 / 365, year 399, where without it the result would
    // be 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Undoes the month formula of days_from_civil: doy 306 gives mp 10, so month 1 and day 1.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    CivilTime time;
    time.year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    time.month = static_cast<unsigned>(month);
    time.day = static_cast<unsigned>(day);
    time.hour = static_cast<unsigned>(rest / 3600);
    time.minute = static_cast<unsigned>(rest % 3600 / 60);
    time.second = static_cast<unsigned>(rest % 60);
    return time;
}

} // namespace nortavine::live_tv
