// The Trakt card: the app keys, the device-code sign-in and its poller, the watched-history
// import, disconnecting and removing the app keys.
#include "application/trakt_service.hpp"

#include "nortavine/runtime/gather.hpp"
#include "nortavine/text/unicode.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace nortavine::trakt {

namespace {

constexpr std::string_view kDescription =
    "Scrobbles what you watch and adds your Trakt watchlist, recommendations and trending titles as rows. "
    "Create an API app at trakt.tv/oauth/applications (redirect URI: urn:ietf:wg:oauth:2.0:oob), paste its client "
    "ID and secret, then Connect. Each Nortavine account and profile connects separately.";

// A device code lapses after at most a day; longer lifetimes are cut to it, so the deadline
// always fits the monotonic clock.
constexpr std::uint64_t kLongestCodeLife = 24 * 60 * 60;
// Trakt asks for a poll every few seconds; a longer interval than this is cut to it.
constexpr std::uint64_t kLongestInterval = 10 * 60;

std::string form_value(const FieldValues& values, std::string_view id) {
    for (const auto& [field, value] : values)
        if (field == id) return trim_white_space(value);
    return {};
}

// The user name of the new access token's account; empty when it cannot be found.
Task<std::string> trakt_username(std::string api_base, Client client, std::string access) {
    auto headers = trakt_headers(client, access);
    auto reply = co_await get_json(api_base + "/users/settings", std::move(headers));
    if (!reply) co_return std::string();
    static const nlohmann::json::json_pointer kUsername("/user/username");
    if (!reply->contains(kUsername) || !(*reply)[kUsername].is_string()) co_return std::string();
    co_return (*reply)[kUsername].get<std::string>();
}

} // namespace

// ---------------------------------------------------------------- card

Task<ServiceResult<ConnectionCard>> TraktService::card(IdentityState identity) {
    auto client = co_await load_client();
    std::optional<Tokens> tokens;
    if (client) tokens = co_await current_tokens(identity, *client);
    const auto entry = trakt_token_entry(identity);
    std::optional<PendingSignIn> pending;
    if (entry) pending = pending_.get(*entry);

    ConnectionCard card;
    card.title = "Trakt";
    card.description = std::string(kDescription);
    if (!client) {
        card.status = "Not set up";
        card.fields.push_back(CardField{"client_id", "Client ID", "", "From your Trakt app", false});
        card.fields.push_back(CardField{"client_secret", "Client secret", "", "From your Trakt app", true});
    } else {
        if (!entry) {
            card.status = "Sign in to Nortavine to connect Trakt.";
        } else if (tokens) {
            card.status = tokens->username.empty() ? std::string("Connected") : "Connected as " + tokens->username;
            card.actions.push_back(CardAction{"import", "Import watch history", false});
            card.actions.push_back(CardAction{"disconnect", "Disconnect", false});
        } else if (pending) {
            card.status = "Waiting for you to approve this device on Trakt\u2026";
            card.actions.push_back(CardAction{"cancel", "Cancel", false});
        } else {
            card.status = "Not connected";
            card.actions.push_back(CardAction{"connect", "Connect", true});
        }
        card.actions.push_back(CardAction{"forget-app", "Remove app keys", false});
    }
    if (pending) card.sign_in = DeviceSignIn{pending->verification_url, pending->user_code};
    card.connected = tokens.has_value();
    card.waiting = false;
    co_return card;
}

// ---------------------------------------------------------------- app keys

Task<ServiceResult<std::string>> TraktService::submit(IdentityState identity, FieldValues values) {
    // The keys serve every account of the installation.
    const bool allowed = co_await may_change_shared_settings(*capabilities_, identity);
    if (!allowed) co_return std::unexpected(make_request_error(std::string(kSharedSettingsRefused)));
    Client client{form_value(values, "client_id"), form_value(values, "client_secret")};
    if (client.id.empty() || client.secret.empty())
        co_return std::unexpected(make_request_error("Enter both the client ID and the client secret."));
    auto saved = co_await write_entry(std::string(kClientEntry), client_text(client));
    if (!saved) co_return std::unexpected(std::move(saved.error()));
    co_return std::string("Trakt app saved. Now press Connect.");
}

Task<ServiceResult<std::string>> TraktService::forget_app(IdentityState identity) {
    const bool allowed = co_await may_change_shared_settings(*capabilities_, identity);
    if (!allowed) co_return std::unexpected(make_request_error(std::string(kSharedSettingsRefused)));
    auto removed = co_await delete_entry(std::string(kClientEntry));
    if (!removed) co_return std::unexpected(std::move(removed.error()));
    co_return std::string("Trakt app keys removed.");
}

// ---------------------------------------------------------------- actions

Task<ServiceResult<std::string>> TraktService::action(IdentityState identity, std::string action_id) {
    auto entry = trakt_token_entry(identity);
    if (action_id == "connect") {
        if (!entry) co_return std::unexpected(make_request_error("Sign in to Nortavine first."));
        co_return co_await connect(identity, std::move(*entry));
    }
    if (action_id == "cancel") {
        if (entry) pending_.remove(*entry);
        co_return std::string("Trakt sign-in cancelled.");
    }
    if (action_id == "import") co_return co_await import_history(identity);
    if (action_id == "disconnect") {
        if (!entry) co_return std::unexpected(make_request_error("Not signed in."));
        co_return co_await disconnect(std::move(*entry));
    }
    if (action_id == "forget-app") co_return co_await forget_app(identity);
    co_return std::unexpected(make_request_error("Unknown action."));
}

Task<ServiceResult<std::string>> TraktService::connect(IdentityState identity, std::string entry) {
    auto client = co_await load_client();
    if (!client) co_return std::unexpected(make_request_error("Save your Trakt app keys first."));
    nlohmann::json body = nlohmann::json::object();
    body["client_id"] = client->id;
    auto reply = co_await post_json(endpoints_.api_base + "/oauth/device/code", trakt_headers(*client), std::move(body));
    if (!reply) {
        if (reply.error().status == 401 || reply.error().status == 403)
            co_return std::unexpected(make_request_error("Trakt rejected the client ID."));
        co_return std::unexpected(std::move(reply.error().error));
    }
    const auto* device_code = string_member(*reply, "device_code");
    const auto* user_code = string_member(*reply, "user_code");
    const auto* verification_url = string_member(*reply, "verification_url");
    if (device_code == nullptr || user_code == nullptr || verification_url == nullptr)
        co_return std::unexpected(make_service_error(ServiceErrorKind::Failed, "Unexpected reply from Trakt."));
    const std::uint64_t expires_in = std::min(uint64_member(*reply, "expires_in").value_or(600), kLongestCodeLife);
    const std::uint64_t interval = std::min(uint64_member(*reply, "interval").value_or(5), kLongestInterval);

    PendingSignIn pending{*verification_url, *user_code,
                          clock_.now() + std::chrono::seconds(static_cast<std::int64_t>(expires_in))};
    pending_.put(entry, pending);
    spawner_->spawn(poll_device_sign_in(shared_from_this(), std::move(identity), std::move(*client), *device_code,
                                        interval, std::move(pending)));
    co_return std::string();
}

Task<void> poll_device_sign_in(std::shared_ptr<TraktService> service, IdentityState identity, Client client,
                               std::string device_code, std::uint64_t interval, PendingSignIn mine) {
    auto entry = trakt_token_entry(identity);
    if (!entry) co_return;
    // Whenever the poller ends, the card leaves the waiting state; a newer sign-in of the same
    // scope (connect pressed again) is its own poller's and stays.
    auto finish = [&service, &entry, &mine] { service->pending_sign_ins().remove_if_current(*entry, mine); };
    // Whether the scope still waits for this sign-in (its deadline aside).
    auto still_mine = [&service, &entry, &mine] { return service->pending_sign_ins().get(*entry) == mine; };
    if (interval == 0) interval = 1;
    for (;;) {
        auto pause = std::chrono::milliseconds(static_cast<std::int64_t>(interval) * 1000);
        co_await service->clock().sleep(pause);
        // Ends when cancelled, replaced by a newer sign-in (which `finish` leaves alone), or past the
        // deadline; the code is still polled at its deadline itself.
        const auto now = service->clock().now();
        const auto checked_at = std::min(now, mine.deadline - std::chrono::steady_clock::duration(1));
        if (!service->pending_sign_ins().current(*entry, mine, checked_at) || mine.deadline < now) break;
        nlohmann::json body = nlohmann::json::object();
        body["code"] = device_code;
        body["client_id"] = client.id;
        body["client_secret"] = client.secret;
        auto reply = co_await post_json(service->endpoints().api_base + "/oauth/device/token", trakt_headers(client),
                                        std::move(body));
        if (!reply) {
            if (reply.error().status == 400) continue; // not approved yet
            if (reply.error().status == 429) {         // polling too fast
                ++interval;
                continue;
            }
            break; // denied, expired, or the request failed
        }
        // Cancelled or replaced while the poll was on its way: nothing is stored, and Trakt is
        // told to forget what it has just handed out.
        const auto* access = string_member(*reply, "access_token");
        std::string username;
        if (access != nullptr && still_mine())
            username = co_await trakt_username(service->endpoints().api_base, client, *access);
        auto tokens = tokens_from_reply(*reply, std::move(username), unix_now());
        if (!tokens) break;
        // The tokens are stored before the sign-in leaves the card, so the card never reads "Not
        // connected" in between.
        std::optional<std::string> text = tokens_text(*tokens);
        std::optional<PendingSignIn> only_for = mine;
        auto stored = co_await service->change_tokens(*entry, std::move(text), std::move(only_for));
        if (stored && !*stored) co_await revoke_token(service->endpoints().api_base, client, tokens->access);
        break;
    }
    finish();
}

// ---------------------------------------------------------------- import

Task<ServiceResult<std::string>> TraktService::import_history(IdentityState identity) {
    // Both lists are read as they arrive, into titles and episode numbers only; nothing is
    // published unless both arrived whole.
    struct WatchedSeries {
        MediaRef title;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> episodes; // season, number
    };
    std::vector<MediaRef> films;
    std::vector<WatchedSeries> series;
    const std::string_view posters = endpoints_.poster_base;
    ElementSink film_sink = [&films, posters](nlohmann::json& element) {
        auto title = trakt_title_ref(item_of(element, "movie"), MediaKind::Movie, posters);
        if (title) films.push_back(std::move(*title));
    };
    ElementSink series_sink = [&series, posters](nlohmann::json& element) {
        if (!element.is_object()) return;
        auto show = element.find("show");
        if (show == element.end()) return;
        auto title = trakt_title_ref(*show, MediaKind::Series, posters);
        if (!title) return;
        WatchedSeries watched{std::move(*title), {}};
        auto seasons = element.find("seasons");
        if (seasons != element.end() && seasons->is_array()) {
            for (const auto& season : *seasons) {
                if (!season.is_object()) continue;
                auto season_number = uint64_member(season, "number");
                auto list = season.find("episodes");
                if (!season_number || *season_number > UINT32_MAX || list == season.end() || !list->is_array()) continue;
                for (const auto& episode : *list) {
                    if (!episode.is_object()) continue;
                    auto number = uint64_member(episode, "number");
                    if (!number || *number > UINT32_MAX) continue;
                    watched.episodes.emplace_back(static_cast<std::uint32_t>(*season_number),
                                                  static_cast<std::uint32_t>(*number));
                }
            }
        }
        series.push_back(std::move(watched));
    };
    std::string films_path = "/sync/watched/movies";
    std::string series_path = "/sync/watched/shows";
    auto [films_read, series_read] =
        co_await gather_all(get_each(identity, std::move(films_path), kHistoryReply, std::move(film_sink)),
                            get_each(identity, std::move(series_path), kHistoryReply, std::move(series_sink)));
    if (!films_read) co_return std::unexpected(std::move(films_read.error()));
    if (!series_read) co_return std::unexpected(std::move(series_read.error()));

    std::uint64_t episodes = 0;
    for (auto& film : films) bus_->publish(HostEvent(MarkedWatched{identity, std::move(film), std::nullopt}));
    for (auto& watched : series) {
        MarkedWatched event{identity, std::move(watched.title), EpisodeRef{}};
        event.episode->series = event.title.id;
        HostEvent published(std::move(event));
        auto& marked = std::get<MarkedWatched>(published);
        for (const auto& [season, number] : watched.episodes) {
            marked.episode->season = season;
            marked.episode->episode = number;
            bus_->publish(published);
            ++episodes;
        }
    }
    const std::uint64_t titles = films.size() + series.size();
    co_return "Imported " + std::to_string(titles) + " titles (" + std::to_string(episodes) + " episodes) from Trakt.";
}

// ---------------------------------------------------------------- disconnect

Task<ServiceResult<std::string>> TraktService::disconnect(std::string entry) {
    auto removed = co_await forget_tokens(std::move(entry));
    if (!removed) co_return std::unexpected(std::move(removed.error()));
    co_return std::string("Trakt disconnected.");
}

} // namespace nortavine::trakt
