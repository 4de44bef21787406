#include "secrets_household.hpp"

#include "nortavine/modules/accounts.hpp"
#include "nortavine/modules/downloads.hpp"
#include "nortavine/modules/library.hpp"
#include "nortavine/modules/live_tv.hpp"
#include "nortavine/modules/media_server.hpp"
#include "nortavine/modules/plex.hpp"
#include "nortavine/modules/profiles.hpp"
#include "nortavine/modules/watch_progress.hpp"

#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/contracts/services/downloads.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/storage/storage.hpp"
#include "nortavine/system/credential_store.hpp"

#include "adapters/download_store.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace nortavine::secrets_testing {

using namespace std::chrono_literals;

namespace {

// Waits until `ready` holds, trying again every few milliseconds for up to ten seconds.
bool eventually(const std::function<bool()>& ready) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
        if (ready()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return ready();
}

template <class I>
std::shared_ptr<I> service(const ModuleHost& host, std::string_view key) {
    auto found = require_service<I>(*host.capabilities(), *parse_capability_key(key));
    if (!found) throw std::runtime_error("the host does not provide " + std::string(key));
    return *found;
}

template <class T>
T run(const ModuleHost& host, Task<T> task) {
    return wait_for_task(host.runtime(), std::move(task));
}

// The Live TV page's guide for `who`.
GuideRegion guide(const ModuleHost& host, const IdentityState& who) {
    PageRequest request;
    request.identity = who;
    auto content = run(host, service<PageService>(host, "LiveTvPage@1")->page_content(std::move(request)));
    if (content.is_ready())
        for (const auto& region : content.value().regions)
            if (const auto* found = std::get_if<GuideRegion>(&region)) return *found;
    ADD_FAILURE() << "the Live TV page has no guide";
    return {};
}

const GuideChannel* row_of(const GuideRegion& region, std::string_view name) {
    for (const auto& row : region.channels)
        if (row.channel.title == name) return &row;
    return nullptr;
}

// The first title of the first catalogue of `catalogues` ("CatalogSourcePlex@1" ...) and the
// address of its first stream from `sources`.
std::pair<MediaRef, std::string> first_title(const ModuleHost& host, const IdentityState& who,
                                             std::string_view catalogues, std::string_view sources) {
    auto catalog = service<CatalogSourceService>(host, catalogues);
    auto listed = run(host, catalog->list(who));
    if (!listed.is_ready() || listed.value().empty()) {
        ADD_FAILURE() << catalogues << " lists no catalogue";
        return {};
    }
    auto page = run(host, catalog->page(who, CatalogPageRequest{listed.value()[0].key, std::nullopt, 0}));
    if (!page.is_ready() || page.value().items.empty()) {
        ADD_FAILURE() << catalogues << " has an empty first page";
        return {};
    }
    MediaRef title = page.value().items[0];
    auto streams = run(host, service<SourceProviderService>(host, sources)->sources(who, title, std::nullopt));
    if (!streams.is_ready() || streams.value().empty()) {
        ADD_FAILURE() << sources << " offers no stream of " << title.title;
        return {title, {}};
    }
    return {title, streams.value()[0].url};
}

} // namespace

// The downloads' endings as the module reports them, to wait for.
class Endings {
public:
    void add(std::string_view status) {
        std::lock_guard lock(mutex_);
        statuses_.emplace_back(status);
        changed_.notify_all();
    }
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 15s, [&] { return statuses_.size() >= count; });
        return statuses_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> statuses_;
};

StoredAddressesTest::StoredAddressesTest()
    : credentials_(std::make_shared<MemoryCredentialStore>()), endings_(std::make_shared<Endings>()) {}

StoredAddressesTest::~StoredAddressesTest() = default;

void StoredAddressesTest::SetUp() {
    LinkedModules modules;
    PlexOptions plex_options;
    plex_options.account_address = plex_.address();
    plex_options.clock = clock_.clock();
    LiveTvOptions live_options;
    live_options.unix_clock = [] { return Xtream::kNow; };
    DownloadsOptions download_options;
    download_options.on_download_ended = [endings = endings_](std::int64_t, std::string_view status) {
        endings->add(status);
    };
    modules.emplace_back("accounts", new_accounts_module(credentials_));
    modules.emplace_back("profiles", new_profiles_module());
    modules.emplace_back("plex", new_plex_module(credentials_, std::move(plex_options)));
    modules.emplace_back("media-server", new_media_server_module(credentials_));
    modules.emplace_back("live-tv", new_live_tv_module(credentials_, std::move(live_options)));
    modules.emplace_back("library", new_library_module());
    modules.emplace_back("watch-progress", new_watch_progress_module());
    modules.emplace_back("downloads", new_downloads_module(std::move(download_options)));
    auto started = ModuleHost::start(composition(), std::move(modules), data_.path(), RuntimeOptions{2, 4});
    ASSERT_TRUE(started.has_value()) << started.error();
    host_ = std::move(*started);
    const ModuleHost& host = *host_;
    for (const char* id : {"accounts", "profiles", "plex", "media-server", "live-tv", "library", "watch-progress",
                           "downloads"})
        ASSERT_EQ(host.module_start_status(id), (ModuleStatus{true, {}})) << id;

    // The household: an account and a profile in it, signed in and entered.
    auto accounts = service<AccountsService>(host, "Accounts@1");
    auto profiles = service<ProfilesService>(host, "Profiles@1");
    auto account = run(host, accounts->create_account("Household", std::string(kHouseholdPassword)));
    ASSERT_TRUE(account) << account.error().message;
    ASSERT_TRUE(run(host, accounts->sign_in_account(account->id, std::string(kHouseholdPassword))));
    auto profile = run(host, profiles->create_profile(account->id, "Sam", false));
    ASSERT_TRUE(profile) << profile.error().message;
    ASSERT_TRUE(run(host, profiles->enter_profile(account->id, profile->id, std::nullopt)));
    who_ = host.current_session();
    ASSERT_EQ(who_, IdentityState::profile(account->id, profile->id));

    // Each server signed in to through its Connection card, as the settings page does.
    auto plex = service<ConnectionService>(host, "ConnectionPlex@1");
    ASSERT_EQ(run(host, plex->action(who_, "connect")), ServiceResult<std::string>(std::string()));
    ASSERT_TRUE(eventually([&] {
        auto card = run(host, plex->card(who_));
        return card && card->connected;
    })) << "Plex did not connect";
    FieldValues jellyfin_form{{"server", jellyfin_.address()},
                              {"username", std::string(Jellyfin::kUserName)},
                              {"password", std::string(Jellyfin::kPassword)}};
    ASSERT_EQ(run(host, service<ConnectionService>(host, "ConnectionJellyfin@1")->submit(who_, std::move(jellyfin_form))),
              ServiceResult<std::string>("Connected to Den."));
    auto iptv = service<ConnectionService>(host, "ConnectionIptv@1");
    FieldValues xtream_form{{"server", xtream_.address()},
                            {"username", std::string(Xtream::kUserName)},
                            {"password", std::string(Xtream::kPassword)}};
    ASSERT_EQ(run(host, iptv->submit(who_, std::move(xtream_form))),
              ServiceResult<std::string>("Live TV connected: 2 channels."));
    ASSERT_TRUE(run(host, iptv->submit(who_, FieldValues{{"guides", xtream_.extra_guide_link()}})));
}

void StoredAddressesTest::TearDown() { host_.reset(); }

void StoredAddressesTest::stop_host() { host_.reset(); }

Visited StoredAddressesTest::browse_save_watch_download() {
    const ModuleHost& host = *host_;
    Visited visited;
    std::tie(visited.plex_film, visited.plex_stream) =
        first_title(host, who_, "CatalogSourcePlex@1", "SourceProviderPlex@1");
    std::tie(visited.jellyfin_film, visited.jellyfin_stream) =
        first_title(host, who_, "CatalogSourceJellyfin@1", "SourceProviderJellyfin@1");
    EXPECT_EQ(visited.plex_film.title, Plex::kMovieTitle);
    EXPECT_EQ(visited.jellyfin_film.title, Jellyfin::kMovieTitle);

    // Live TV: the page loads the provider's guide, and the extra guide in the background.
    EXPECT_EQ(guide(host, who_).channels.size(), 2u);
    EXPECT_TRUE(eventually([&] {
        const GuideRegion region = guide(host, who_);
        const auto* bbc = row_of(region, "BBC");
        return bbc && !bbc->programmes.empty();
    })) << "the extra guide did not load";
    const GuideRegion region = guide(host, who_);
    const GuideChannel* bbc = row_of(region, "BBC");
    if (!bbc) {
        ADD_FAILURE() << "no BBC on the Live TV page";
        return visited;
    }
    visited.channel = bbc->channel;
    PageRequest request;
    request.identity = who_;
    EXPECT_TRUE(run(host, service<PageService>(host, "LiveTvPage@1")->page_action(request, "fav:" + bbc->channel.id.value)));
    auto streams = run(host, service<SourceProviderService>(host, "SourceProviderIptv@1")
                                 ->sources(who_, visited.channel, std::nullopt));
    if (streams.is_ready() && !streams.value().empty()) visited.channel_stream = streams.value()[0].url;
    else ADD_FAILURE() << "the channel has no stream";

    auto library = service<LibraryService>(host, "Library@1");
    for (const auto& title : {visited.plex_film, visited.jellyfin_film, visited.channel})
        EXPECT_TRUE(run(host, library->save(who_, title))) << title.title;

    // The player reports how far the household got; progress keeps the films, Live TV the
    // channel among the recently watched.
    for (const auto& title : {visited.plex_film, visited.jellyfin_film, visited.channel})
        host.event_bus()->publish(PlaybackProgress{who_, title, 600s, std::chrono::nanoseconds(7200s)});
    EXPECT_TRUE(eventually([&] { return recent_entries().size() == 2; }))
        << "the progress of both films was not recorded";
    EXPECT_TRUE(eventually([&] {
        const auto categories = guide(host, who_).categories;
        return std::ranges::any_of(categories, [](const GuideCategory& c) { return c.id == "*recent"; });
    })) << "the channel is not among the recently watched";

    auto downloads = service<DownloadsService>(host, "Downloads@1");
    EXPECT_TRUE(run(host, downloads->start_download(who_, visited.plex_film, std::nullopt, visited.plex_stream)));
    EXPECT_TRUE(run(host, downloads->start_download(who_, visited.jellyfin_film, std::nullopt, visited.jellyfin_stream)));
    EXPECT_EQ(endings_->wait_for(2), (std::vector<std::string>{"done", "done"}));
    return visited;
}

std::vector<MediaRef> StoredAddressesTest::saved_titles() const {
    auto saved = run(*host_, service<LibraryService>(*host_, "Library@1")->list_saved(who_));
    return saved.is_ready() ? saved.value() : std::vector<MediaRef>{};
}

std::vector<ProgressEntry> StoredAddressesTest::recent_entries() const {
    auto recent = run(*host_, service<ProgressService>(*host_, "Progress@1")->recent_entries(who_));
    return recent.is_ready() ? recent.value() : std::vector<ProgressEntry>{};
}

std::vector<StoredDownload> StoredAddressesTest::stored_downloads() const {
    const auto path = account_database_path(StorageLocation{data_.path(), "downloads"}, who_);
    auto db = open_module_database(path, downloads::download_migrations());
    if (!db) {
        ADD_FAILURE() << db.error().display();
        return {};
    }
    auto rows = downloads::list_downloads(*db);
    if (!rows) {
        ADD_FAILURE() << rows.error().display();
        return {};
    }
    std::vector<StoredDownload> stored;
    for (const auto& row : *rows) stored.push_back(StoredDownload{row.url, row.path, row.status});
    return stored;
}

std::string StoredAddressesTest::credential_store_text() const {
    std::string text;
    for (const auto& name : credentials_->list("").value_or(std::vector<std::string>{}))
        text += credentials_->read(name).value_or(std::nullopt).value_or("") + "\n";
    return text;
}

std::expected<Reply, std::string> StoredAddressesTest::load(const std::string& stored) const {
    std::string address = stored;
    if (auto owner = address_access_capability(stored)) {
        auto access = require_service(*host_->capabilities(), *owner);
        if (!access) return std::unexpected("nobody resolves " + stored);
        auto resolved = run(*host_, (*access)->resolve(who_, stored));
        if (!resolved) return std::unexpected(resolved.error().message);
        address = std::move(*resolved);
    }
    auto reply = run(*host_, fetch_response(std::move(address)));
    if (!reply) return std::unexpected(fmt_network_error(reply.error()));
    return Reply{reply->status, std::move(reply->body)};
}

} // namespace nortavine::secrets_testing
