#include "adapters/xtream.hpp"

#include "adapters/requests.hpp"
#include "adapters/xmltv.hpp"
#include "application/countries.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/text/unicode.hpp"

#include <cmath>

namespace nortavine::live_tv {

namespace {

constexpr std::string_view kRejected = "The provider rejected that username or password.";

ServiceError request_failure(const NetworkError& error, bool credentials_checked) {
    if (credentials_checked) {
        auto status = error.status_code();
        if (status && (*status == 401 || *status == 403)) return make_request_error(std::string(kRejected));
    }
    return service_error_from_network(error);
}

NetworkError not_json(const JsonReader& reader) {
    return NetworkError::unexpected(json_error_text(reader.error()));
}

bool is_web_address(std::string_view text) { return text.size() >= 4 && text.starts_with("http"); }

} // namespace

std::string xtream_interface_address(const XtreamProvider& provider) {
    return provider.server + "/player_api.php?username=" + percent_encode(provider.username) +
           "&password=" + percent_encode(provider.password);
}

std::string xtream_guide_address(const XtreamProvider& provider) {
    return provider.server + "/xmltv.php?username=" + percent_encode(provider.username) +
           "&password=" + percent_encode(provider.password);
}

std::int64_t server_clock_offset(std::string_view account_reply) {
    JsonReader reader(account_reply);
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    if (reader.peek() != JsonKind::Object) return 0;
    reader.begin_object();
    std::string_view key;
    Fields info({"time_now", "timestamp_now"});
    bool found = false;
    while (reader.next_key(key)) {
        if (key == "server_info") found = info.read(reader);
        else reader.skip();
    }
    if (!found || !info["time_now"].is_string()) return 0;
    std::string digits;
    for (char c : info["time_now"].text)
        if (c >= '0' && c <= '9') digits.push_back(c);
    auto wall = parse_guide_time(digits);
    if (!wall) return 0;
    auto stamp = json_integer(info["timestamp_now"]);
    if (!stamp) return 0;
    const double quarters = std::round(static_cast<double>(*wall - *stamp) / 900.0);
    if (!std::isfinite(quarters) || std::fabs(quarters) > 9.0e15) return 0;
    return static_cast<std::int64_t>(quarters) * 900;
}

KeyMap<std::string> read_xtream_categories(std::string_view reply) {
    KeyMap<std::string> categories;
    JsonReader reader(reply);
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    if (!reader.begin_array()) return categories;
    Fields fields({"category_id", "category_name"}, kLongestProviderText);
    while (reader.next_element()) {
        if (!fields.read(reader)) continue;
        auto id = json_text(fields["category_id"]);
        if (!id || id->size() > kMaxChannelKey || !fields["category_name"].is_string()) continue;
        // Past the bound a category only renames one already known.
        auto known = categories.find(*id);
        if (known != categories.end()) known->second = shown_group(fields["category_name"].text);
        else if (categories.size() < kMaxProviderGroups)
            categories.emplace(std::move(*id), shown_group(fields["category_name"].text));
    }
    return categories;
}

std::expected<std::optional<ChannelList>, std::string>
read_xtream_streams(std::string_view reply, const KeyMap<std::string>& categories, const XtreamProvider& provider) {
    JsonReader reader(reply);
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    if (reader.peek() != JsonKind::Array) {
        reader.skip();
        if (!reader.finish()) return std::unexpected(json_error_text(reader.error()));
        return std::optional<ChannelList>();
    }
    const std::string user = percent_encode(provider.username);
    const std::string password = percent_encode(provider.password);
    ChannelList channels;
    CountryDetector countries;
    ChannelScratch scratch;
    std::string id, url;
    reader.begin_array();
    Fields fields({"stream_id", "name", "category_id", "tv_archive", "tv_archive_duration", "epg_channel_id",
                   "stream_icon", "num"},
                  kLongestProviderText);
    // Each stream goes into the compact list as it is read; past the list's bound the rest of
    // the reply is only checked.
    while (reader.next_element()) {
        if (channels.size() >= kMaxProviderChannels) {
            reader.skip();
            continue;
        }
        if (!fields.read(reader)) continue;
        auto stream_id = json_text(fields["stream_id"]);
        if (!stream_id || !fields["name"].is_string()) continue;
        if (stream_id->size() > kMaxChannelKey) continue;
        ChannelFields channel;
        id = "x" + alphanumeric_only(*stream_id);
        channel.id = id;
        channel.name = trim_space(fields["name"].text);
        if (auto category = json_text(fields["category_id"]))
            if (auto found = categories.find(*category); found != categories.end()) channel.group = found->second;
        url = provider.server + "/live/" + user + "/" + password + "/" + *stream_id + ".ts";
        channel.url = url;
        if (fields["stream_icon"].is_string() && is_web_address(fields["stream_icon"].text))
            channel.logo = fields["stream_icon"].text;
        if (fields["epg_channel_id"].is_string() && !fields["epg_channel_id"].text.empty())
            channel.guide_id = fields["epg_channel_id"].text;
        if (!fit_provider_channel(channel, scratch)) continue;
        const auto country = countries.detect(std::nullopt, channel.guide_id, channel.group, channel.name);
        if (country) channel.country = *country;
        const bool archive = json_text(fields["tv_archive"]) == std::optional<std::string>("1");
        std::uint32_t days = 0;
        if (auto duration = json_text(fields["tv_archive_duration"])) days = parse_unsigned32(*duration).value_or(0);
        std::optional<CatchUp> catch_up;
        if (archive && days != 0) catch_up = XtreamCatchUp{*stream_id, days};
        if (catch_up) channel.catch_up = &*catch_up;
        if (auto number = json_text(fields["num"])) channel.number = parse_unsigned32(*number);
        channels.add(channel);
    }
    if (!reader.finish()) return std::unexpected(json_error_text(reader.error()));
    return std::optional<ChannelList>(std::move(channels));
}

Task<ServiceResult<PlaylistContent>> fetch_xtream(XtreamProvider provider, TransferBounds bounds) {
    const std::string base = xtream_interface_address(provider);
    const RequestHeaders none;

    auto account = co_await get_bytes(base, none, bounds);
    if (!account) co_return std::unexpected(request_failure(account.error(), true));
    {
        JsonReader check(*account);
        check.skip();
        if (!check.finish()) co_return std::unexpected(service_error_from_network(not_json(check)));
    }
    const std::int64_t offset = server_clock_offset(*account);
    account->clear();

    auto categories_reply = co_await get_bytes(base + "&action=get_live_categories", none, bounds);
    if (!categories_reply) co_return std::unexpected(request_failure(categories_reply.error(), true));
    {
        JsonReader check(*categories_reply);
        check.skip();
        if (!check.finish()) co_return std::unexpected(service_error_from_network(not_json(check)));
    }
    const KeyMap<std::string> categories = read_xtream_categories(*categories_reply);

    auto streams_reply = co_await get_bytes(base + "&action=get_live_streams", none, bounds);
    if (!streams_reply) co_return std::unexpected(request_failure(streams_reply.error(), false));
    auto streams = read_xtream_streams(*streams_reply, categories, provider);
    if (!streams) co_return std::unexpected(service_error_from_network(NetworkError::unexpected(streams.error())));
    if (!*streams) co_return std::unexpected(make_request_error(std::string(kRejected)));

    PlaylistContent content;
    content.channels = std::move(**streams);
    content.guide_address = xtream_guide_address(provider);
    content.clock_offset = offset;
    co_return content;
}

} // namespace nortavine::live_tv
