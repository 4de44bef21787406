// The household's visits to its servers, and what it reads back of what they left.
#include "secrets_household.hpp"
#include "secrets_host.hpp"

#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/contracts/services/downloads.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/storage/storage.hpp"

#include "adapters/download_store.hpp"

#include <algorithm>

namespace nortavine::secrets_testing {

namespace {

// The Live TV page's guide for `who`.
GuideRegion guide(const ModuleHost& host, const IdentityState& who) {
    // Returns a copy of the first guide region on the page. Without one it marks the test as
    // failed and returns an empty region, so callers carry on and must cope with having no
    // channels.
    PageRequest request;
    request.identity = who;
    // The temporary pointer from service lives until the end of this whole statement, so the
    // service is held while the task is waited for.
    auto content = run(host, service<PageService>(host, "LiveTvPage@1")->page_content(std::move(request)));
    if (content.is_ready())
        for (const auto& region : content.value().regions)
            if (const auto* found = std::get_if<GuideRegion>(&region)) return *found;
    ADD_FAILURE() << "the Live TV page has no guide";
    return {};
}

// The result points into `region`, so the caller must keep that region in a variable for as long
// as it uses the row. Null when no title matches.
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
    // Only the first catalogue is opened; the check above guarantees that element 0 exists.
    auto page = run(host, catalog->page(who, CatalogPageRequest{listed.value()[0].key, std::nullopt, 0}));
    if (!page.is_ready() || page.value().items.empty()) {
        ADD_FAILURE() << catalogues << " has an empty first page";
        return {};
    }
    MediaRef title = page.value().items[0];
    auto streams = run(host, service<SourceProviderService>(host, sources)->sources(who, title, std::nullopt));
    if (!streams.is_ready() || streams.value().empty()) {
        ADD_FAILURE() << sources << " offers no stream of " << title.title;
        // The title is kept even without a stream, so the caller gets a filled film with an empty
        // address.
        return {title, {}};
    }
    return {title, streams.value()[0].url};
}

} // namespace

Visited SecretsHousehold::browse_save_watch_download() {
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
    // The extra guide may arrive after the page is first shown, so each try asks for the whole
    // page anew and looks for a programme in the BBC row.
    EXPECT_TRUE(eventually([&] {
        const GuideRegion region = guide(host, who_);
        const auto* bbc = row_of(region, "BBC");
        return bbc && !bbc->programmes.empty();
    })) << "the extra guide did not load";
    // Asked for once more, because the region inside the lambda is gone and `bbc` needs one that
    // lives to the end of this function.
    const GuideRegion region = guide(host, who_);
    const GuideChannel* bbc = row_of(region, "BBC");
    if (!bbc) {
        ADD_FAILURE() << "no BBC on the Live TV page";
        // Leaves early, since everything below reads through `bbc`; the films found so far are
        // still returned.
        return visited;
    }
    visited.channel = bbc->channel;
    PageRequest request;
    request.identity = who_;
    // The action is the prefix followed by the channel's id: an id of 8 would make "fav:8".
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
    // Publishing gives no result to wait for, so the stored entries are polled. Three titles were
    // published at 600 of 7200 seconds, yet exactly two entries are expected, as the channel is
    // not kept here; a third would let the wait run out.
    EXPECT_TRUE(eventually([&] { return recent_entries().size() == 2; }))
        << "the progress of both films was not recorded";
    // The channel's progress shows up elsewhere: as a category with this id in the guide.
    EXPECT_TRUE(eventually([&] {
        const auto categories = guide(host, who_).categories;
        return std::ranges::any_of(categories, [](const GuideCategory& c) { return c.id == "*recent"; });
    })) << "the channel is not among the recently watched";

    auto downloads = service<DownloadsService>(host, "Downloads@1");
    // What is handed over is the stream address just as the source gave it, and the tests later
    // compare the stored rows with it.
    EXPECT_TRUE(run(host, downloads->start_download(who_, visited.plex_film, std::nullopt, visited.plex_stream)));
    EXPECT_TRUE(run(host, downloads->start_download(who_, visited.jellyfin_film, std::nullopt, visited.jellyfin_stream)));
    // Blocks until two downloads have ended or the wait times out; fewer endings, or one that is
    // not "done", fail the comparison. Endings are never cleared, so a second visit in the same
    // test would also get those of the first.
    EXPECT_EQ(endings_->wait_for(2), (std::vector<std::string>{"done", "done"}));
    return visited;
}

// An answer that is not ready becomes an empty list, which callers notice by its size.
std::vector<MediaRef> SecretsHousehold::saved_titles() const {
    auto saved = run(*host_, service<LibraryService>(*host_, "Library@1")->list_saved(who_));
    return saved.is_ready() ? saved.value() : std::vector<MediaRef>{};
}

// Records no failure when there is no answer, so it can be polled while the progress is still
// being written.
std::vector<ProgressEntry> SecretsHousehold::recent_entries() const {
    auto recent = run(*host_, service<ProgressService>(*host_, "Progress@1")->recent_entries(who_));
    return recent.is_ready() ? recent.value() : std::vector<ProgressEntry>{};
}

std::vector<StoredDownload> SecretsHousehold::stored_downloads() const {
    // Reads the account's database file directly instead of asking the downloads service, so it
    // shows what is really stored and needs no running host. The path follows from the data
    // folder, the module's name and `who_`.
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
    // Copies just the three fields the tests use, which keeps the download store's own row type
    // out of the shared header.
    for (const auto& row : *rows) stored.push_back(StoredDownload{row.url, row.path, row.status});
    return stored;
}

std::expected<Reply, std::string> SecretsHousehold::load(const std::string& stored) const {
    std::string address = stored;
    if (auto owner = address_access_capability(stored)) {
        auto access = require_service(*host_->capabilities(), *owner);
        if (!access) return std::unexpected("nobody resolves " + stored);
        // Resolved anew on each call and never remembered here, so a load after a restart depends
        // on what the new host can resolve.
        auto resolved = run(*host_, (*access)->resolve(who_, stored));
        if (!resolved) return std::unexpected(resolved.error().message);
        address = std::move(*resolved);
    }
    auto reply = run(*host_, fetch_response(std::move(address)));
    if (!reply) return std::unexpected(fmt_network_error(reply.error()));
    // Whatever status the reply carries is passed on for the caller to check; the error side is
    // for a reference that could not be resolved or a request that failed.
    return Reply{reply->status, std::move(reply->body)};
}

} // namespace nortavine::secrets_testing
