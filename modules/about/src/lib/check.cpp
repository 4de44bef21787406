/*
 * Reads the update feed and keeps what it offers. An answer must arrive and pass the compatibility
 * test; the outcome of validation then replaces the remembered release, which the Install action
 * later works from. Status text and release each have their own lock.
 */
#include "lib/check.hpp"

#include "release/version.hpp"

#include "nortavine/network/http.hpp"

namespace nortavine::about {

void set_update_status(AboutState& state, std::string text) {
    std::lock_guard guard(state.status_lock);
    state.status = std::move(text);
}

Task<ServiceResult<std::optional<UpdateOffer>>> fetch_update_feed(State state) {
    using Answer = ServiceResult<std::optional<UpdateOffer>>;
    if (!state->is_running()) co_return Answer(std::nullopt);
    if (!state->site())
        co_return std::unexpected(service_error_from_network(NetworkError::connect("the update site address is not valid")));
    auto client = shared_http_client();
    if (!client) co_return std::unexpected(service_error_from_network(std::move(client.error())));
    std::shared_ptr<HttpClient> held = std::move(*client);
    std::string address = state->site()->feed_url;
    auto feed = co_await held->fetch_json_value(std::move(address));
    if (!feed) co_return std::unexpected(service_error_from_network(std::move(feed.error())));
    if (!feed_compatible(*feed)) {
        co_return Answer(std::unexpect, ServiceError{std::string(kIncompatibleFeed), true, ServiceErrorKind::Invalid});
    }
    auto release = validate_release(*feed, kPlatformKey, kRunningVersion, *state->site());
    std::optional<UpdateOffer> offer;
    // Copied before the release moves into the state below. A feed with nothing to offer leaves
    // both empty, so an earlier offer is forgotten.
    if (release) offer = UpdateOffer{release->version, release->url};
    {
        std::lock_guard guard(state->release_lock);
        state->remembered = std::move(release);
    }
    co_return Answer(std::move(offer));
}

Task<ServiceResult<std::optional<UpdateOffer>>> check_for_update(State state) {
    // The card's check action calls fetch_update_feed directly, so this guard covers only callers
    // that come through here.
    if (state->installing.load()) co_return ServiceResult<std::optional<UpdateOffer>>(std::nullopt);
    co_return co_await fetch_update_feed(std::move(state));
}

} // namespace nortavine::about
