#include "adapters/stalker.hpp"

#include "adapters/requests.hpp"
#include "application/countries.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/text/scan.hpp"
#include "nortavine/text/shown_text.hpp"
#include "nortavine/text/unicode.hpp"

#include <algorithm>

namespace nortavine::live_tv {

namespace {

constexpr std::uint32_t kMaxPages = 400;

// Positions the reader at the member `key` of the object it stands at; false when absent.
bool enter_member(JsonReader& reader, std::string_view key) {
    if (!reader.begin_object()) return false;
    std::string_view seen;
    while (reader.next_key(seen)) {
        if (seen == key) return true;
        reader.skip();
    }
    return false;
}

bool is_web_address(std::string_view text) { return text.size() >= 4 && text.starts_with("http"); }

constexpr log::Logger kStalkerLog("live-tv");

// FNV-1a: the second hash of a raw id, apart from the first.
std::uint64_t second_id_hash(std::string_view raw_id) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : raw_id) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return hash;
}

// Whether a channel of this raw id is new to the fetch. A portal lists a channel again on later
// pages; another id that only shares the first hash is still a channel of its own.
bool first_sight(StalkerChannels& into, std::string_view raw_id) {
    const std::uint64_t second = second_id_hash(raw_id);
    const auto [at, added] = into.seen.emplace(into.id_hash(raw_id), second);
    if (added || at->second == second) return added;
    if (!into.seen_past_a_shared_hash.insert(second).second) return false;
    kStalkerLog.warning("two channel ids of the portal share a hash; both channels are kept");
    return true;
}

} // namespace

std::vector<std::string> stalker_portal_candidates(std::string_view portal) {
    std::string s(trim_space(portal));
    while (!s.empty() && s.back() == '/') s.pop_back();
    std::string base = s;
    while (base.ends_with("/c")) base.resize(base.size() - 2);
    std::vector<std::string> all{s, base, base + "/stalker_portal", base + "/portal", base + "/ministra"};
    std::vector<std::string> out;
    for (auto& candidate : all)
        if (out.empty() || out.back() != candidate) out.push_back(std::move(candidate));
    return out;
}

std::vector<std::pair<std::string, std::string>> stalker_headers(const StalkerSession& session) {
    std::vector<std::pair<std::string, std::string>> headers{
        {"User-Agent",
         "Mozilla/5.0 (QtEmbedded; U; Linux; C) AppleWebKit/533.3 (KHTML, like Gecko) MAG200 stbapp ver: 2 rev: 250 "
         "Safari/533.3"},
        {"X-User-Agent", "Model: MAG250; Link: WiFi"},
        {"Cookie", "mac=" + percent_encode(session.mac) + "; stb_lang=en; timezone=UTC"},
    };
    if (!session.token.empty()) headers.emplace_back("Authorization", "Bearer " + session.token);
    return headers;
}

std::string stalker_address(const StalkerSession& session, std::string_view query) {
    return session.portal + "/server/load.php?" + std::string(query) + "&JsHttpRequest=1-xml";
}

std::string_view StalkerReply::payload() const {
    if (length == 0) return "null";
    return std::string_view(body).substr(at, length);
}

std::expected<StalkerReply, NetworkError> read_stalker_reply(std::string body) {
    StalkerReply reply;
    reply.body = std::move(body);
    JsonReader reader(reply.body);
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    if (reader.peek() == JsonKind::Object) {
        reader.begin_object();
        std::string_view key;
        while (reader.next_key(key)) {
            if (key != "js") {
                reader.skip();
                continue;
            }
            const std::string_view payload = reader.raw();
            reply.at = static_cast<std::size_t>(payload.data() - reply.body.data());
            reply.length = payload.size();
        }
    } else {
        reader.skip();
    }
    if (!reader.finish()) return std::unexpected(NetworkError::unexpected(json_error_text(reader.error())));
    return reply;
}

Task<ServiceResult<StalkerReply>> stalker_reply(StalkerSession session, std::string query) {
    std::string address = stalker_address(session, query);
    auto headers = stalker_headers(session);
    auto body = co_await get_bytes(std::move(address), std::move(headers), session.bounds);
    if (!body) co_return std::unexpected(service_error_from_network(body.error()));
    auto reply = read_stalker_reply(std::move(*body));
    if (!reply) co_return std::unexpected(service_error_from_network(reply.error()));
    co_return std::move(*reply);
}

Task<ServiceResult<std::string>> stalker_request(StalkerSession session, std::string query) {
    auto reply = co_await stalker_reply(std::move(session), std::move(query));
    if (!reply) co_return std::unexpected(std::move(reply.error()));
    co_return std::string(reply->payload());
}

Task<ServiceResult<StalkerSession>> open_stalker_session(std::string portal, std::string mac, TransferBounds bounds) {
    std::optional<StalkerSession> session;
    const std::vector<std::string> candidates = stalker_portal_candidates(portal);
    for (const auto& candidate : candidates) {
        StalkerSession trial{candidate, mac, {}, bounds};
        std::string query = "type=stb&action=handshake&token=";
        auto payload = co_await stalker_request(trial, std::move(query));
        if (!payload) continue;
        JsonReader reader(*payload);
        reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
        Fields fields({"token"});
        if (!fields.read(reader) || !fields["token"].is_string()) continue;
        trial.token = fields["token"].text;
        session = std::move(trial);
        break;
    }
    if (!session)
        co_return std::unexpected(
            make_request_error("Couldn't reach a Stalker portal at that address. Check the portal URL."));
    std::string query = "type=stb&action=get_profile&hd=1&stb_type=MAG250&auth_second_step=1";
    auto profile = co_await stalker_request(*session, std::move(query));
    if (!profile) co_return std::unexpected(std::move(profile.error()));
    JsonReader reader(*profile);
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    Fields fields({"status", "blocked"});
    if (fields.read(reader)) {
        if (json_text(fields["status"]) == std::optional<std::string>("2") ||
            json_text(fields["blocked"]) == std::optional<std::string>("1"))
            co_return std::unexpected(make_request_error(
                "The portal didn't accept this MAC address. Check it's registered with your provider."));
    }
    co_return std::move(*session);
}

KeyMap<std::string> read_stalker_genres(std::string_view payload) {
    KeyMap<std::string> genres;
    JsonReader reader(payload);
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    if (!reader.begin_array()) return genres;
    Fields fields({"id", "title"}, kLongestProviderText);
    while (reader.next_element()) {
        if (!fields.read(reader)) continue;
        auto id = json_text(fields["id"]);
        if (!id || id->size() > kMaxChannelKey || !fields["title"].is_string()) continue;
        // Past the bound a genre only renames one already known.
        auto known = genres.find(*id);
        if (known != genres.end()) known->second = shown_group(fields["title"].text);
        else if (genres.size() < kMaxProviderGroups) genres.emplace(std::move(*id), shown_group(fields["title"].text));
    }
    return genres;
}

std::uint64_t stalker_id_hash(std::string_view raw_id) { return std::hash<std::string_view>{}(raw_id); }

StalkerPage read_stalker_channel_page(std::string_view payload, StalkerChannels& into) {
    StalkerPage page;
    JsonReader reader(payload);
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    if (!reader.begin_object()) return page;
    Fields fields({"id", "name", "tv_genre_id", "cmd", "logo", "number"}, kLongestProviderText);
    ChannelScratch scratch;
    std::string id;
    std::string_view key;
    while (reader.next_key(key)) {
        if (key == "total_items") {
            auto text = json_text(read_scalar(reader, kLongestProviderText));
            page.total = text ? parse_unsigned64(*text).value_or(0) : 0;
            continue;
        }
        if (key != "data" || reader.peek() != JsonKind::Array) {
            reader.skip();
            continue;
        }
        page.elements = 0;
        reader.begin_array();
        // Each channel goes into the compact list as it is read, up to the list's bound.
        while (reader.next_element()) {
            if (into.channels.size() >= kMaxProviderChannels) return page;
            ++page.elements;
            if (!fields.read(reader)) continue;
            auto raw_id = json_text(fields["id"]);
            if (!raw_id || raw_id->size() > kMaxChannelKey || !fields["cmd"].is_string()) continue;
            if (!first_sight(into, *raw_id)) continue;
            ChannelFields channel;
            id = "s" + alphanumeric_only(*raw_id);
            channel.id = id;
            channel.name = trim_space(fields["name"].is_string() ? std::string_view(fields["name"].text) : "Channel");
            if (auto genre = json_text(fields["tv_genre_id"]))
                if (auto found = into.genres.find(*genre); found != into.genres.end()) channel.group = found->second;
            channel.url = fields["cmd"].text;
            if (fields["logo"].is_string() && is_web_address(fields["logo"].text)) channel.logo = fields["logo"].text;
            channel.guide_id = channel.id;
            if (!fit_provider_channel(channel, scratch)) continue;
            const auto country = into.countries.detect(std::nullopt, std::nullopt, channel.group, channel.name);
            if (country) channel.country = *country;
            if (auto number = json_text(fields["number"])) channel.number = parse_unsigned32(*number);
            into.channels.add(channel);
            ++page.added;
        }
    }
    return page;
}

Task<ServiceResult<PlaylistContent>> fetch_stalker(StalkerProvider provider, TransferBounds bounds,
                                                   std::size_t page_bytes) {
    auto session = co_await open_stalker_session(provider.portal, provider.mac, bounds);
    if (!session) co_return std::unexpected(std::move(session.error()));

    std::string genres_query = "type=itv&action=get_genres";
    auto genres = co_await stalker_reply(*session, std::move(genres_query));
    if (!genres) co_return std::unexpected(std::move(genres.error()));
    StalkerChannels read;
    read.genres = read_stalker_genres(genres->payload());
    genres->body = std::string();

    const RequestHeaders headers = stalker_headers(*session);
    std::size_t left = page_bytes; // of all the pages together
    for (std::uint32_t page = 1; page <= kMaxPages && left > 0; ++page) {
        std::string address = stalker_address(*session, "type=itv&action=get_all_channels&p=" + std::to_string(page));
        // The first page alone may fail as too large; a later one past what is left ends the walk
        // with the channels read so far.
        const bool first = page == 1;
        RequestHeaders page_headers = headers;
        const std::size_t most = std::min(left, kMaxReplyBytes);
        const bool cut = !first;
        auto body = co_await get_bytes(std::move(address), std::move(page_headers), bounds, most, cut);
        if (!body) co_return std::unexpected(service_error_from_network(body.error()));
        if (!first && body->size() >= left) break;
        left -= std::min(left, body->size());
        auto reply = read_stalker_reply(std::move(*body));
        if (!reply) co_return std::unexpected(service_error_from_network(reply.error()));
        const StalkerPage read_page = read_stalker_channel_page(reply->payload(), read);
        const std::size_t kept = read.channels.size();
        const bool more = read_page.added > 0 && kept < read_page.total && read_page.elements < read_page.total &&
                          kept < kMaxProviderChannels;
        if (!more) break;
    }
    if (read.channels.empty()) co_return std::unexpected(make_request_error("The portal returned no channels."));
    PlaylistContent content;
    content.channels = std::move(read.channels);
    co_return content;
}

Task<ServiceResult<std::optional<std::string>>> stalker_create_link(StalkerSession session, std::string command) {
    std::string query = "type=itv&action=create_link&cmd=" + percent_encode(command) +
                        "&forced_storage=undefined&disable_ad=0";
    auto payload = co_await stalker_request(std::move(session), std::move(query));
    if (!payload) co_return std::unexpected(std::move(payload.error()));
    JsonReader reader(*payload);
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    Fields fields({"cmd"});
    if (fields.read(reader) && fields["cmd"].is_string()) co_return std::optional<std::string>(fields["cmd"].text);
    co_return std::optional<std::string>();
}

std::optional<std::string> stream_address_from_command(std::string_view command) {
    auto at = command.find("http://");
    if (at == std::string_view::npos) at = command.find("https://");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = command.substr(at);
    std::size_t end = 0;
    while (end < rest.size()) {
        std::size_t next = end;
        const char32_t c = next_scalar(rest, next);
        if (is_unicode_white_space(c)) break;
        end = next;
    }
    return std::string(rest.substr(0, end));
}

std::vector<Programme> read_stalker_guide(std::string_view payload, std::size_t keep_bytes) {
    std::vector<Programme> programmes;
    JsonReader reader(payload);
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    if (!enter_member(reader, "data") || reader.peek() != JsonKind::Object) return programmes;
    reader.begin_object();
    std::string_view key;
    Fields fields({"start_timestamp", "stop_timestamp", "name", "descr", "category"}, kLongestProviderText);
    std::size_t kept = 0;
    while (reader.next_key(key)) {
        if (key.size() > kMaxChannelKey || reader.peek() != JsonKind::Array) {
            reader.skip();
            continue;
        }
        const std::string channel = "s" + alphanumeric_only(key);
        reader.begin_array();
        while (reader.next_element()) {
            if (!fields.read(reader)) continue;
            auto start = json_integer(fields["start_timestamp"]);
            auto stop = json_integer(fields["stop_timestamp"]);
            if (!start || !stop || !fields["name"].is_string()) continue;
            std::string_view title = trim_space(fields["name"].text);
            if (title.empty()) continue;
            // Each text is cut to the length the guide shows.
            Programme programme;
            programme.channel = channel;
            programme.title = kept_text(title, kShownTitleLength);
            if (fields["descr"].is_string()) {
                std::string_view description = trim_space(fields["descr"].text);
                if (!description.empty()) programme.description = kept_text(description, kShownOverviewLength);
            }
            if (fields["category"].is_string() && !fields["category"].text.empty())
                programme.category = kept_text(fields["category"].text, kShownTitleLength);
            programme.start = *start;
            programme.stop = *stop;
            kept += held_bytes(programme);
            if (kept > keep_bytes || programmes.size() >= kMaxGuideProgrammes) return programmes;
            programmes.push_back(std::move(programme));
        }
    }
    return programmes;
}

Task<ServiceResult<std::vector<Programme>>> fetch_stalker_guide(StalkerSession session) {
    std::string query = "type=itv&action=get_epg_info&period=48";
    auto reply = co_await stalker_reply(std::move(session), std::move(query));
    if (!reply) co_return std::unexpected(std::move(reply.error()));
    co_return read_stalker_guide(reply->payload());
}

} // namespace nortavine::live_tv
