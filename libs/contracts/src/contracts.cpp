/*
 * Holds the small shared rules behind the service contracts: building errors, reading the app's
 * own address schemes, making text keys, and naming pages and regions. An address goes through
 * address_access_name, whose table decides which schemes count as the app's own; the download test
 * and the capability lookup both build on that answer. Page names come from fixed tables and
 * switches, so a new kind of region or route has to be added here as well. The functions keep no
 * changing state and need no order of calls.
 */
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/catalog.hpp"
#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/pages.hpp"
#include "nortavine/contracts/routes.hpp"
#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/page.hpp"

#include <array>
#include <fmt/format.h>

namespace nortavine {

ServiceError make_request_error(std::string message) {
    return ServiceError{std::move(message), false, ServiceErrorKind::Invalid};
}

ServiceError make_service_error(ServiceErrorKind kind, std::string message) {
    return ServiceError{std::move(message), false, kind};
}

std::optional<std::string_view> address_access_name(std::string_view address) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kSchemes{{
        {"plex", "Plex"},
        {"jellyfin", "Jellyfin"},
        {"iptv", "Iptv"},
        {"download", "Downloads"},
    }};
    const auto colon = address.find("://");
    if (colon == std::string_view::npos) return std::nullopt;
    const auto scheme = address.substr(0, colon);
    for (const auto& [name, member] : kSchemes) {
        if (scheme.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            const char c = scheme[i];
            same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == name[i];
        }
        if (same) return member;
    }
    return std::nullopt;
}

// An address with an unknown scheme gives an empty optional, which compares unequal to the text,
// so the answer is false.
bool is_download_reference(std::string_view address) { return address_access_name(address) == "Downloads"; }

std::optional<Capability<AddressAccessService>> address_access_capability(std::string_view address) {
    const auto member = address_access_name(address);
    if (!member) return std::nullopt;
    // The key is the family prefix followed by the table's member name, at major version 1; a
    // provider is found only under exactly that spelling.
    return typed_capability<AddressAccessService>(
        CapabilityKey{fmt::format("{}{}", kFamilyAddressAccess, *member), 1});
}

namespace {
char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

std::optional<AddressReference> read_address_reference(std::string_view reference, std::string_view scheme) {
    if (reference.size() < scheme.size()) return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (lower_ascii(reference[i]) != scheme[i]) return std::nullopt;
    const std::string_view rest = reference.substr(scheme.size());
    const auto slash = rest.find('/');
    // The slash's index is also the owner's length, so this demands an owner of 1 to 64 characters
    // and a path after it.
    if (slash == 0 || slash == std::string_view::npos || slash > 64) return std::nullopt;
    std::string owner;
    for (const char c : rest.substr(0, slash)) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            return std::nullopt;
        owner += lower_ascii(c);
    }
    const std::string_view path = rest.substr(slash);
    if (path.starts_with("//")) return std::nullopt;
    // Rejects spaces, control characters, backslashes and fragments. The bytes are read as
    // unsigned because a signed char would make bytes from 0x80 up negative and so fail the first
    // test.
    for (const unsigned char c : path)
        if (c <= 0x20 || c == 0x7f || c == '\\' || c == '#') return std::nullopt;
    return AddressReference{std::move(owner), std::string(path)};
}

// Name and value are appended as given, so the caller must have percent-encoded them. "h/p"
// becomes "h/p?a=1", and "h/p?b=2" becomes "h/p?b=2&a=1".
std::string with_query_parameter(std::string_view address, std::string_view name, std::string_view value) {
    std::string result(address);
    result += address.find('?') == std::string_view::npos ? '?' : '&';
    result += name;
    result += '=';
    result += value;
    return result;
}

std::string stable_text_key(std::string_view text) {
    // FNV-1a: stable across runs and builds, which is all a name needs here.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // Unsigned bytes keep the key the same on platforms where plain char is signed and where it is
    // not.
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string key(16, '0');
    // Writes the lowest four bits to the last place and works leftwards, so the key has 16 digits,
    // with leading zeros kept.
    for (int i = 15; i >= 0; --i, hash >>= 4) key[static_cast<std::size_t>(i)] = kDigits[hash & 0xf];
    return key;
}

// The prefix keeps the forms apart, and a profile's text also holds its account id, so entries of
// two identities do not mix. The ids are dereferenced unchecked: an Account form must have an
// account id, and a Profile form both ids.
std::string identity_cache_text(const IdentityState& identity) {
    switch (identity.form()) {
    case IdentityState::Form::Anonymous: return "anonymous";
    case IdentityState::Form::Account: return fmt::format("account:{}", fmt_account_id(*identity.account_id()));
    case IdentityState::Form::Profile:
        return fmt::format("profile:{}:{}", fmt_account_id(*identity.account_id()),
                           fmt_account_id(*identity.profile_id()));
    }
    return "anonymous";
}

std::optional<float> watched_fraction(const ProgressEntry& entry) {
    if (!entry.duration) return std::nullopt;
    // Converts whole seconds and the remaining nanoseconds separately: 1.5 s is 1 plus 500000000 /
    // 1e9.
    auto seconds = [](std::chrono::nanoseconds span) {
        auto whole = std::chrono::duration_cast<std::chrono::seconds>(span);
        auto nanos = (span - whole).count();
        return static_cast<float>(whole.count()) + static_cast<float>(nanos) / 1e9f;
    };
    float duration = seconds(*entry.duration);
    // Guards the division against a zero or negative duration. With 2700 s watched of 5400 s the
    // result is 0.5, and a position past the end is capped at 1.
    if (!(duration > 0.0f)) return std::nullopt;
    float fraction = seconds(entry.position) / duration;
    return fraction > 1.0f ? 1.0f : fraction;
}

// An entry with an empty value counts as missing, so callers need no second check.
std::optional<std::string> string_map_get(const std::map<std::string, std::string>& map, const std::string& key) {
    auto it = map.find(key);
    if (it == map.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

std::string_view page_region_kind(const PageRegion& region) {
    static constexpr std::array<std::string_view, 10> kKinds{
        "navigation", "hero", "row", "grid", "filters", "settings-group", "search", "notice", "calendar", "guide"};
    // Checks only the count. The names must also stand in the order of the variant's alternatives,
    // since index() picks the name.
    static_assert(std::variant_size_v<PageRegion> == kKinds.size());
    return kKinds[region.index()];
}

std::string_view main_page_id(std::uint8_t index) {
    static constexpr std::array<std::string_view, 4> kMain{"for-you", "search", "discover", "library"};
    return index < kMain.size() ? kMain[index] : std::string_view{};
}

// Looks through stacked overlays to the page below them. An overlay with nothing beneath it gives
// an empty id.
std::string_view route_page_id(const Route& route) {
    const Route* current = &route;
    while (current->kind == RouteKind::Overlay && current->beneath) current = current->beneath.get();
    switch (current->kind) {
    case RouteKind::Main: return main_page_id(current->main_index);
    case RouteKind::Accounts: return "accounts";
    case RouteKind::Profiles: return "profiles";
    case RouteKind::Settings: return "settings";
    case RouteKind::LiveTv: return "live-tv";
    case RouteKind::Calendar: return "calendar";
    case RouteKind::Anime: return "anime";
    case RouteKind::GameZone: return "game-zone";
    case RouteKind::RetroGames: return "retro-games";
    case RouteKind::PcGames: return "pc-games";
    case RouteKind::Details: return "media-details";
    case RouteKind::Player: return "media-player";
    case RouteKind::Overlay: return {};
    }
    return {};
}

Task<std::optional<PageRegion>> PageService::hero_or_customisation(PageRequest) { co_return std::nullopt; }

// Refuses whatever action is named, with an error of kind Invalid.
Task<ServiceResult<void>> PageService::page_action(PageRequest, std::string) {
    co_return std::unexpected(make_request_error(std::string(kPageNotCustomizable)));
}

// Ignores the fields and succeeds with an empty text.
Task<ServiceResult<std::string>> ConnectionService::submit(IdentityState, FieldValues) {
    co_return std::string();
}

} // namespace nortavine
