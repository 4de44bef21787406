// The downloads module: one shared state under its three services.
#include "nortavine/modules/downloads.hpp"

#include "application/download_worker.hpp"
#include "application/downloads_state.hpp"
#include "application/file_access.hpp"
#include "application/naming.hpp"
#include "application/offline.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/contracts/services/downloads.hpp"
#include "nortavine/contracts/services/families.hpp"

#include <utility>

namespace nortavine {

namespace {

using downloads::DownloadsState;

// Adapts the functions of the downloads namespace to the service interfaces the app calls, and
// registers the adapters with the module context. Each adapter holds a shared pointer to the one
// DownloadsState that register_module builds, and passes it first, followed by the caller's moved
// arguments. The adapters check nothing and keep no data of their own, so every refusal and every
// error text comes from the functions they call.
class Downloads final : public DownloadsService {
public:
    explicit Downloads(std::shared_ptr<DownloadsState> state) : state_(std::move(state)) {}
    Task<ServiceResult<std::string>> start_download(IdentityState identity, MediaRef title,
                                                    std::optional<EpisodeRef> episode, std::string url) override {
        return downloads::start_download(state_, std::move(identity), std::move(title), std::move(episode),
                                         std::move(url));
    }
    Task<ServiceResult<std::string>> start_source_download(IdentityState identity, MediaRef title,
                                                           std::optional<EpisodeRef> episode,
                                                           SourceEntry source) override {
        // The key is taken in a statement of its own because function arguments are evaluated in
        // no fixed order: inside the call, source_key could read an entry whose url had already
        // been moved out. A plain start by address passes no key at all.
        std::string key = downloads::source_key(source);
        return downloads::start_download(state_, std::move(identity), std::move(title), std::move(episode),
                                         std::move(source.url), std::move(key));
    }
    Task<ServiceOutcome<std::vector<FinishedDownload>>> finished_downloads(IdentityState identity,
                                                                          MediaId title) override {
        return downloads::finished_downloads(state_, std::move(identity), std::move(title));
    }

private:
    std::shared_ptr<DownloadsState> state_;
};

class OfflineSources final : public SourceProviderService {
public:
    explicit OfflineSources(std::shared_ptr<DownloadsState> state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<SourceEntry>>> sources(IdentityState identity, MediaRef title,
                                                           std::optional<EpisodeRef> episode) override {
        // The callee takes the shared pointer by value, so the call gets its own copy while state_
        // stays set for the next request; only the caller's arguments are moved.
        return downloads::offline_sources(state_, std::move(identity), std::move(title), std::move(episode));
    }

private:
    std::shared_ptr<DownloadsState> state_;
};

class DownloadsCard final : public ConnectionService {
public:
    explicit DownloadsCard(std::shared_ptr<DownloadsState> state) : state_(std::move(state)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState identity) override {
        return downloads::downloads_card(state_, std::move(identity));
    }
    Task<ServiceResult<std::string>> action(IdentityState identity, std::string action_id) override {
        return downloads::downloads_action(state_, std::move(identity), std::move(action_id));
    }

private:
    std::shared_ptr<DownloadsState> state_;
};

class DownloadFiles final : public AddressAccessService {
public:
    explicit DownloadFiles(std::shared_ptr<DownloadsState> state) : state_(std::move(state)) {}
    Task<ServiceResult<std::string>> resolve(IdentityState identity, std::string reference) override {
        return downloads::resolve_download(state_, std::move(identity), std::move(reference));
    }

private:
    std::shared_ptr<DownloadsState> state_;
};

class DownloadsModule final : public Module {
public:
    explicit DownloadsModule(DownloadsOptions options) : options_(std::move(options)) {}

    // Opens no database: each account's is opened by its first operation.
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto spawner = context.spawner();
        // The lambda captures the spawner by copy because it is handed on to the state, which
        // outlives this function; a reference to the local would dangle as soon as register_module
        // returns.
        auto spawn = [spawner](Task<void> task) { spawner->spawn(std::move(task)); };
        auto state = std::make_shared<DownloadsState>(context.storage_location(), spawner->runtime(), std::move(spawn),
                                                      options_, context.capabilities());
        // A failed registration ends the function with its error, so the services after it are not
        // offered. Those provided before it are not withdrawn here, and they keep the shared state
        // alive.
        if (auto provided = context.provide(capability_downloads(), std::make_shared<Downloads>(state)); !provided)
            return provided;
        // The interface is spelled out as the template argument, so the service is offered as a
        // SourceProviderService under its name and not as the concrete class.
        if (auto provided = context.provide_named<SourceProviderService>(kDownloadsSourceProvider,
                                                                 std::make_shared<OfflineSources>(state));
            !provided)
            return provided;
        if (auto provided = context.provide_named<ConnectionService>("ConnectionDownloads",
                                                                     std::make_shared<DownloadsCard>(state));
            !provided)
            return provided;
        return context.provide_named<AddressAccessService>("AddressAccessDownloads", std::make_shared<DownloadFiles>(state));
    }

private:
    DownloadsOptions options_;
};

} // namespace

// The module class lives in the unnamed namespace, so other files can get it only through this
// function, and only as a Module.
std::unique_ptr<Module> new_downloads_module(DownloadsOptions options) {
    return std::make_unique<DownloadsModule>(std::move(options));
}

} // namespace nortavine
