/*
 * Fills a new data folder by running the application's modules in a host and calling their
 * services in sequence. The accounts come first, since everything after them is done as the family
 * account's identity; then catalogue pages are fetched, and their titles are split into those to
 * save and those to record as part watched. Calls that do not depend on each other are gathered
 * and waited for together, the rest one at a time. The first failure seen ends the run with a text
 * naming the step, and what was written before it stays in the folder.
 */
#include "seed.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/contracts/services/source_addons.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/accounts.hpp"
#include "nortavine/modules/catalogs.hpp"
#include "nortavine/modules/library.hpp"
#include "nortavine/modules/sources.hpp"
#include "nortavine/modules/tmdb.hpp"
#include "nortavine/modules/watch_progress.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/storage/storage.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace nortavine::tools {
namespace {

constexpr std::string_view kMasterName = "Parents";
constexpr std::string_view kFamilyName = "Family";

std::unexpected<std::string> failed(std::string_view step, const std::string& why) {
    return std::unexpected(std::string(step) + ": " + why);
}

// A path that does not exist counts as usable only if the lookup itself gave no error. A plain
// file, or a folder that cannot be read, gives false, so the caller refuses it.
bool empty_or_absent(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) return !error;
    return std::filesystem::is_directory(folder, error) && std::filesystem::is_empty(folder, error) && !error;
}

const char* kind_name(MediaKind kind) { return kind == MediaKind::Movie ? "movie" : "series"; }

// The first catalogue of `kind`, when the add-on has one.
std::optional<CatalogPageRequest> first_page_of(const std::vector<CatalogInfo>& catalogs, MediaKind kind) {
    // Takes the first match in the order the add-on lists its catalogues; later ones of the same
    // kind are not looked at.
    for (const CatalogInfo& info : catalogs)
        if (info.kind == kind) return CatalogPageRequest{info.key, std::nullopt, 0};
    return std::nullopt;
}

// At most `count` titles of a catalogue's first page, from `from` on.
std::expected<std::vector<MediaRef>, std::string> first_titles(const ServiceOutcome<CatalogPage>& page, MediaKind kind,
                                                               std::size_t count, std::size_t from = 0) {
    const std::string where = std::string("the add-on's first ") + kind_name(kind) + " catalogue";
    if (page.is_failed()) return failed(where, page.error().message);
    // A page that neither failed nor is ready is treated as having no titles, and that stops the
    // run. A ready page with too few titles does not.
    if (!page.is_ready()) return failed(where, "it lists no titles");
    const auto& items = page.value().items;
    // Both ends are clamped to the page, so a short page gives fewer titles and never an invalid
    // range. With 12 items, from 10 and count 4, begin is 10 and end is 12: two titles. With 8
    // items both are 8 and the result is empty.
    const std::size_t begin = std::min(from, items.size());
    const std::size_t end = std::min(begin + count, items.size());
    return std::vector<MediaRef>(items.begin() + static_cast<std::ptrdiff_t>(begin),
                                 items.begin() + static_cast<std::ptrdiff_t>(end));
}

} // namespace

std::expected<SeedReport, std::string> seed_library(const SeedOptions& options) {
    if (options.data_folder.empty()) return failed("the data folder", "no folder was given");
    if (options.addon_manifest.empty()) return failed("the add-on", "no manifest address was given");
    // The TMDB card would pass over a blank key without a word: here it is an error.
    if (options.tmdb_key && options.tmdb_key->find_first_not_of(" \t\r\n") == std::string::npos)
        return failed("the TMDB key", "it is empty");
    // Checked before anything is written, so a call without a store does not leave a half-prepared
    // folder behind.
    if (options.tmdb_key && !options.credentials)
        return failed("the TMDB key", "there is no credential store to keep it in");
    // Has to come before prepare_data_folder. It also means that a run which failed after writing
    // files cannot be repeated on the same folder.
    if (!empty_or_absent(options.data_folder))
        return failed("the data folder " + options.data_folder.string(),
                      "it already holds files; give a new or empty folder");
    if (auto prepared = prepare_data_folder(options.data_folder); !prepared)
        return failed("the data folder " + options.data_folder.string(), prepared.error().message);

    LinkedModules modules;
    modules.emplace_back("accounts", new_accounts_module(nullptr));
    modules.emplace_back("catalogs", new_catalogs_module(options.addon_manifest));
    modules.emplace_back("library", new_library_module());
    modules.emplace_back("watch-progress", new_watch_progress_module());
    // The tmdb and sources modules are linked only when their option is set. Their services are
    // looked up further down under the same conditions, so the two places have to change together.
    if (options.tmdb_key) modules.emplace_back("tmdb", new_tmdb_module(options.credentials, {options.tmdb_api, {}}));
    if (options.source_addon) modules.emplace_back("sources", new_sources_module());
    auto started = ModuleHost::start(composition(), std::move(modules), options.data_folder);
    if (!started) return failed("the modules", started.error());
    // Refers into started, so the host lives as long as that variable, until the function returns.
    ModuleHost& host = **started;
    const auto reader = host.capabilities();
    auto accounts = require_service(*reader, capability_accounts());
    auto catalog = require_service(*reader, capability_catalog());
    auto library = require_service(*reader, capability_library());
    auto progress = require_service(*reader, capability_progress_import());
    // Only the services needed in each run are checked here; those of the optional modules are
    // checked where they are used.
    if (!accounts || !catalog || !library || !progress)
        return failed("the modules", "accounts, catalogs, library or watch progress did not start");
    const RuntimeHandle runtime = host.runtime();

    // The master first (it needs a password), then the family account it creates, signed in last.
    auto master = wait_for_task(runtime, (*accounts)->create_account(std::string(kMasterName), options.master_password));
    if (!master) return failed("the master account", master.error().message);
    // The family account is created while the master is signed in, so this step cannot move below
    // the next one.
    if (auto in = wait_for_task(runtime, (*accounts)->sign_in_account(master->id, options.master_password)); !in)
        return failed("signing in to the master account", in.error().message);
    auto family = wait_for_task(runtime, (*accounts)->create_account(std::string(kFamilyName), std::nullopt));
    if (!family) return failed("the family account", family.error().message);
    if (auto in = wait_for_task(runtime, (*accounts)->sign_in_account(family->id, std::nullopt)); !in)
        return failed("signing in to the family account", in.error().message);
    // Built from the new account's id rather than read from the host's session; each later service
    // call acts for this identity.
    const IdentityState who = IdentityState::account(family->id);

    auto catalogs = wait_for_task(runtime, (*catalog)->list_catalogs(who));
    if (!catalogs) return failed("the add-on's catalogues", catalogs.error().message);
    // The first pages of the first movie and series catalogues, at once.
    std::vector<std::pair<MediaKind, std::size_t>> wanted;
    std::vector<Task<ServiceOutcome<CatalogPage>>> asks;
    // Saved and part-watched movies come from one page, so a single request covers both: with the
    // defaults 10 + 4 = 14.
    const std::size_t movies = options.movies + options.watching;
    for (const auto& [kind, count] : {std::pair{MediaKind::Movie, movies}, std::pair{MediaKind::Series, options.series}}) {
        // With a count of 0 the add-on does not need a catalogue of that kind, and no request is
        // made.
        if (count == 0) continue;
        auto request = first_page_of(*catalogs, kind);
        if (!request) return failed("the add-on", std::string("it has no ") + kind_name(kind) + " catalogue");
        wanted.emplace_back(kind, count);
        asks.push_back((*catalog)->catalog_page(who, std::move(*request)));
    }
    const auto pages = wait_for_task(runtime, gather(std::move(asks)));
    SeedReport report{std::string(kMasterName), std::string(kFamilyName), family->id, {}};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const bool movie_page = wanted[i].first == MediaKind::Movie;
        // The count in wanted for movies includes the part-watched ones, so the movie page is cut
        // to options.movies here. For series the two are the same.
        auto titles = first_titles(pages[i], wanted[i].first, movie_page ? options.movies : wanted[i].second);
        if (!titles) return std::unexpected(titles.error());
        report.saved.insert(report.saved.end(), titles->begin(), titles->end());
        if (!movie_page) continue;
        // The movies after the saved ones, as long as the clips the try-outs play and watched 40,
        // 50, 60, 40 ... seconds of the way (past the first 30 s, which are never resumed), an hour
        // apart: Resume starts inside what plays.
        auto watched = first_titles(pages[i], MediaKind::Movie, options.watching, options.movies);
        if (!watched) return std::unexpected(watched.error());
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
        for (std::size_t n = 0; n < watched->size(); ++n) {
            const std::chrono::nanoseconds duration = kWatchedLength;
            // n % 3 runs 0, 1, 2, 0, so the positions are 30 + 10 = 40, then 50, 60 and 40 again.
            // The highest, 60, stays below the 90 seconds of kWatchedLength.
            const std::chrono::nanoseconds position = std::chrono::seconds(30 + 10 * (1 + static_cast<int>(n % 3)));
            // The time falls by 3600 seconds per entry, so n = 0 is the newest and n = 3 lies
            // three hours before it. That keeps the list in the order the report promises.
            report.watching.push_back(ProgressEntry{(*watched)[n], std::nullopt, position, duration,
                                                    now - static_cast<std::int64_t>(n) * 3600, false});
        }
    }

    std::vector<Task<ServiceResult<void>>> saves;
    for (const MediaRef& title : report.saved) saves.push_back((*library)->save(who, title));
    // The saves are all started before the wait, so an error here does not mean that the other
    // titles were left out.
    for (const auto& saved : wait_for_task(runtime, gather(std::move(saves))))
        if (!saved) return failed("saving to the library", saved.error().message);
    std::vector<Task<ServiceResult<void>>> imports;
    for (const ProgressEntry& entry : report.watching) imports.push_back((*progress)->import_entry(who, entry));
    for (const auto& imported : wait_for_task(runtime, gather(std::move(imports))))
        if (!imported) return failed("recording what was watched", imported.error().message);
    // The source add-on as Settings installs it: its manifest is read and must offer streams.
    if (options.source_addon) {
        // This capability comes from the sources module, which was linked above under the same
        // condition.
        auto addons = require_service(*reader, capability_source_addons());
        if (!addons) return failed("the modules", "sources did not start");
        auto installed = wait_for_task(runtime, (*addons)->add_source_addon(who, *options.source_addon));
        if (!installed) return failed("the source add-on", installed.error().message);
    }
    // The key goes in last (so the titles above are the add-on's alone), as the TMDB card takes
    // it from the family account: TMDB is asked whether it takes the key, then the module keeps
    // it under its own entry for that account.
    if (options.tmdb_key) {
        auto connection = require_service<ConnectionService>(*reader, CapabilityKey{"ConnectionTmdb", 1});
        if (!connection) return failed("the modules", "tmdb did not start");
        // Uses the same generic card interface as the calendar tool. A refused key fails the whole
        // run, although the accounts, titles and progress are already in the folder.
        auto saved = wait_for_task(runtime, (*connection)->submit(who, {{"key", *options.tmdb_key}}));
        if (!saved) return failed("the TMDB key", saved.error().message);
    }
    return report;
}

} // namespace nortavine::tools
