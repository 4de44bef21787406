#include "application/addresses.hpp"

#include "nortavine/contracts/address_credentials.hpp"
#include "nortavine/network/address.hpp"

#include <algorithm>
#include <array>

namespace nortavine::live_tv {

namespace {

constexpr std::array<std::string_view, 4> kXtreamKinds{"live", "movie", "series", "timeshift"};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The parts of an address: where its user information and its query stand.
struct Parts {
    std::size_t authority = 0;                  // start of the authority (after "://"), or 0
    std::optional<std::size_t> userinfo_end;    // the '@' ending the user information
    std::optional<std::size_t> query;           // start of the query (after '?')
    std::size_t query_end = 0;                  // its end ('#' or the end of the text)
};

Parts split(std::string_view address) {
    Parts parts;
    if (auto mark = address.find("://"); mark != std::string_view::npos) {
        parts.authority = mark + 3;
        const std::size_t end = std::min(address.find_first_of("/?#", parts.authority), address.size());
        if (auto at = address.substr(parts.authority, end - parts.authority).rfind('@'); at != std::string_view::npos)
            parts.userinfo_end = parts.authority + at;
    }
    const std::size_t from = parts.userinfo_end ? *parts.userinfo_end : parts.authority;
    if (auto question = address.find('?', from); question != std::string_view::npos) {
        const std::size_t hash = address.find('#', question);
        if (address.find('#', from) >= question) {
            parts.query = question + 1;
            parts.query_end = hash == std::string_view::npos ? address.size() : hash;
        }
    }
    return parts;
}

void add_unique(std::vector<std::string>& list, std::string text) {
    if (!text.empty() && std::ranges::find(list, text) == list.end()) list.push_back(std::move(text));
}

// Calls visit(key, value, value offset) for each "key=value" of the query.
template <class Visit>
void each_query_pair(std::string_view address, const Parts& parts, Visit visit) {
    if (!parts.query) return;
    std::size_t at = *parts.query;
    while (at <= parts.query_end) {
        std::size_t end = address.find_first_of("&;", at);
        if (end == std::string_view::npos || end > parts.query_end) end = parts.query_end;
        const std::string_view pair = address.substr(at, end - at);
        if (auto equals = pair.find('='); equals != std::string_view::npos)
            visit(pair.substr(0, equals), pair.substr(equals + 1), at + equals + 1);
        if (end >= parts.query_end) break;
        at = end + 1;
    }
}

bool has_control(std::string_view text) {
    return std::ranges::any_of(text, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

} // namespace

bool is_credential_key(std::string_view key) {
    static constexpr std::array<std::string_view, 16> kKeys{
        "username", "user",   "user_name", "login",  "password", "pass",    "passwd", "pwd",
        "token",    "access_token", "auth", "api_key", "apikey", "key", "mac", "secret"};
    std::string folded = percent_decode(key);
    std::ranges::transform(folded, folded.begin(), lower);
    return std::ranges::find(kKeys, folded) != kKeys.end();
}

std::string mask_address(std::string_view address) {
    const Parts parts = split(address);
    // Replacements from the end back, so that earlier offsets stay right.
    std::vector<std::pair<std::size_t, std::size_t>> spans; // [from, to) replaced by the mask
    if (parts.userinfo_end) {
        const std::string_view userinfo = address.substr(parts.authority, *parts.userinfo_end - parts.authority);
        if (auto colon = userinfo.find(':'); colon != std::string_view::npos) {
            spans.emplace_back(parts.authority, parts.authority + colon);
            spans.emplace_back(parts.authority + colon + 1, *parts.userinfo_end);
        } else {
            spans.emplace_back(parts.authority, *parts.userinfo_end);
        }
    }
    each_query_pair(address, parts, [&](std::string_view key, std::string_view value, std::size_t offset) {
        if (!value.empty() && is_credential_key(key)) spans.emplace_back(offset, offset + value.size());
    });
    std::string out(address);
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) out.replace(span->first, span->second - span->first, kMask);
    return out;
}

std::vector<std::string> address_credentials(std::string_view address) {
    const Parts parts = split(address);
    std::vector<std::string> found;
    auto add = [&found](std::string_view text) {
        add_unique(found, std::string(text));
        add_unique(found, percent_decode(text));
    };
    if (parts.userinfo_end) {
        const std::string_view userinfo = address.substr(parts.authority, *parts.userinfo_end - parts.authority);
        const auto colon = userinfo.find(':');
        add(userinfo.substr(0, colon));
        if (colon != std::string_view::npos) add(userinfo.substr(colon + 1));
    }
    each_query_pair(address, parts, [&](std::string_view key, std::string_view value, std::size_t) {
        if (is_credential_key(key)) add(value);
    });
    return found;
}

std::vector<std::string> provider_secrets(const Provider& provider) {
    std::vector<std::string> secrets;
    auto add = [&secrets](const std::string& text) {
        add_unique(secrets, text);
        add_unique(secrets, percent_encode(text));
    };
    if (const auto* xtream = std::get_if<XtreamProvider>(&provider)) {
        add(xtream->username);
        add(xtream->password);
    } else if (const auto* stalker = std::get_if<StalkerProvider>(&provider)) {
        add(stalker->mac);
    } else {
        for (const auto& credential : address_credentials(std::get<M3uProvider>(provider).url)) add(credential);
    }
    return secrets;
}

bool carries_secret(std::string_view text, const std::vector<std::string>& secrets) {
    return std::ranges::any_of(secrets, [text](const std::string& secret) {
        return !secret.empty() && text.find(secret) != std::string_view::npos;
    });
}

std::optional<Reference> parse_reference(std::string_view text) {
    if (text.size() <= kReferenceScheme.size() || has_control(text)) return std::nullopt;
    for (std::size_t i = 0; i < kReferenceScheme.size(); ++i)
        if (lower(text[i]) != kReferenceScheme[i]) return std::nullopt;
    text.remove_prefix(kReferenceScheme.size());
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto slot = parse_unsigned32(text.substr(0, slash));
    if (!slot || text.substr(0, slash).starts_with('+')) return std::nullopt;
    const std::string_view rest = text.substr(slash + 1);
    Reference reference;
    reference.slot = *slot;
    for (std::string_view kind : kXtreamKinds)
        if (rest.size() > kind.size() + 1 && rest.starts_with(kind) && rest[kind.size()] == '/') {
            reference.target = XtreamReference{std::string(kind), std::string(rest.substr(kind.size() + 1))};
            return reference;
        }
    auto is_channel_id = [](std::string_view id) {
        return !id.empty() && std::ranges::all_of(id, [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        });
    };
    if (rest.starts_with("channel/")) {
        const std::string_view id = rest.substr(8);
        if (!is_channel_id(id)) return std::nullopt;
        reference.target = ChannelReference{std::string(id)};
        return reference;
    }
    if (rest.starts_with("catch-up/")) {
        std::string_view fields = rest.substr(9);
        const auto first = fields.find('/');
        const auto second = first == std::string_view::npos ? first : fields.find('/', first + 1);
        if (second == std::string_view::npos) return std::nullopt;
        const std::string_view id = fields.substr(0, first);
        const auto start = parse_signed(fields.substr(first + 1, second - first - 1));
        const auto stop = parse_signed(fields.substr(second + 1));
        if (!is_channel_id(id) || !start || !stop) return std::nullopt;
        reference.target = CatchUpReference{std::string(id), *start, *stop};
        return reference;
    }
    return std::nullopt;
}

std::string write_reference(const Reference& reference) {
    std::string out = std::string(kReferenceScheme) + std::to_string(reference.slot) + "/";
    if (const auto* xtream = std::get_if<XtreamReference>(&reference.target)) return out + xtream->kind + "/" + xtream->tail;
    if (const auto* channel = std::get_if<ChannelReference>(&reference.target)) return out + "channel/" + channel->channel;
    const auto& past = std::get<CatchUpReference>(reference.target);
    return out + "catch-up/" + past.channel + "/" + std::to_string(past.start) + "/" + std::to_string(past.stop);
}

std::string outside_address(std::uint32_t slot, const Provider& provider, const std::vector<std::string>& secrets,
                            std::string_view channel_id, std::string_view address,
                            std::optional<std::pair<std::int64_t, std::int64_t>> programme) {
    if (const auto* xtream = std::get_if<XtreamProvider>(&provider)) {
        const std::string server = xtream->server + "/";
        const std::string credentials = percent_encode(xtream->username) + "/" + percent_encode(xtream->password) + "/";
        if (address.starts_with(server)) {
            const std::string_view rest = address.substr(server.size());
            for (std::string_view kind : kXtreamKinds) {
                if (!rest.starts_with(kind) || rest.substr(kind.size(), 1) != "/") continue;
                const std::string_view after = rest.substr(kind.size() + 1);
                if (after.starts_with(credentials) && after.size() > credentials.size())
                    return write_reference(
                        Reference{slot, XtreamReference{std::string(kind), std::string(after.substr(credentials.size()))}});
            }
        }
    }
    // A Stalker channel's address is its portal's command, turned into a stream when played.
    const bool stalker = std::holds_alternative<StalkerProvider>(provider);
    if (!stalker && !carries_secret(address, secrets)) return std::string(address);
    if (programme)
        return write_reference(Reference{slot, CatchUpReference{std::string(channel_id), programme->first, programme->second}});
    return write_reference(Reference{slot, ChannelReference{std::string(channel_id)}});
}

std::string xtream_address(const XtreamProvider& provider, const XtreamReference& reference) {
    return provider.server + "/" + reference.kind + "/" + percent_encode(provider.username) + "/" +
           percent_encode(provider.password) + "/" + reference.tail;
}

} // namespace nortavine::live_tv
