// The library module: saved titles per account and profile, and the Library page.
#include "nortavine/modules/library.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/storage/module_store.hpp"

#include <sqlite3.h>

#include <array>
#include <utility>

namespace nortavine {
namespace library {
namespace {

// The key on profile and media_id allows one row per title and profile, which is what lets kSave
// replace a row instead of adding a second. The index matches the filter and order of kList. There
// is no account column: the account comes in through the identity given to store.for_identity.
constexpr std::string_view kMigration1 =
    "-- Saved titles. profile is '' for the account's default scope.\n"
    "CREATE TABLE saved (\n"
    "    profile TEXT NOT NULL,\n"
    "    media_id TEXT NOT NULL,\n"
    "    kind TEXT NOT NULL,\n"
    "    title TEXT NOT NULL,\n"
    "    year TEXT,\n"
    "    poster TEXT,\n"
    "    saved_unix INTEGER NOT NULL,\n"
    "    PRIMARY KEY (profile, media_id)\n"
    ");\n"
    "CREATE INDEX saved_recent ON saved (profile, saved_unix DESC);\n";
// Addresses are cleaned while the rows are copied to the temporary table, so that copy holds the
// cleaned posters. The rows return with their old rowid. The wipe table takes up the free pages
// with one blob of zeros: with 100 free pages of 4096 bytes it is 409600 bytes long. secure_delete
// has to be on before the first DELETE, or the old rows would stay readable in the freed space.
constexpr std::string_view kMigration2 =
    "-- Posters used to carry the credentials of their servers (tokens, api keys, a provider's\n"
    "-- login); now they are references. Take the credentials out; a poster that cannot do\n"
    "-- without them goes. Every row is written anew with freed space overwritten, so that no\n"
    "-- old copy stays.\n"
    "PRAGMA secure_delete = ON;\n"
    "CREATE TEMP TABLE saved_cleaned (row_id, profile, media_id, kind, title, year, poster, saved_unix);\n"
    "INSERT INTO temp.saved_cleaned SELECT rowid, profile, media_id, kind, title, year,\n"
    "    address_without_credentials(poster), saved_unix FROM saved;\n"
    "DELETE FROM saved;\n"
    "-- Pages freed before now still hold what they held: take them all once and give them back\n"
    "-- zeroed (at most 64 MiB of them).\n"
    "CREATE TABLE freed_pages_wipe (zeros BLOB);\n"
    "INSERT INTO freed_pages_wipe SELECT zeroblob(min((SELECT freelist_count FROM pragma_freelist_count())\n"
    "    * (SELECT page_size FROM pragma_page_size()), 67108864));\n"
    "DROP TABLE freed_pages_wipe;\n"
    "INSERT INTO saved (rowid, profile, media_id, kind, title, year, poster, saved_unix)\n"
    "    SELECT row_id, profile, media_id, kind, title, year, poster, saved_unix FROM temp.saved_cleaned;\n"
    "DROP TABLE temp.saved_cleaned;\n";
// The order matters, as the second migration reads the table that the first creates.
constexpr std::array<std::string_view, 2> kMigrations{kMigration1, kMigration2};

// The migrations (the second uses storage's SQL function address_without_credentials).
std::span<const std::string_view> library_migrations() {
    // The span points into a constant with static storage, so it stays valid however long the
    // store keeps it.
    return kMigrations;
}

// read_saved reads these columns by position, so a change to their order has to be made there too.
// saved_unix counts whole seconds and a batch shares one value, so the order among such titles is
// not fixed.
constexpr std::string_view kList =
    "SELECT media_id, kind, title, year, poster FROM saved WHERE profile = ?1 ORDER BY saved_unix DESC";
// Whether a row exists is the whole answer: the first step gives true for a saved title and false
// otherwise.
constexpr std::string_view kIsSaved = "SELECT 1 FROM saved WHERE profile = ?1 AND media_id = ?2";
// Saving a title again replaces its row, with the new title, year, poster and time, and so moves
// it to the top of the list.
constexpr std::string_view kSave = "INSERT OR REPLACE INTO saved (profile, media_id, kind, title, year, poster, saved_unix)\n"
                                   "                     VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
// Deleting a title that is not saved matches no row and is no error.
constexpr std::string_view kRemove = "DELETE FROM saved WHERE profile = ?1 AND media_id = ?2";

// The values of one kSave row: the title as saved for `profile` at `now`.
void bind_saved_title(Statement& save, const std::string& profile, const std::string& media_id, const MediaRef& title,
                      std::int64_t now) {
    // The numbers are those of the placeholders in kSave; the two must be changed together.
    save.bind(1, profile)
        .bind(2, media_id)
        .bind(3, title.kind == MediaKind::Movie ? "movie" : "series")
        .bind(4, title.title)
        .bind(5, title.year)
        .bind(6, title.poster)
        .bind(7, now);
}

// The name under which kind_filter offers the choice and library_page looks it up in the request;
// both use this constant so that they cannot drift apart.
constexpr std::string_view kKindFilter = "kind";

// Built once in register_module and shared, as const, by both services and by each task they
// start.
struct LibraryState {
    ModuleStore store;
    std::shared_ptr<EventBus> bus;
};
using State = std::shared_ptr<const LibraryState>;

// SQLite would convert a value of another type to text on request, so the type is checked first,
// and before column_text, because a conversion may change what column_type reports. The name goes
// into the error, as in "saved.kind is not a text". The text is copied, since SQLite's own buffer
// lasts only until the next step.
std::expected<std::string, StorageError> text_at(const Statement& row, int column, std::string_view name) {
    if (sqlite3_column_type(row.raw(), column) != SQLITE_TEXT)
        return std::unexpected(StorageError{"saved." + std::string(name) + " is not a text"});
    return std::string(row.column_text(column));
}

// NULL is a valid missing value here and gives an empty optional; a value that is neither NULL nor
// text is still an error.
std::expected<std::optional<std::string>, StorageError> optional_text_at(const Statement& row, int column,
                                                                        std::string_view name) {
    if (row.column_is_null(column)) return std::optional<std::string>();
    auto text = text_at(row, column, name);
    if (!text) return std::unexpected(std::move(text.error()));
    return std::optional<std::string>(std::move(*text));
}

// Steps through the profile's rows, newest first, and turns each into a MediaRef. A column of the
// wrong type fails the whole list, whereas an id that does not parse costs just its own row.
std::expected<std::vector<MediaRef>, StorageError> read_saved(Database& db, const std::string& profile) {
    auto statement = db.prepare(kList);
    if (!statement) return std::unexpected(std::move(statement.error()));
    statement->bind(1, profile);
    std::vector<MediaRef> titles;
    while (true) {
        auto row = statement->step();
        if (!row) return std::unexpected(std::move(row.error()));
        // A step without a row is the regular end; a profile with nothing saved gets an empty list
        // here, not an error.
        if (!*row) return titles;
        auto media_id = text_at(*statement, 0, "media_id");
        auto kind = text_at(*statement, 1, "kind");
        auto title = text_at(*statement, 2, "title");
        auto year = optional_text_at(*statement, 3, "year");
        auto poster = optional_text_at(*statement, 4, "poster");
        if (!media_id) return std::unexpected(std::move(media_id.error()));
        if (!kind) return std::unexpected(std::move(kind.error()));
        if (!title) return std::unexpected(std::move(title.error()));
        if (!year) return std::unexpected(std::move(year.error()));
        if (!poster) return std::unexpected(std::move(poster.error()));
        auto id = parse_media_id(*media_id);
        if (!id) continue; // a row whose id no longer parses stays stored but is not listed
        titles.push_back(MediaRef{std::move(*id), std::move(*title), std::move(*year), std::move(*poster),
                                  *kind == "movie" ? MediaKind::Movie : MediaKind::Series});
    }
}

// Nobody signed in: no scope at all.
bool signed_in(const IdentityState& identity) { return identity.account_id().has_value(); }

// The parameters are taken by value because a coroutine may run on after its caller's own
// variables are gone. A signed-out caller is answered before the store is touched.
Task<ServiceOutcome<std::vector<MediaRef>>> list_saved_titles(State state, IdentityState identity) {
    if (!signed_in(identity)) co_return ServiceOutcome<std::vector<MediaRef>>::signed_out();
    const std::string profile = identity.profile_column();
    // Capturing profile by reference works because it lives in this coroutine's frame, which stays
    // suspended at the co_await until the work is done.
    auto work = [&profile](Database& db) { return read_saved(db, profile); };
    auto titles = co_await state->store.for_identity(identity, std::move(work));
    if (!titles) co_return storage_error_for_user(std::move(titles.error()));
    // An empty library is its own outcome, so callers have to check is_ready before they take a
    // value.
    if (titles->empty()) co_return ServiceOutcome<std::vector<MediaRef>>::empty();
    co_return std::move(*titles);
}

// Tells the rest of the program through the event bus that this identity's library changed. The
// callers do so after the store has reported success, so a listener that reads the library again
// finds the change.
void announce(const State& state, IdentityState identity, MediaId title) {
    LibraryChanged changed{std::move(identity), std::move(title)};
    HostEvent event(std::move(changed));
    state->bus->publish(event);
}

// Each method hands a copy of state_ to a static coroutine instead of being one itself. The task
// then holds the state on its own and does not depend on this object still existing when it
// resumes.
class Library final : public LibraryService {
public:
    explicit Library(State state) : state_(std::move(state)) {}

    Task<ServiceOutcome<std::vector<MediaRef>>> list_saved(IdentityState identity) override {
        return list_saved_titles(state_, std::move(identity));
    }

    Task<ServiceOutcome<bool>> is_saved(IdentityState identity, MediaId title) override {
        return is_saved_in(state_, std::move(identity), std::move(title));
    }

    Task<ServiceResult<void>> save(IdentityState identity, MediaRef title) override {
        return save_in(state_, std::move(identity), std::move(title));
    }

    Task<ServiceResult<void>> remove(IdentityState identity, MediaId title) override {
        return remove_from(state_, std::move(identity), std::move(title));
    }

    Task<ServiceResult<std::vector<bool>>> save_unsaved(IdentityState identity, std::vector<MediaRef> titles) override {
        return save_unsaved_in(state_, std::move(identity), std::move(titles));
    }

private:
    static Task<ServiceOutcome<bool>> is_saved_in(State state, IdentityState identity, MediaId title) {
        if (!signed_in(identity)) co_return ServiceOutcome<bool>::signed_out();
        const std::string profile = identity.profile_column();
        const std::string media_id = fmt_media_id(title);
        auto work = [&](Database& db) -> std::expected<bool, StorageError> {
            auto statement = db.prepare(kIsSaved);
            if (!statement) return std::unexpected(std::move(statement.error()));
            statement->bind(1, profile).bind(2, media_id);
            // The step's result is the answer as it stands: true with a row, false without one, or
            // the storage error.
            return statement->step();
        };
        auto saved = co_await state->store.for_identity(identity, std::move(work));
        if (!saved) co_return storage_error_for_user(std::move(saved.error()));
        co_return *saved;
    }

    static Task<ServiceResult<void>> save_in(State state, IdentityState identity, MediaRef title) {
        // A ServiceResult has no signed-out outcome as list_saved and is_saved have, so the
        // writing methods answer with a request error that carries the sign-in text.
        if (!signed_in(identity)) co_return std::unexpected(make_request_error(std::string(kLibrarySignIn)));
        const std::string profile = identity.profile_column();
        const std::string media_id = fmt_media_id(title.id);
        const auto now = static_cast<std::int64_t>(unix_now_seconds());
        auto work = [&](Database& db) -> std::expected<void, StorageError> {
            auto statement = db.prepare(kSave);
            if (!statement) return std::unexpected(std::move(statement.error()));
            bind_saved_title(*statement, profile, media_id, title, now);
            return statement->run();
        };
        auto stored = co_await state->store.for_identity(identity, std::move(work));
        if (!stored) co_return std::unexpected(storage_error_for_user(std::move(stored.error())));
        // The title's id is moved out here, after the work that reads title by reference has
        // finished. The media_id text was made beforehand.
        announce(state, std::move(identity), std::move(title.id));
        co_return ServiceResult<void>{};
    }

    // The check and the writes share one transaction, so a title saved meanwhile is not saved
    // again; each saved one is announced as save announces it.
    static Task<ServiceResult<std::vector<bool>>> save_unsaved_in(State state, IdentityState identity,
                                                                  std::vector<MediaRef> titles) {
        if (!signed_in(identity)) co_return std::unexpected(make_request_error(std::string(kLibrarySignIn)));
        const std::string profile = identity.profile_column();
        // One time for the whole batch, so its titles sort as saved together.
        const auto now = static_cast<std::int64_t>(unix_now_seconds());
        auto work = [&](Database& db) -> std::expected<std::vector<bool>, StorageError> {
            // Immediate takes SQLite's write lock at once, before the first check. No other
            // connection can then save a title between the check and the insert.
            auto transaction = db.transaction(TransactionMode::Immediate);
            if (!transaction) return std::unexpected(std::move(transaction.error()));
            auto check = db.prepare(kIsSaved);
            if (!check) return std::unexpected(std::move(check.error()));
            auto save = db.prepare(kSave);
            if (!save) return std::unexpected(std::move(save.error()));
            std::vector<bool> saved_now;
            saved_now.reserve(titles.size());
            // Gives one flag per title, in the same order. A title that occurs twice in the batch
            // is found by its second check, within the same transaction: [A, A] with A unsaved
            // gives [true, false].
            for (const auto& title : titles) {
                const std::string media_id = fmt_media_id(title.id);
                // Both statements are prepared once and used again for each title. SQLite refuses
                // to bind to a statement that has been stepped and not reset.
                check->reset();
                check->bind(1, profile).bind(2, media_id);
                auto saved = check->step();
                if (!saved) return std::unexpected(std::move(saved.error()));
                if (*saved) {
                    saved_now.push_back(false);
                    continue;
                }
                save->reset();
                bind_saved_title(*save, profile, media_id, title, now);
                if (auto ran = save->run(); !ran) return std::unexpected(std::move(ran.error()));
                saved_now.push_back(true);
            }
            // The early returns above leave without a commit, and the caller then gets an error
            // instead of flags and nothing is announced.
            if (auto committed = transaction->commit(); !committed) return std::unexpected(std::move(committed.error()));
            return saved_now;
        };
        auto stored = co_await state->store.for_identity(identity, std::move(work));
        if (!stored) co_return std::unexpected(storage_error_for_user(std::move(stored.error())));
        // The flags match the titles by index. The identity is copied for each event because the
        // next one needs it again; the id can be moved, as the database work is over.
        for (std::size_t i = 0; i < titles.size(); ++i)
            if ((*stored)[i]) announce(state, identity, std::move(titles[i].id));
        co_return std::move(*stored);
    }

    static Task<ServiceResult<void>> remove_from(State state, IdentityState identity, MediaId title) {
        if (!signed_in(identity)) co_return std::unexpected(make_request_error(std::string(kLibrarySignIn)));
        const std::string profile = identity.profile_column();
        const std::string media_id = fmt_media_id(title);
        auto work = [&](Database& db) -> std::expected<void, StorageError> {
            auto statement = db.prepare(kRemove);
            if (!statement) return std::unexpected(std::move(statement.error()));
            statement->bind(1, profile).bind(2, media_id);
            return statement->run();
        };
        auto removed = co_await state->store.for_identity(identity, std::move(work));
        if (!removed) co_return std::unexpected(storage_error_for_user(std::move(removed.error())));
        // Announced whenever the delete succeeds, even if the title was not saved and no row went
        // away.
        announce(state, std::move(identity), std::move(title));
        co_return ServiceResult<void>{};
    }

    State state_;
};

// The keys "movie" and "series" must stay the words library_page compares each title's kind with.
// The selected key is passed back so that the page shows the current choice.
FiltersRegion kind_filter(std::string selected) {
    FilterGroup group{std::string(kKindFilter), "Show", {{"all", "All"}, {"movie", "Movies"}, {"series", "Series"}},
                      std::move(selected)};
    return FiltersRegion{{std::move(group)}};
}

std::string scope_subtitle(const IdentityState& identity) {
    // There is no default case, so that a compiler can warn when a new form is added here without
    // its text. Anonymous leaves the switch for the last return.
    switch (identity.form()) {
    case IdentityState::Form::Profile: return "Saved to this profile";
    case IdentityState::Form::Account: return "Saved to your account";
    case IdentityState::Form::Anonymous: break;
    }
    return "Not signed in";
}

class LibraryPage final : public PageService {
public:
    explicit LibraryPage(State state) : state_(std::move(state)) {}

    Task<ServiceOutcome<PageContent>> page_content(PageRequest request) override {
        return library_page(state_, std::move(request));
    }

private:
    // Builds the page from the saved titles: the kind filter, then either the titles or a message.
    // Signed out is still a regular page, with a sign-in message and no filter, while a storage
    // failure is passed on as an error.
    static Task<ServiceOutcome<PageContent>> library_page(State state, PageRequest request) {
        auto chosen = request.filters.find(std::string(kKindFilter));
        // Without a choice in the request everything is shown. A value that is none of the three
        // keys matches no title and leads to the message below.
        std::string selected = chosen == request.filters.end() ? "all" : chosen->second;
        PageContent page{"Library", {}, scope_subtitle(request.identity)};
        auto listed = co_await list_saved_titles(state, request.identity);
        if (listed.is_signed_out()) {
            page.regions.push_back(MessageRegion{
                "Sign in to use your library",
                "Your library is private to your account. Sign in or create an account from the account menu."});
            co_return page;
        }
        if (listed.is_failed()) co_return listed.error();
        std::vector<PageItem> items;
        // An empty outcome holds no list, so value() is read only when one is ready; items then
        // simply stays empty.
        if (listed.is_ready())
            for (auto& title : listed.value()) {
                const std::string_view kind = title.kind == MediaKind::Movie ? "movie" : "series";
                // The filter works on the loaded list, not in the query, so the order of kList is
                // kept among the titles that remain.
                if (selected != "all" && selected != kind) continue;
                PageItem item;
                item.title = std::move(title);
                items.push_back(std::move(item));
            }
        // Added before the check for an empty list, so that someone whose choice matches nothing
        // can still switch back to "All".
        page.regions.push_back(kind_filter(selected));
        if (items.empty())
            page.regions.push_back(MessageRegion{"Nothing saved yet", "Open any title and choose Add to Library."});
        else
            page.regions.push_back(TitlesRegion{std::move(items), std::nullopt, false});
        co_return page;
    }

    State state_;
};

class LibraryModule final : public Module {
public:
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        // Both services get the same state, so the page reads from the store that the library
        // writes to.
        auto state = std::make_shared<const LibraryState>(
            LibraryState{ModuleStore(context.spawner()->runtime(), context.storage_location(), library_migrations()),
                         context.event_bus()});
        // A refusal ends registration with its text, and the page is then not offered.
        if (auto provided = context.provide(capability_library(), std::make_shared<Library>(state)); !provided)
            return provided;
        return context.provide(capability_library_page(), std::make_shared<LibraryPage>(state));
    }
};

} // namespace
} // namespace library

std::unique_ptr<Module> new_library_module() { return std::make_unique<library::LibraryModule>(); }

} // namespace nortavine
