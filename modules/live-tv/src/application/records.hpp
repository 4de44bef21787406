// The two records that travel through the whole module, the channel, one live channel of an
// account's lineup, and the programme, one entry of a guide, with the ids and keys that tie
// them together.
#pragma once

#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/pages.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace nortavine::live_tv {

// Hash sets and maps of texts that can be searched with a string_view, without a copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
using KeySet = std::unordered_set<std::string, TextHash, std::equal_to<>>;
template <class V>
using KeyMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// How past programmes of a channel are played; every kind carries the archive depth in days.
struct XtreamCatchUp {
    std::string stream_id;
    std::uint32_t days = 0;
    friend bool operator==(const XtreamCatchUp&, const XtreamCatchUp&) = default;
};
struct TemplateCatchUp {
    std::string source;
    bool append = false;
    std::uint32_t days = 0;
    friend bool operator==(const TemplateCatchUp&, const TemplateCatchUp&) = default;
};
struct ShiftCatchUp {
    std::uint32_t days = 0;
    friend bool operator==(const ShiftCatchUp&, const ShiftCatchUp&) = default;
};
struct FlussonicCatchUp {
    std::uint32_t days = 0;
    friend bool operator==(const FlussonicCatchUp&, const FlussonicCatchUp&) = default;
};
using CatchUp = std::variant<XtreamCatchUp, TemplateCatchUp, ShiftCatchUp, FlussonicCatchUp>;

std::uint32_t catch_up_days(const CatchUp& catch_up);

struct Channel {
    std::string id;    // unique per provider ("m…", "x…", "s…"), "p<slot>" before it in the lineup
    std::string name;
    std::string group; // never absent; empty when the provider gives none
    std::string url;   // the stream address (Stalker: the portal's command)
    std::optional<std::string> logo;
    std::optional<std::string> guide_id;
    std::optional<std::string> country;
    std::optional<CatchUp> catch_up;
    std::optional<std::uint32_t> number;
    friend bool operator==(const Channel&, const Channel&) = default;
};

struct Programme {
    std::string channel; // the guide key
    std::int64_t start = 0;
    std::int64_t stop = 0;
    std::string title;
    std::optional<std::string> description;
    std::optional<std::string> category;
    friend bool operator==(const Programme&, const Programme&) = default;
};

// A channel's fields as views, for ChannelList::add.
struct ChannelFields {
    std::string_view id; // empty: m3u_channel_id of the url
    std::string_view name;
    std::string_view group;
    std::string_view url;
    std::optional<std::string_view> logo;
    std::optional<std::string_view> guide_id;
    std::optional<std::string_view> country;
    const CatchUp* catch_up = nullptr;
    std::optional<std::uint32_t> number;
};

// What one provider may bring into the lineup, whatever it sends. The largest real lineups hold
// tens of thousands of live channels in a few thousand groups, and the guide shows a name in one
// line of a row; a provider past these bounds is broken or hostile, and its readers keep the
// channels up to the bound and stop.
inline constexpr std::size_t kMaxProviderChannels = 100'000;
inline constexpr std::size_t kMaxProviderGroups = 10'000; // categories or genres a provider names
// A stream, logo or catch-up address, and a provider's own channel, stream or guide id, longer
// than these is nothing a real provider sends. Such an address or id is never cut, since a cut
// one leads elsewhere: the channel whose stream address or id it is is left out, and a logo,
// guide id or catch-up source that long is taken as absent.
inline constexpr std::size_t kMaxChannelAddress = 8 * 1024;
inline constexpr std::size_t kMaxChannelKey = 1024;
// The most bytes of one outside text a reader keeps before it checks or cuts it: one over the
// longest address, so that a text cut there is over every bound above.
inline constexpr std::size_t kLongestProviderText = kMaxChannelAddress + 1;

// The texts a reader fits into a channel's fields outlive them here.
struct ChannelScratch {
    std::string name, group;
};
// Fits a channel as a provider's reader fills it in to the bounds above: its name and group cut
// to the length the guide shows (into `scratch`), a logo or guide id over its bound left out.
// False when its id or stream address is over its bound: the channel is not to be kept.
bool fit_provider_channel(ChannelFields& fields, ChannelScratch& scratch);
// A provider's group name (a category, a genre) cut to the length the guide shows.
std::string shown_group(std::string_view name);

// Channels kept compactly, as a provider's reader gives them: packed records in large blocks
// of bytes, lengths as variable-length numbers and absent fields taking no room. Each text is
// written against the same field of the channel before it (the bytes both share at the start
// and at the end are counted, not repeated) and a channel number as the step from the one
// before, so a playlist's long runs of similar addresses, names and numbers cost little; every
// 32nd record starts afresh, so reading one channel back decodes at most 31 others. Groups and
// countries are kept once in a pool. An M3U channel's id is worked out from its address when it
// is read back. Reading back builds Channel records.
class ChannelList {
public:
    ChannelList() = default;
    ChannelList(const std::vector<Channel>& channels); // NOLINT: lists convert as they are

    void add(const ChannelFields& fields);
    void add(const Channel& channel);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Channel operator[](std::size_t index) const;
    // Every channel in order, each built once.
    void for_each(const std::function<void(Channel&&)>& visit) const;
    std::vector<Channel> to_vector() const;
    // The heap bytes held: the blocks, the group index, the pool and its index, and the texts
    // kept while adding (the record being written and the fields of the one before).
    std::size_t held_bytes() const;

    // The texts of the record before, which the next one is written against.
    struct Last {
        std::string id, name, url, logo, guide_id, source;
        std::uint32_t number = 0;
    };

private:
    struct Group {
        std::size_t first;      // the index of its first channel
        std::uint32_t position; // block << 18 | offset
    };
    std::uint32_t intern(std::string_view text);
    void encode(const ChannelFields& fields, std::string& out);
    bool place(std::string_view record, bool group_start);
    const char* decode(const char* at, Last& last, Channel* out) const;

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t block_bytes_ = 0;
    std::uint32_t used_ = 0; // in the last block
    std::vector<Group> groups_;
    std::size_t count_ = 0;
    std::size_t in_group_ = 0;
    Last last_;
    std::vector<std::string> pool_;
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> pool_index_;
    std::array<std::uint32_t, 32> recent_{}; // pool entries used last, by a quick mark of their text
    std::string scratch_;
    std::size_t record_size_ = 0;
};

// The heap bytes a text holds beside the string itself (none when it is kept inline).
std::size_t heap_bytes(const std::string& text);
// An outside text as it is kept: cut to `limit` characters as shown_text cuts it, in a string
// that holds no more room than the text takes.
std::string kept_text(std::string_view text, std::size_t limit);

// What one guide may keep, whatever its size: programmes, and the bytes of their records and
// texts (held_bytes). Texts are cut where they are read to the length the guide shows them: a
// title and a category to kShownTitleLength characters, a description to kShownOverviewLength.
// At the shown lengths a real guide keeps a few hundred bytes a programme, so the byte bound is
// that of well over a million programmes: more than the wanted channels of the largest real
// guides hold within the two days either side of now that are read.
inline constexpr std::size_t kMaxGuideProgrammes = 4'000'000;
inline constexpr std::size_t kMaxGuideKeptBytes = std::size_t{512} * 1024 * 1024;
std::size_t held_bytes(const Programme& programme);

// What one provider yields: its channels, its guide address and its clock offset in seconds.
struct PlaylistContent {
    ChannelList channels;
    std::optional<std::string> guide_address;
    std::int64_t clock_offset = 0;
};

// The text without Unicode white space at both ends; only the ends are decoded.
std::string_view trim_space(std::string_view text);

// "m" + the 64-bit FNV-1a hash of the address, as 16 lower-case hexadecimal digits.
std::string m3u_channel_id(std::string_view address);

// The ASCII letters and digits of the text, in order.
std::string alphanumeric_only(std::string_view text);

// A media id value: the channel id and, for a past programme ("<id>_t<start>_<stop>"), its times.
struct ChannelKey {
    std::string channel;
    std::optional<std::pair<std::int64_t, std::int64_t>> programme;
};
ChannelKey split_channel_key(std::string_view value);

// "p12x9" -> (12, "x9"); no prefix, or a slot beyond 32 bits -> (0, the whole id).
struct ChannelSlot {
    std::uint32_t slot = 0;
    std::string own_id;
};
ChannelSlot channel_slot(std::string_view id);

// The id a provider's channel carries in the lineup: slot 0 keeps the reader's id.
std::string slotted_channel_id(std::uint32_t slot, std::string_view id);

// Signed and unsigned decimal texts: an optional sign ('+' only for unsigned), one or more
// ASCII digits, nothing else, within range.
std::optional<std::int64_t> parse_signed(std::string_view text);
std::optional<std::uint32_t> parse_unsigned32(std::string_view text);
std::optional<std::uint64_t> parse_unsigned64(std::string_view text);

// The title references of a channel and of a past programme; none when the id is not a valid
// channel media id.
std::optional<MediaRef> channel_title_ref(const Channel& channel);
std::optional<MediaRef> programme_title_ref(const Channel& channel, const Programme& programme);

// "Live TV", "Channels from your IPTV provider" and the given regions.
PageContent live_tv_page_frame(std::vector<PageRegion> regions);
PageContent notice_page(std::string title, std::string text, std::optional<std::string> target = std::nullopt);

// Civil date and time of Unix seconds in the proleptic Gregorian calendar, UTC.
struct CivilTime {
    std::int64_t year = 1970;
    unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
CivilTime civil_from_unix(std::int64_t seconds);
// Days from 1970-01-01 of a date; month and day may lie outside their ranges.
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day);

} // namespace nortavine::live_tv
