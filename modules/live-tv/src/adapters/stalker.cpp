#include "adapters/stalker.hpp"

#include "adapters/requests.hpp"
#include "application/countries.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/text/scan.hpp"
#include "nortavine/text/unicode.hpp"

#include <unordered_set>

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

Task<ServiceResult<std::string>> stalker_request(StalkerSession session, std::string query) {
    std::string address = session.portal + "/server/load.php?" + query + "&JsHttpRequest=1-xml";
    auto headers = stalker_headers(session);
    auto body = co_await get_bytes(std::move(address), std::move(headers), session.bounds);
    if (!body) co_return std::unexpected(service_error_from_network(body.error()));
    JsonReader reader(*body);
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    std::string payload = "null";
    if (reader.peek() == JsonKind::Object) {
        reader.begin_object();
        std::string_view key;
        while (reader.next_key(key)) {
            if (key == "js") payload = std::string(reader.raw());
            else reader.skip();
        }
    } else {
        reader.skip();
    }
    if (!reader.finish())
        co_return std::unexpected(
            service_error_from_network(NetworkError::unexpected(json_error_text(reader.error()))));
    co_return payload;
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

Task<ServiceResult<PlaylistContent>> fetch_stalker(StalkerProvider provider, TransferBounds bounds) {
    auto session = co_await open_stalker_session(provider.portal, provider.mac, bounds);
    if (!session) co_return std::unexpected(std::move(session.error()));

    std::string genres_query = "type=itv&action=get_genres";
    auto genres_payload = co_await stalker_request(*session, std::move(genres_query));
    if (!genres_payload) co_return std::unexpected(std::move(genres_payload.error()));
    KeyMap<std::string> genres;
    {
        JsonReader reader(*genres_payload);
        reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
        if (reader.begin_array()) {
            Fields fields({"id", "title"});
            while (reader.next_element()) {
                if (!fields.read(reader)) continue;
                auto id = json_text(fields["id"]);
                if (!id || !fields["title"].is_string()) continue;
                genres.insert_or_assign(std::move(*id), fields["title"].text);
            }
        }
    }

    std::vector<Channel> channels;
    CountryDetector countries;
    std::unordered_set<std::string> seen;
    Fields fields({"id", "name", "tv_genre_id", "cmd", "logo", "number"});
    for (std::uint32_t page = 1; page <= kMaxPages; ++page) {
        std::string query = "type=itv&action=get_all_channels&p=" + std::to_string(page);
        auto payload = co_await stalker_request(*session, std::move(query));
        if (!payload) co_return std::unexpected(std::move(payload.error()));
        JsonReader reader(*payload);
        reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
        std::size_t added = 0, elements = 0;
        std::uint64_t total = 0;
        if (reader.begin_object()) {
            std::string_view key;
            while (reader.next_key(key)) {
                if (key == "total_items") {
                    auto text = json_text(read_scalar(reader));
                    total = text ? parse_unsigned64(*text).value_or(0) : 0;
                } else if (key == "data" && reader.peek() == JsonKind::Array) {
                    elements = 0;
                    reader.begin_array();
                    while (reader.next_element()) {
                        ++elements;
                        if (!fields.read(reader)) continue;
                        auto raw_id = json_text(fields["id"]);
                        if (!raw_id || !fields["cmd"].is_string()) continue;
                        if (!seen.insert(*raw_id).second) continue;
                        Channel channel;
                        channel.id = "s" + alphanumeric_only(*raw_id);
                        channel.name = std::string(trim_space(
                            fields["name"].is_string() ? std::string_view(fields["name"].text) : "Channel"));
                        if (auto genre = json_text(fields["tv_genre_id"]))
                            if (auto found = genres.find(*genre); found != genres.end()) channel.group = found->second;
                        channel.url = fields["cmd"].text;
                        if (fields["logo"].is_string() && is_web_address(fields["logo"].text))
                            channel.logo = fields["logo"].text;
                        channel.guide_id = channel.id;
                        channel.country = countries.detect(std::nullopt, std::nullopt, channel.group, channel.name);
                        if (auto number = json_text(fields["number"])) channel.number = parse_unsigned32(*number);
                        channels.push_back(std::move(channel));
                        ++added;
                    }
                } else {
                    reader.skip();
                }
            }
        }
        const bool more = added > 0 && channels.size() < total && elements < total;
        if (!more) break;
    }
    if (channels.empty()) co_return std::unexpected(make_request_error("The portal returned no channels."));
    PlaylistContent content;
    content.channels = ChannelList(channels);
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

std::vector<Programme> read_stalker_guide(std::string_view payload) {
    std::vector<Programme> programmes;
    JsonReader reader(payload);
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    if (!enter_member(reader, "data") || reader.peek() != JsonKind::Object) return programmes;
    reader.begin_object();
    std::string_view key;
    Fields fields({"start_timestamp", "stop_timestamp", "name", "descr", "category"});
    while (reader.next_key(key)) {
        const std::string channel = "s" + alphanumeric_only(key);
        if (reader.peek() != JsonKind::Array) {
            reader.skip();
            continue;
        }
        reader.begin_array();
        while (reader.next_element()) {
            if (!fields.read(reader)) continue;
            auto start = json_integer(fields["start_timestamp"]);
            auto stop = json_integer(fields["stop_timestamp"]);
            if (!start || !stop || !fields["name"].is_string()) continue;
            std::string_view title = trim_space(fields["name"].text);
            if (title.empty()) continue;
            Programme programme;
            programme.channel = channel;
            programme.title = std::string(title);
            if (fields["descr"].is_string()) {
                std::string_view description = trim_space(fields["descr"].text);
                if (!description.empty()) programme.description = std::string(description);
            }
            if (fields["category"].is_string() && !fields["category"].text.empty())
                programme.category = fields["category"].text;
            programme.start = *start;
            programme.stop = *stop;
            programmes.push_back(std::move(programme));
        }
    }
    return programmes;
}

Task<ServiceResult<std::vector<Programme>>> fetch_stalker_guide(StalkerSession session) {
    std::string query = "type=itv&action=get_epg_info&period=48";
    auto payload = co_await stalker_request(std::move(session), std::move(query));
    if (!payload) co_return std::unexpected(std::move(payload.error()));
    co_return read_stalker_guide(*payload);
}

} // namespace nortavine::live_tv
