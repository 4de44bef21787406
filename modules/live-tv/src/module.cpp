// The live-tv module: builds the shared state, subscribes the recents hook and provides its
// services: the page, the channels' sources, the favourite channels, the connection card and the
// addresses behind the references its sources hand out.
#include "nortavine/modules/live_tv.hpp"

#include "application/connection.hpp"
#include "application/page.hpp"
#include "application/state.hpp"
#include "application/streams.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/favorite_channels.hpp"
#include "nortavine/contracts/services/page.hpp"

#include <utility>

namespace nortavine {

namespace {

using live_tv::State;

// Like the service classes after it, this holds the one LiveTvState made in register_module, so a
// change made through one service is seen by the others.
class Page final : public PageService {
public:
    explicit Page(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<PageContent>> page_content(PageRequest request) override {
        return answer(state_, std::move(request));
    }
    // Live TV has no such region, whatever the request, so there is nothing to load.
    Task<std::optional<PageRegion>> hero_or_customisation(PageRequest) override { co_return std::nullopt; }
    // Of the request, just the identity goes on: the action id names the channel by itself, as in
    // "fav:" and an id.
    Task<ServiceResult<void>> page_action(PageRequest request, std::string action_id) override {
        return live_tv::live_tv_page_action(state_, request.identity, std::move(action_id));
    }

private:
    // Static, with the state passed by value: the coroutine then holds its own share and doesn't
    // depend on the Page object outliving the wait. It turns the page's result into the outcome
    // type the service promises, error or content.
    static Task<ServiceOutcome<PageContent>> answer(State state, PageRequest request) {
        auto page = co_await live_tv::live_tv_page(std::move(state), std::move(request));
        if (!page) co_return std::move(page.error());
        co_return std::move(*page);
    }
    State state_;
};

// The episode is ignored, since a channel has none. A title of another kind may be asked about
// too: channel_sources answers empty for it.
class Streams final : public SourceProviderService {
public:
    explicit Streams(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<SourceEntry>>> sources(IdentityState identity, MediaRef title,
                                                           std::optional<EpisodeRef>) override {
        return live_tv::channel_sources(state_, std::move(identity), std::move(title));
    }

private:
    State state_;
};

class Favourites final : public FavoriteChannelsService {
public:
    explicit Favourites(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<PageItem>>> favorite_channels(IdentityState identity) override {
        return live_tv::favorite_channels(state_, std::move(identity));
    }

private:
    State state_;
};

// The action ids come from the card's own buttons, such as reload, remove:0 and remove-all, so
// card and action have to agree on them.
class Connection final : public ConnectionService {
public:
    explicit Connection(State state) : state_(std::move(state)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState identity) override {
        return live_tv::iptv_card(state_, std::move(identity));
    }
    Task<ServiceResult<std::string>> submit(IdentityState identity, FieldValues values) override {
        return live_tv::save_iptv_form(state_, std::move(identity), std::move(values));
    }
    Task<ServiceResult<std::string>> action(IdentityState identity, std::string action_id) override {
        return live_tv::iptv_action(state_, std::move(identity), std::move(action_id));
    }

private:
    State state_;
};

// The other end of Streams: a reference handed out there comes back here, and is resolved for the
// identity that asks now.
class Addresses final : public AddressAccessService {
public:
    explicit Addresses(State state) : state_(std::move(state)) {}
    Task<ServiceResult<std::string>> resolve(IdentityState identity, std::string reference) override {
        return live_tv::resolve_address(state_, std::move(identity), std::move(reference));
    }

private:
    State state_;
};

// Keeps the caller's choices until registration. The state can't be built sooner because it needs
// the context's runtime, storage location and capabilities.
class LiveTvModule final : public Module {
public:
    LiveTvModule(std::shared_ptr<CredentialStore> credentials, LiveTvOptions options)
        : credentials_(std::move(credentials)), options_(std::move(options)) {}

    // Builds the state, subscribes to events, then provides the services one by one. The first
    // refusal is returned at once, leaving the later services unprovided.
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto capabilities = context.capabilities();
        live_tv::LiveTvStore store(
            ModuleStore(context.spawner()->runtime(), context.storage_location(), live_tv::live_tv_migrations()));
        live_tv::Clocks clocks = live_tv::Clocks::system();
        // A clock left empty in the options keeps the system's. The two are replaced
        // independently, so a test can move one and leave the other.
        if (options_.unix_clock) clocks.unix_now = options_.unix_clock;
        if (options_.monotonic_clock) clocks.monotonic = options_.monotonic_clock;
        live_tv::TransferBounds bounds;
        bounds.overall = options_.download_limit;
        bounds.min_average_rate = options_.download_min_rate;
        auto state = std::make_shared<live_tv::LiveTvState>(std::move(store), std::move(capabilities), credentials_,
                                                            std::move(clocks), bounds);
        auto spawner = context.spawner();
        // The callback captures its own shares of the state and the spawner, because it is called
        // after this method has returned.
        context.event_bus()->subscribe([state, spawner](const HostEvent& event) {
            live_tv::record_playback(state, *spawner, event);
        });

        if (auto provided = context.provide(capability_live_tv_page(), std::make_shared<Page>(state)); !provided)
            return provided;
        // The interface is spelled out because the pointer is to Streams, while callers look the
        // service up as SourceProviderService under this name.
        if (auto provided =
                context.provide_named<SourceProviderService>("SourceProviderIptv", std::make_shared<Streams>(state));
            !provided)
            return provided;
        if (auto provided = context.provide(capability_favorite_channels(), std::make_shared<Favourites>(state));
            !provided)
            return provided;
        if (auto provided = context.provide_named<ConnectionService>("ConnectionIptv", std::make_shared<Connection>(state));
            !provided)
            return provided;
        // The last result is passed on as it is, so it stands for success as well as for a
        // refusal.
        return context.provide_named<AddressAccessService>("AddressAccessIptv", std::make_shared<Addresses>(state));
    }

private:
    std::shared_ptr<CredentialStore> credentials_;
    LiveTvOptions options_;
};

} // namespace

// Opens no database and subscribes to nothing; that waits for register_module.
std::unique_ptr<Module> new_live_tv_module(std::shared_ptr<CredentialStore> credentials, LiveTvOptions options) {
    return std::make_unique<LiveTvModule>(std::move(credentials), std::move(options));
}

} // namespace nortavine
