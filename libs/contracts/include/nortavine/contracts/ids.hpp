// Identifiers shared by the host, every module and the application: capability keys,
// account and profile ids, media ids, and the one error their parsers return.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine {

// ---------------------------------------------------------------- errors

struct IdError {
    enum class Form : std::uint8_t { Empty, Malformed };
    Form form = Form::Empty;
    std::string input;     // owned copy of the offending text (Malformed only)
    std::string_view what;     // fixed noun naming the identifier
    std::string_view expected; // fixed text naming the expected form

    friend bool operator==(const IdError&, const IdError&) = default;
};

IdError id_error_new(std::string_view what, std::string_view input, std::string_view expected);
std::string fmt_id_error(const IdError& error);

// ---------------------------------------------------------------- capability keys

struct CapabilityKey {
    std::string name;
    std::uint16_t major = 1;

    friend bool operator==(const CapabilityKey&, const CapabilityKey&) = default;
    // Keys order by name (byte order), then by major.
    friend auto operator<=>(const CapabilityKey& a, const CapabilityKey& b) {
        if (auto c = a.name.compare(b.name); c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
        return a.major <=> b.major;
    }
};

struct CapabilityKeyHash {
    std::size_t operator()(const CapabilityKey& key) const noexcept {
        return std::hash<std::string_view>{}(key.name) * 31u + key.major;
    }
};

std::expected<CapabilityKey, IdError> make_capability_key(std::string_view name, std::uint32_t major);
std::expected<CapabilityKey, IdError> parse_capability_key(std::string_view text);
std::string fmt_capability_key(const CapabilityKey& key);
bool has_family_prefix(const CapabilityKey& key, std::string_view prefix);

// ---------------------------------------------------------------- account and profile ids

namespace detail {
template <class Tag>
struct Id128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    friend bool operator==(const Id128&, const Id128&) = default;
    friend auto operator<=>(const Id128&, const Id128&) = default;
};
struct AccountTag;
struct ProfileTag;
} // namespace detail

using AccountId = detail::Id128<detail::AccountTag>;
using ProfileId = detail::Id128<detail::ProfileTag>;

std::expected<AccountId, IdError> parse_account_id(std::string_view text);
std::expected<ProfileId, IdError> parse_profile_id(std::string_view text);
std::string fmt_account_id(const AccountId& id);
std::string fmt_account_id(const ProfileId& id);

// ---------------------------------------------------------------- media ids

enum class MediaIdKind : std::uint8_t { Imdb = 0, TmdbMovie = 1, TmdbTv = 2, Channel = 3, Game = 4 };

struct MediaId {
    MediaIdKind kind = MediaIdKind::Imdb;
    std::string value;
    friend bool operator==(const MediaId&, const MediaId&) = default;
    friend auto operator<=>(const MediaId&, const MediaId&) = default;
};

std::string_view media_id_tag(MediaIdKind kind);
std::expected<MediaId, IdError> parse_media_id(std::string_view text);
std::expected<MediaId, IdError> make_media_id(MediaIdKind kind, std::string value);
std::string fmt_media_id(const MediaId& id);

// ---------------------------------------------------------------- small shared rules

// True when any genre is "animation" or "family" (ASCII case-insensitive, whole text).
bool allowed_for_kids(const std::vector<std::string>& genres);

} // namespace nortavine

template <class Tag>
struct std::hash<nortavine::detail::Id128<Tag>> {
    std::size_t operator()(const nortavine::detail::Id128<Tag>& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.high ^ (id.low * 0x9e3779b97f4a7c15ULL));
    }
};
template <>
struct std::hash<nortavine::MediaId> {
    std::size_t operator()(const nortavine::MediaId& id) const noexcept {
        return std::hash<std::string_view>{}(id.value) ^ static_cast<std::size_t>(id.kind);
    }
};
